/*
 * Builds the tickers step of the ticker selector. The constructor first checks that the chosen
 * connector's broker id matches the service's current connector. If it does not, the panel holds
 * only TickerSelectorDisconnectedView, a centred box with an icon and a wrapped message. Otherwise
 * a spinner shows while load() awaits the market's ticker list, and on the next event-loop turn
 * showTable() replaces the spinner with an ExtendedDataTable driven by a controller and
 * TwdCellBuilder. rebuildRows() turns the list into table rows and runs again on each change the
 * list reports through changes_, which the destructor cancels.
 */
#include "presentation/widgets/ticker_selector/TickerSelectorPanel.h"

#include "core/async/Launch.h"
#include "core/collection/CompositeObservableList.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/ExtendedProgressIndicator.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "presentation/widgets/ticker_selector/TickerSelectorTexts.h"
#include "services/brokers/BrokersService.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace zt {

namespace ticker_selector_detail {

constexpr IconData plusIcon{0xE145};
constexpr IconData clickIcon{0xF0CFE};  // a pointer on a target
constexpr IconData cloudOffIcon{0xE2C1};

// The market enum's name as text; category cells, the category filter and category sorting all use
// it.
QString marketName(const Ticker& ticker) { return QString::fromStdString(enumName(ticker.market)); }

// The text of a filtered column's cell.
QString filteredText(const QString& column, const Ticker& ticker) {
    if (column == TickerSelectorColumns::symbol) return ticker.symbol;
    if (column == TickerSelectorColumns::broker) return ticker.brokerId;
    if (column == TickerSelectorColumns::exchange) return ticker.exchange;
    if (column == TickerSelectorColumns::category) return marketName(ticker);
    // Any other column id, info and add among them, has no text here, so a non-empty filter on
    // such a column would match no row.
    return {};
}

// The four columns drawn as plain text and filtered by their text; info and add get cells of their
// own.
bool isTextColumn(const QString& column) {
    using namespace TickerSelectorColumns;
    return column == symbol || column == broker || column == exchange || column == category;
}

// The cells of the tickers step.
class TwdCellBuilder final : public ExtCellBuilder {
public:
    // isAdd picks the icon of each row's button; onSelected is handed on to every button cell.
    TwdCellBuilder(bool isAdd, std::function<void(const InstrumentPtr&)> onSelected)
        : isAdd_(isAdd), onSelected_(std::move(onSelected)) {}

    ExtCellPtr build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row, bool,
                     const QColor& color) override {
        // Rows hold an InstrumentPtr, the value ExtDataRow::of is given in rebuildRows.
        const InstrumentPtr& instrument = row.as<InstrumentPtr>();
        const Ticker& ticker = instrument->ticker();
        // Text uses the level-1 panel style, recoloured with the colour the table passes in for
        // this cell.
        const TextStyle style = ApplicationTheme::panelOf(context, PanelThemeLevel::level1).normal.withColor(
            Color::fromQColor(color));
        if (column.id == TickerSelectorColumns::info)
            return std::make_unique<ExtFillerCell>(std::make_unique<ExtTextCell>(ticker.fullName, style));
        if (column.id == TickerSelectorColumns::add) {
            const PanelThemeData& accent = ApplicationTheme::panelOf(context, PanelThemeLevel::accent);
            ExtButtonCell::Look look{toQColor(accent.backgroundColor), toQColor(accent.hover.color()),
                                     accent.normal.qcolor()};
            // The callback and the shared instrument pointer are captured by value, so the button
            // keeps its own copies of both.
            auto onSelected = onSelected_;
            return std::make_unique<ExtButtonCell>(isAdd_ ? plusIcon : clickIcon, look, [onSelected, instrument] {
                if (onSelected) onSelected(instrument);
            });
        }
        // Unknown column ids get no cell.
        if (!isTextColumn(column.id)) return nullptr;
        return std::make_unique<ExtTextCell>(filteredText(column.id, ticker), style);
    }

    // Case-insensitive substring match on trimmed texts: the filter " aap " becomes "aap" and
    // matches the symbol "AAPL".
    bool filterIncludeColumn(const ExtDataColumn& column, const ExtDataRow& row) override {
        const QString filter = column.filterText().trimmed().toLower();
        if (filter.isEmpty()) return true;
        return filteredText(column.id, row.as<InstrumentPtr>()->ticker()).trimmed().toLower().contains(filter);
    }

private:
    bool isAdd_;
    std::function<void(const InstrumentPtr&)> onSelected_;
};

// Squeezes QString::compare into -1, 0 or 1. Being case-sensitive on code units, "Z" sorts before
// "a", and "AB" before "B".
int compareTexts(const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseSensitive);  // UTF-16 code units
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace ticker_selector_detail

using namespace ticker_selector_detail;

// ---- TickerSelectorDisconnectedView ----

TickerSelectorDisconnectedView::TickerSelectorDisconnectedView(QWidget* parent) : ThemedWidget(parent) {
    // Fixed at panelHeight tall while taking all the width it is given.
    setFixedHeight(panelHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString TickerSelectorDisconnectedView::message() const { return LocalizedText(TickerSelectorTexts::disconnected).resolve(this); }

// Sizes the box from the icon (four times the theme icon size, 24 when unset) and the message
// wrapped to the available width less 32, with at least 40 for text. Example: an icon of 96 and
// text of 300 by 60 give 332 wide and 96 + 16 + 60 + 32 = 204 high.
QSizeF TickerSelectorDisconnectedView::boxSize(double available) const {
    const PanelThemeData& accent = ApplicationTheme::panelOf(this, PanelThemeLevel::accent);
    const double iconSize = 4 * accent.iconTheme.size.value_or(24);
    const QFont font = accent.normal.withSize(accent.heading1.size).font();
    const QFontMetricsF metrics(font);
    const double maxText = std::max(40.0, available - 32);
    const QRectF text = metrics.boundingRect(QRectF(0, 0, maxText, 10000), Qt::AlignCenter | Qt::TextWordWrap, message());
    return {std::max(iconSize, std::ceil(text.width())) + 32, iconSize + 16 + std::ceil(text.height()) + 32};
}

// Measures against the widget width less 16, then centres the box both ways.
QRectF TickerSelectorDisconnectedView::boxRect() const {
    const QSizeF size = boxSize(width() - 16);
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()};
}

// Inside the box's 16 px padding, the text area starts below the icon and a 16 px gap, matching
// the sum in boxSize.
QRectF TickerSelectorDisconnectedView::textRect() const {
    const PanelThemeData& accent = ApplicationTheme::panelOf(this, PanelThemeLevel::accent);
    const double iconSize = 4 * accent.iconTheme.size.value_or(24);
    const QRectF box = boxRect().adjusted(16, 16, -16, -16);
    return {box.left(), box.top() + iconSize + 16, box.width(), box.height() - iconSize - 16};
}

// Paints the rounded accent box, then the icon centred at its top, then the wrapped message in
// textRect.
void TickerSelectorDisconnectedView::paintEvent(QPaintEvent*) {
    const PanelThemeData& accent = ApplicationTheme::panelOf(this, PanelThemeLevel::accent);
    const double radius = ApplicationTheme::of(this).radius;
    const double iconSize = 4 * accent.iconTheme.size.value_or(24);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(accent.backgroundColor));
    const QRectF box = boxRect();
    painter.drawRoundedRect(box, radius, radius);
    const QColor color = accent.normal.qcolor();
    paintIcon(painter, cloudOffIcon, QRectF(box.center().x() - iconSize / 2, box.top() + 16, iconSize, iconSize),
              iconSize, color);
    // The same font boxSize measures with, so the wrapped text fits the height computed there.
    painter.setFont(accent.normal.withSize(accent.heading1.size).font());
    painter.setPen(color);
    painter.drawText(textRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, message());
}

// ---- TickerSelectorPanel ----

TickerSelectorPanel::TickerSelectorPanel(bool isAdd, std::function<void(const InstrumentPtr&)> onSelected,
                                         BrokerConnector* connector, BrokersService& brokers, QWidget* parent)
    : ThemedWidget(parent), isAdd_(isAdd), onSelected_(std::move(onSelected)), brokers_(brokers) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    BrokerConnector* current = brokers_.currentConnector();
    // Connected only when both connectors exist and share a broker id; a null current or chosen
    // connector counts as disconnected.
    connected_ = current && connector && current->getBrokerId() == connector->getBrokerId();
    if (!connected_) {
        disconnected_ = new TickerSelectorDisconnectedView();
        layout_->addWidget(disconnected_);
        // A disconnected panel never loads, so table() stays null and no subscription is made.
        return;
    }
    setMinimumHeight(panelHeight);
    auto* spinner = new ExtendedProgressIndicator(30);
    spinner_ = spinner;
    layout_->addWidget(spinner_, 1, Qt::AlignCenter);
    launch(this, load(), QStringLiteral("Loading the instruments"));
}

// Ends the subscription so the list no longer calls back into this panel.
TickerSelectorPanel::~TickerSelectorPanel() { changes_.cancel(); }

QCoro::Task<> TickerSelectorPanel::load() {
    // The await can outlive the panel; the QPointer tells afterwards whether it still exists.
    QPointer<TickerSelectorPanel> self(this);
    CompositeObservableList<InstrumentPtr>* list = co_await brokers_.market().getTickersWithData();
    if (!self) co_return;
    instruments_ = list;
    // On the next turn: the step is in its dialog by then, so the titles measure in its language.
    QTimer::singleShot(0, this, [this] { showTable(); });
}

void TickerSelectorPanel::showTable() {
    using namespace TickerSelectorColumns;
    // Starts sorted by symbol, with onSortTickers as the row comparison.
    controller_ = std::make_shared<ExtendedDataTableController>(symbol, true, &TickerSelectorPanel::onSortTickers);
    const auto text = ExtDataFilterType::text;
    controller_->setColumns({ExtDataColumn::make(symbol, TickerSelectorTexts::symbol, 88, false, text, true),
                             ExtDataColumn::make(broker, TickerSelectorTexts::broker, 66, false, text, true),
                             ExtDataColumn::make(exchange, TickerSelectorTexts::exchange, 66, false, text, true),
                             ExtDataColumn::make(category, TickerSelectorTexts::category, 66, false, text, true),
                             ExtDataColumn::make(info, TickerSelectorTexts::info, -1, false, {}, false),
                             ExtDataColumn::make(add, QString(), -1, false, {}, false)});
    // The builder reaches onSelected_ through a QPointer, so a button used after the panel is gone
    // does nothing.
    builder_ = std::make_shared<TwdCellBuilder>(isAdd_, [self = QPointer<TickerSelectorPanel>(this)](
                                                             const InstrumentPtr& instrument) {
        if (self && self->onSelected_) self->onSelected_(instrument);
    });
    rebuildRows();
    // The third argument maps a row to broker id, "_" and symbol: broker "b1" and symbol "AAPL"
    // give "b1_AAPL".
    table_ = new ExtendedDataTable(builder_, controller_, [](const ExtDataRow& row) {
        const Ticker& t = row.as<InstrumentPtr>()->ticker();
        return t.brokerId + QLatin1Char('_') + t.symbol;
    });
    table_->setFixedHeight(panelHeight);
    auto* panel = new PanelTheme(PanelThemeLevel::level1, table_);
    panel->setAutoFillBackground(true);
    // Deleting the spinner also takes it out of the layout, leaving only the table's panel.
    delete spinner_;
    spinner_ = nullptr;
    layout_->addWidget(panel);
    // Change notifications are subscribed only after the first rebuildRows, and only when a list
    // was loaded.
    if (instruments_)
        changes_ = instruments_->listen([self = QPointer<TickerSelectorPanel>(this)] {
            if (self) self->rebuildRows();
        });
}

// Rebuilds the rows in the list's order, reusing the row object already made for an instrument and
// creating one for each new instrument. Instruments no longer listed drop out of rows_, and null
// entries are skipped.
void TickerSelectorPanel::rebuildRows() {
    // Does nothing until load() has stored the list and showTable() has made the controller.
    if (!instruments_ || !controller_) return;
    std::unordered_map<const Instrument*, ExtDataRowPtr> kept;
    std::vector<ExtDataRowPtr> rows;
    rows.reserve(instruments_->size());
    instruments_->forEach([&](const InstrumentPtr& instrument) {
        if (!instrument) return;
        auto found = rows_.find(instrument.get());
        ExtDataRowPtr row = found != rows_.end() ? found->second : ExtDataRow::of(instrument);
        kept.emplace(instrument.get(), row);
        rows.push_back(std::move(row));
    });
    rows_ = std::move(kept);
    controller_->setRows(std::move(rows));
}

// Symbol compares alone. Broker, exchange and category compare their own text first and fall back
// to symbol on a tie, so two rows of broker "b1" order by symbol.
int TickerSelectorPanel::onSortTickers(bool, const ExtDataColumn& column, const ExtDataRow& a, const ExtDataRow& b) {
    using namespace TickerSelectorColumns;
    const Ticker& x = a.as<InstrumentPtr>()->ticker();
    const Ticker& y = b.as<InstrumentPtr>()->ticker();
    if (column.id == symbol) return compareTexts(x.symbol, y.symbol);
    int first = 0;
    if (column.id == broker) first = compareTexts(x.brokerId, y.brokerId);
    else if (column.id == exchange) first = compareTexts(x.exchange, y.exchange);
    else if (column.id == category)
        first = compareTexts(QStringLiteral("TickerMarket.") + marketName(x), QStringLiteral("TickerMarket.") + marketName(y));
    else return 0;
    return first != 0 ? first : compareTexts(x.symbol, y.symbol);
}

}  // namespace zt
