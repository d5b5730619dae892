/*
 * Shows every instrument with data from the brokers' market as a sortable table and keeps the
 * visible rows up to date. load fetches the observable instrument list, and showTable replaces the
 * spinner with the table and listens to that list. rebuildRows turns the list into rows and reuses
 * each instrument's row object. Rows that become visible subscribe to statistics updates; rows
 * that leave, or a hidden grid, unsubscribe. Each update redraws its row and, when the sort column
 * is a statistics one, asks for a re-sort at most once per resortInterval. Callbacks check a weak
 * pointer to alive_, which the destructor resets first.
 */
#include "pages/workspace/screener/ScreenerGrid.h"

#include "core/async/Launch.h"
#include "core/collection/CompositeObservableList.h"
#include "core/formatters/Formatter.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "models/user_context/ChartingSectionContext.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/ExtendedProgressIndicator.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "presentation/widgets/datatable/TickerIconCell.h"
#include "services/brokers/BrokersService.h"
#include "services/brokers/icons/TradingIconsService.h"

#include <QVBoxLayout>
#include <cmath>

namespace zt {

namespace screener_detail {

constexpr IconData screenerPlusIcon{0xE145};

// The market enum's name as text, used by the category cell, its comparison and its sort key.
QString marketName(const Ticker& ticker) { return QString::fromStdString(enumName(ticker.market)); }

int compareTexts(const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseSensitive);  // UTF-16 code units
    // Collapses QString::compare's sign to -1, 0 or 1. Being case-sensitive, 'B' (0x42) sorts
    // before 'a' (0x61).
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The cells of the screener.
class TwdCellBuilder final : public ExtCellBuilder {
public:
    TwdCellBuilder(BrokersService* brokers, std::function<void(const InstrumentPtr&)> onAdd,
                   TradingIconsService* icons, std::shared_ptr<TickerIconFollower> follower)
        : brokers_(brokers), onAdd_(std::move(onAdd)), icons_(icons), follower_(std::move(follower)) {}

    // Makes one cell for a row's instrument and column; unknown column ids get null. Statistics
    // cells use valueStyle, coloured by the sign of the price change, and the other text cells use
    // the row colour.
    ExtCellPtr build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row, bool selected,
                     const QColor& color) override {
        using namespace ScreenerColumns;
        const InstrumentPtr& instrument = row.as<InstrumentPtr>();
        const Ticker& ticker = instrument->ticker();
        const InstrumentStats& stats = instrument->stats;
        const TextStyle base = ThemeManager::defaultTextStyle();
        const TextStyle rowStyle = base.withColor(Color::fromQColor(color));
        const TextStyle valueStyle =
            base.withColor(Color::fromQColor(screenerValueColor(stats.priceChange, selected, color)));
        const Formatter::PriceOptions price{6, true, std::nullopt};
        if (column.id == icon) {
            if (!brokers_) return nullptr;
            // Without brokers the icon column stays empty. The follower is told of each drawn
            // ticker, and when it reports that ticker's key the grid redraws the matching rows.
            ExtCellPtr cell = makeTickerIconCell(brokers_->market(), ticker);
            if (follower_) follower_->follow(icons_, ticker);
            return cell;
        }
        if (column.id == symbol) return std::make_unique<ExtTextCell>(ticker.symbol, rowStyle);
        if (column.id == fullName) return std::make_unique<ExtTextCell>(ticker.fullName, rowStyle);
        if (column.id == broker) return std::make_unique<ExtTextCell>(ticker.brokerId, rowStyle);
        if (column.id == exchange) return std::make_unique<ExtTextCell>(ticker.exchange, rowStyle);
        if (column.id == category) return std::make_unique<ExtTextCell>(marketName(ticker), rowStyle);
        if (column.id == last)
            return std::make_unique<ExtTextCell>(Formatter::formatPrice(stats.current.close, price), valueStyle);
        if (column.id == chg)
            return std::make_unique<ExtTextCell>(Formatter::formatPrice(stats.priceChange, price), valueStyle);
        // The ratio is shown as a percent: 0.0125 is passed on as 1.25.
        if (column.id == chgp)
            return std::make_unique<ExtTextCell>(Formatter::formatPercentage(stats.priceChangeRatio * 100), valueStyle);
        // Volume is truncated toward zero first, so 1234.9 is passed on as 1234.
        if (column.id == vol)
            return std::make_unique<ExtTextCell>(Formatter::formatQuantity(std::trunc(stats.volume24h)), valueStyle);
        if (column.id == expand) return std::make_unique<ExtFillerCell>();
        if (column.id == add) {
            const PanelThemeData& accent = ApplicationTheme::panelOf(context, PanelThemeLevel::accent);
            ExtButtonCell::Look look{toQColor(accent.backgroundColor), toQColor(accent.hover.color()), Qt::white};
            // A copy of the handler goes into the button's callback along with the instrument, so
            // the callback does not reach back into the builder.
            auto onAdd = onAdd_;
            return std::make_unique<ExtButtonCell>(screenerPlusIcon, look, [onAdd, instrument] {
                if (onAdd) onAdd(instrument);
            });
        }
        return nullptr;
    }

private:
    BrokersService* brokers_;
    std::function<void(const InstrumentPtr&)> onAdd_;
    TradingIconsService* icons_;
    std::shared_ptr<TickerIconFollower> follower_;
};

bool isStatisticsColumn(const QString& id) {
    using namespace ScreenerColumns;
    return id == last || id == chg || id == chgp || id == vol;
}

}  // namespace screener_detail

using namespace screener_detail;

// Zero keeps the row colour. Positive and negative values each take one of a pair of fixed
// colours, and selected picks which one of the pair.
QColor screenerValueColor(double change, bool selected, const QColor& rowColor) {
    if (change == 0) return rowColor;
    if (change > 0) return QColor::fromRgba(selected ? 0xFF1B5E20 : 0xFF2E7D32);
    return QColor::fromRgba(selected ? 0xFFB71C1C : 0xFFC62828);  // below 0 or NaN
}

ScreenerGrid::ScreenerGrid(ScreenerServices services, QWidget* parent)
    : ThemedWidget(parent), services_(std::move(services)) {
    // A missing clock defaults to the system clock, so the later nowMs and startTimer calls always
    // have one.
    if (!services_.clock) services_.clock = Clock::system();
    using namespace ScreenerColumns;
    controller_ = std::make_shared<ExtendedDataTableController>(symbol, true, &ScreenerGrid::onSortTickers);
    controller_->setSortKeyBuilder(&ScreenerGrid::sortKey);
    auto column = [](const QString& id, const QString& title, double width, bool movable) {
        return ExtDataColumn::make(id, title, width, false, ExtDataFilterType::none, movable);
    };
    // The titles are the same in every language.
    controller_->setColumns({column(icon, {}, 20, false), column(symbol, QStringLiteral("Symbol"), 110, true),
                             column(fullName, QStringLiteral("Name"), 220, true),
                             column(broker, QStringLiteral("Broker"), 66, true),
                             column(exchange, QStringLiteral("Exchange"), 66, true),
                             column(category, QStringLiteral("Category"), 66, true),
                             column(last, QStringLiteral("Last"), 66, true), column(chg, QStringLiteral("Chg"), 66, true),
                             column(chgp, QStringLiteral("Chg %"), 66, true), column(vol, QStringLiteral("Vol"), 66, true),
                             column(expand, {}, -1, false), column(add, {}, -1, false)});
    // Only the four statistics columns carry the tooltip about sorting arrived figures.
    for (const auto& c : controller_->columns())
        if (isStatisticsColumn(c->id)) c->tooltip = ScreenerTexts::sortsArrivedFigures;
    // Each callback checks this weak copy before touching the grid. The destructor resets alive_,
    // so any call after that returns at once.
    std::weak_ptr<bool> alive = alive_;
    // Scans all rows and redraws every one whose ticker has the reported icon key; several rows
    // can match.
    auto follower = std::make_shared<TickerIconFollower>([this, alive](const QString& key) {
        if (alive.expired()) return;
        const auto& rows = controller_->rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (TradingIconsService::keyOf(rows[i]->as<InstrumentPtr>()->ticker()) == key) controller_->rowChanged(i);
    });
    builder_ = std::make_shared<TwdCellBuilder>(
        services_.brokers,
        [this, alive](const InstrumentPtr& instrument) {
            if (!alive.expired()) onAddTicker(instrument);
        },
        services_.icons, follower);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(2, 2, 2, 2);
    spinner_ = new ExtendedProgressIndicator(30);
    layout_->addWidget(spinner_, 1, Qt::AlignCenter);
    // Without brokers nothing loads and the spinner stays.
    if (services_.brokers) launch(this, load(), QStringLiteral("Loading the screener"));
}

ScreenerGrid::~ScreenerGrid() {
    // alive_ is reset first, so callbacks fired by the cancels below find the grid gone.
    alive_.reset();
    changes_.cancel();
    unsubscribeAll();
}

QCoro::Task<> ScreenerGrid::load() {
    QPointer<ScreenerGrid> self(this);
    CompositeObservableList<InstrumentPtr>* list = co_await services_.brokers->market().getTickersWithData();
    // The grid may have been destroyed during the wait; the QPointer check stops before any member
    // is touched.
    if (!self) co_return;
    instruments_ = list;
    showTable();
}

void ScreenerGrid::showTable() {
    // The rows exist before the table is made, so it opens filled and sorted.
    rebuildRows();
    ExtendedDataTableOptions options;
    ExtDataTableStyle::Changes style;
    style.backColor = ApplicationTheme::panelOf(this, PanelThemeLevel::level2).backgroundColor;
    options.style = ExtDataTableStyle{}.copyWith(style);
    table_ = new ExtendedDataTable(builder_, controller_, [](const ExtDataRow& row) {
        const Ticker& t = row.as<InstrumentPtr>()->ticker();
        // Row identity key made of broker id and symbol joined by '_': broker "X" and symbol "ABC"
        // give "X_ABC".
        return t.brokerId + QLatin1Char('_') + t.symbol;
    }, std::move(options));
    std::weak_ptr<bool> alive = alive_;
    table_->rowVisibilityListeners().push_back([this, alive](const ExtDataRowPtr& row, const ExtRowVisibility& info) {
        if (!alive.expired()) onRowVisibilityChanged(row, info);
    });
    auto* panel = new PanelTheme(PanelThemeLevel::level2, table_);
    panel->setAutoFillBackground(true);
    // Deleting the spinner also removes it from the layout.
    delete spinner_;
    spinner_ = nullptr;
    layout_->addWidget(panel, 1);
    // Each change to the instrument list rebuilds the rows.
    if (instruments_)
        changes_ = instruments_->listen([this, alive] {
            if (!alive.expired()) rebuildRows();
        });
}

void ScreenerGrid::rebuildRows() {
    if (!instruments_) return;
    // Rows are reused per instrument pointer, so an instrument that stays keeps its row object.
    // New instruments get a fresh row, and removed ones drop out of rows_.
    std::unordered_map<const Instrument*, ExtDataRowPtr> kept;
    std::vector<ExtDataRowPtr> rows;
    rows.reserve(instruments_->size());
    instruments_->forEach([&](const InstrumentPtr& instrument) {
        // Null entries are skipped.
        if (!instrument) return;
        auto found = rows_.find(instrument.get());
        ExtDataRowPtr row = found != rows_.end() ? found->second : ExtDataRow::of(instrument);
        kept.emplace(instrument.get(), row);
        rows.push_back(std::move(row));
    });
    rows_ = std::move(kept);
    // setRows sorts, so this counts as a sort both for requestSort's interval and for sortCount_.
    lastSortMs_ = services_.clock->nowMs();
    ++sortCount_;
    controller_->setRows(std::move(rows));  // sorts
}

std::vector<InstrumentPtr> ScreenerGrid::subscribedInstruments() const {
    std::vector<InstrumentPtr> out;
    // The instruments come out in the map's order, which is unspecified.
    for (const auto& [key, entry] : subscriptions_) out.push_back(entry.first);
    return out;
}

void ScreenerGrid::onRowVisibilityChanged(const ExtDataRowPtr& row, const ExtRowVisibility& info) {
    if (!row || !services_.brokers) return;
    const InstrumentPtr& instrument = row->as<InstrumentPtr>();
    auto found = subscriptions_.find(instrument.get());
    // A row with any visible part subscribes once per instrument, and only while the grid itself
    // is visible. A fully hidden row unsubscribes.
    if (info.visibleFraction > 0) {
        if (found != subscriptions_.end() || !isVisible()) return;
        std::weak_ptr<bool> alive = alive_;
        try {
            StreamSubscription subscription = services_.brokers->market().subscribeToTickerStatsUpdates(
                instrument, [this, alive, instrument](const TickerStatsNotificationEvent&) {
                    if (!alive.expired()) onStatistics(instrument);
                });
            // Keyed by the raw pointer; the entry keeps the InstrumentPtr so that unsubscribing
            // has the instrument.
            subscriptions_.emplace(instrument.get(), std::make_pair(instrument, std::move(subscription)));
        } catch (const ServerException& error) {
            LogService::error(error.toString(), QStringLiteral("Screener statistics"));
        }
        return;
    }
    if (found == subscriptions_.end()) return;
    // The entry is moved out and erased before unsubscribing, so the map no longer holds it during
    // the call.
    auto entry = std::move(found->second);
    subscriptions_.erase(found);
    services_.brokers->market().unsubscribeToTickerStatsUpdates(entry.first, entry.second);
    entry.second.cancel();
}

void ScreenerGrid::unsubscribeAll() {
    // The map is moved out and then cleared, because a moved-from map is only valid and not
    // guaranteed empty. subscriptions_ stays empty while each entry is unsubscribed.
    auto entries = std::move(subscriptions_);
    subscriptions_.clear();
    for (auto& [key, entry] : entries) {
        // Without brokers the subscription is only cancelled.
        if (services_.brokers) services_.brokers->market().unsubscribeToTickerStatsUpdates(entry.first, entry.second);
        entry.second.cancel();
    }
}

void ScreenerGrid::hideEvent(QHideEvent* event) {
    ThemedWidget::hideEvent(event);
    unsubscribeAll();  // the section was left
}

void ScreenerGrid::onStatistics(const InstrumentPtr& instrument) {
    // Updates reaching a hidden grid are dropped.
    if (!isVisible()) return;
    auto found = rows_.find(instrument.get());
    if (found == rows_.end()) return;
    // The row may have left the controller; a negative index skips the redraw.
    const int index = controller_->indexOfRow(found->second.get());
    if (index >= 0) controller_->rowChanged(static_cast<std::size_t>(index));
    // Only a statistics sort column can change order with new figures.
    if (isStatisticsColumn(controller_->sortColumnId())) requestSort();
}

void ScreenerGrid::requestSort() {
    // A pending timer already covers this request, so a burst of updates yields a single sort.
    if (sortTimer_ && sortTimer_->isActive()) return;
    // Time left until the interval since the last sort ends. With the last sort at 10000 ms and a
    // resortInterval of 2000 ms, a request at 11500 ms waits 500 ms, and one at 12500 ms sorts at
    // once.
    const qint64 wait = lastSortMs_ + resortInterval.count() - services_.clock->nowMs();
    if (wait <= 0) {
        sortNow();
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    sortTimer_ = services_.clock->startTimer(std::chrono::milliseconds(wait), [this, alive] {
        if (!alive.expired()) sortNow();
    });
}

void ScreenerGrid::sortNow() {
    lastSortMs_ = services_.clock->nowMs();
    ++sortCount_;
    // The sort is handed off the thread; the recorded time is when it was asked for.
    controller_->sortOffThread();
}

void ScreenerGrid::onAddTicker(const InstrumentPtr& instrument) {
    auto section = services_.chartingSection ? services_.chartingSection() : nullptr;
    // Nothing is added without a charting section, a watch list or an instrument.
    if (!section || section->watchLists.empty() || !instrument) return;
    // The stored index is clamped into range and written back: with three lists, 5 becomes 2 and
    // -1 becomes 0.
    const int last = static_cast<int>(section->watchLists.size()) - 1;
    section->currentWatchlistIndex = std::clamp(section->currentWatchlistIndex, 0, last);
    auto& symbols = section->watchLists[static_cast<std::size_t>(section->currentWatchlistIndex)]->symbols;
    for (const InstrumentPtr& held : symbols)
        if (held && *held == *instrument) return;  // the watch list's duplicate rule
    symbols.push_back(instrument);
}

int ScreenerGrid::compareNumbers(double a, double b) {
    const bool aNaN = std::isnan(a), bNaN = std::isnan(b);
    // NaN sorts after every number and ties with NaN: (NaN, 3) gives 1, and (3, NaN) gives -1.
    if (aNaN || bNaN) return aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
    if (a < b) return -1;
    if (a > b) return 1;
    // -0 and +0 are not ordered by <, so the sign bit decides: (-0, +0) gives -1, matching
    // numberKey.
    if (a == 0 && b == 0) return std::signbit(a) == std::signbit(b) ? 0 : (std::signbit(a) ? -1 : 1);
    return 0;
}

// Symbol and full name compare the text alone, and the statistics columns use compareNumbers.
int ScreenerGrid::onSortTickers(bool, const ExtDataColumn& column, const ExtDataRow& a, const ExtDataRow& b) {
    using namespace ScreenerColumns;
    const Instrument& x = *a.as<InstrumentPtr>();
    const Instrument& y = *b.as<InstrumentPtr>();
    const Ticker& s = x.ticker();
    const Ticker& t = y.ticker();
    const QString& id = column.id;
    if (id == symbol) return compareTexts(s.symbol, t.symbol);
    if (id == fullName) return compareTexts(s.fullName, t.fullName);
    if (id == last) return compareNumbers(x.stats.current.close, y.stats.current.close);
    if (id == chg) return compareNumbers(x.stats.priceChange, y.stats.priceChange);
    if (id == chgp) return compareNumbers(x.stats.priceChangeRatio, y.stats.priceChangeRatio);
    if (id == vol) return compareNumbers(x.stats.volume24h, y.stats.volume24h);
    // Broker, exchange and category fall back to the symbol when equal; any other column (icon,
    // expand, add) gives 0.
    int first = 0;
    if (id == broker) first = compareTexts(s.brokerId, t.brokerId);
    else if (id == exchange) first = compareTexts(s.exchange, t.exchange);
    else if (id == category)
        first = compareTexts(QStringLiteral("TickerMarket.") + marketName(s), QStringLiteral("TickerMarket.") + marketName(t));
    else return 0;
    return first != 0 ? first : compareTexts(s.symbol, t.symbol);
}

namespace screener_detail {

// A number as a key: −0 before +0 through the text, which breaks ties of equal numbers only.
ExtSortKey numberKey(double value) {
    // +0 carries "+" and -0 an empty text, so of two zero values -0 comes first.
    if (value == 0 && !std::signbit(value)) return {value, QStringLiteral("+")};
    return {value, {}};
}

// A text then the symbol: the NUL between them sorts below every character, so the pair
// orders as the first text, then the symbol.
ExtSortKey textThenSymbol(const QString& text, const Ticker& ticker) {
    // For example, text "AB" with symbol "Z" sorts before "ABC" with symbol "A", since NUL is
    // below 'C'.
    return {0, text + QChar(0) + ticker.symbol};
}

}  // namespace screener_detail

ExtSortKey ScreenerGrid::sortKey(bool, const ExtDataColumn& column, const ExtDataRow& row) {
    using namespace ScreenerColumns;
    const Instrument& instrument = *row.as<InstrumentPtr>();
    const Ticker& ticker = instrument.ticker();
    const InstrumentStats& stats = instrument.stats;
    const QString& id = column.id;
    // The text columns keep 0 as the number, so the text alone orders them.
    if (id == symbol) return {0, ticker.symbol};
    if (id == fullName) return {0, ticker.fullName};
    if (id == last) return numberKey(stats.current.close);
    if (id == chg) return numberKey(stats.priceChange);
    if (id == chgp) return numberKey(stats.priceChangeRatio);
    if (id == vol) return numberKey(stats.volume24h);
    if (id == broker) return textThenSymbol(ticker.brokerId, ticker);
    if (id == exchange) return textThenSymbol(ticker.exchange, ticker);
    if (id == category) return textThenSymbol(marketName(ticker), ticker);
    // Any other column gets an empty key, so all its rows tie.
    return {};
}

}  // namespace zt
