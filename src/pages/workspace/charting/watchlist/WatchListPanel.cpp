/*
 * Shows the current watch list of the charting section as a table, with a top bar above it (new,
 * rename, list dropdown, add) and, below it in a vertical split, a metrics dashboard for the
 * current chart. The section context owns the lists and the current index; the panel only reads
 * and edits them through section() and currentList(). Each change runs redraw in a fixed order:
 * followCurrentList, rebuildRows, refreshTopBar, refreshMetrics. Market statistics arrive through
 * per-instrument subscriptions whose callbacks repaint single rows. Callbacks check the alive_
 * token, and coroutines check a QPointer after each await, so nothing touches a destroyed panel.
 */
#include "pages/workspace/charting/watchlist/WatchListPanel.h"

#include "core/async/Launch.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "models/user_context/ChartingSectionContext.h"
#include "pages/onboarding/FeaturesTourService.h"
#include "pages/workspace/charting/orderrequestpanel/OrderPanelOpeners.h"
#include "pages/workspace/charting/watchlist/InstrumentSymbolCellBuilder.h"
#include "pages/workspace/charting/watchlist/WatchListTexts.h"
#include "pages/workspace/SectionsController.h"
#include "presentation/metrics/MetricsCompactDashboard.h"
#include "presentation/ports/DialogHostPort.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/clickable_item/ClickableItemGroups.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "presentation/widgets/datatable/TickerIconCell.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/dialogs/ExtendedDialog.h"
#include "presentation/widgets/menu/MenuBuilder.h"
#include "presentation/widgets/multi_split_view/MultiSplitView.h"
#include "presentation/widgets/ticker_selector/TickerSelectorDialog.h"
#include "services/brokers/BrokersService.h"
#include "services/brokers/icons/TradingIconsService.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace zt {

namespace {

constexpr IconData watchListNewIcon{0xF0704};     // a plus in an outlined box
constexpr IconData watchListEditIcon{0xE3C9};
constexpr IconData watchListAddIcon{0xE145};
constexpr IconData watchListDeleteForever{0xE92B};
constexpr IconData watchListNameIcon{0xE0EE};     // list_alt
constexpr IconData watchListCursorIcon{0xF01BF};  // a cursor, outlined
constexpr IconData watchListTrendUp{0xF0535};
constexpr IconData watchListTrendDown{0xF0533};

// Matches by value through Instrument's operator==, not by pointer. A null entry or a null
// instrument never matches, and an absent instrument gives -1.
int indexOfInstrument(const std::vector<InstrumentPtr>& list, const InstrumentPtr& instrument) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] && instrument && *list[i] == *instrument) return static_cast<int>(i);
    return -1;
}

}  // namespace

WatchListPanel::WatchListPanel(WatchListPanelServices services, QWidget* parent)
    : ThemedWidget(parent), services_(std::move(services)) {
    using namespace WatchListColumns;
    // The controller holds the columns and rows; the table created below reads both from it, so
    // rows can be set before the table exists.
    controller_ = std::make_shared<ExtendedDataTableController>(symbol, true);
    auto column = [](const QString& id, LocalizedText title, double width) {
        return ExtDataColumn::make(id, std::move(title), width, false, ExtDataFilterType::none, false);
    };
    // The expand column, the only one with width -1, gets filler cells from the builder; the two
    // icon columns and the delete column have no title.
    controller_->setColumns({column(icon, QString(), 16), column(iconBroker, QString(), 16),
                             column(symbol, WatchListTexts::symbol, 66), column(last, WatchListTexts::last, 44),
                             column(chg, WatchListTexts::chg, 44), column(chgp, WatchListTexts::chgp, 44),
                             column(vol, WatchListTexts::vol, 33), column(expand, QString(), -1),
                             column(remove, QString(), 20)});
    // The destructor resets alive_ first, so any removal, icon or statistics callback that arrives
    // during or after destruction sees an expired token and does nothing.
    std::weak_ptr<bool> alive = alive_;
    builder_ = std::make_shared<InstrumentSymbolCellBuilder>(
        services_.brokers, [this, alive](const InstrumentPtr& instrument) {
            if (!alive.expired()) launch(this, onRemoveTicker(instrument), QStringLiteral("Removing a symbol"));
        });

    // An arrived icon key repaints only the rows whose ticker has that key; see onIconArrived.
    iconFollower_ = std::make_shared<TickerIconFollower>([this, alive](const QString& key) {
        if (!alive.expired()) onIconArrived(key);
    });
    builder_->followIcons(services_.icons, iconFollower_);

    ExtendedDataTableOptions options;
    ExtDataTableStyle::Changes style;
    style.padding = QMarginsF(0, 0, 0, 0);
    style.rowPadding = QMarginsF(0, 1, 0, 1);
    options.style = ExtDataTableStyle{}.copyWith(style);
    options.onRowSelected = [this](int, const ExtDataRowPtr& row) { onSelectedTicker(row->as<InstrumentPtr>()); };
    options.onRowDoubleTap = [this](int, const ExtDataRowPtr& row) { onTickerDoubleTap(row->as<InstrumentPtr>()); };
    options.onReorder = [this](int from, int to) { onReorderTickers(from, to); };
    options.contextMenubuilder = [this](QWidget* context, MenuBuilder& builder, const ExtDataRowPtr& row) {
        contextMenuBuild(context, builder, row);
    };
    // Subscriptions and rows are set up before the table is built, so the table starts with the
    // current list's rows.
    followCurrentList();  // the statistics of the list current at creation
    rebuildRows();
    // Row keys join broker id and symbol, for example broker "b" and symbol "X" give "b_X", so the
    // same symbol from two brokers stays two distinct rows.
    table_ = new ExtendedDataTable(builder_, controller_,
                                   [](const ExtDataRow& row) {
                                       const Ticker& t = row.as<InstrumentPtr>()->ticker();
                                       return t.brokerId + QLatin1Char('_') + t.symbol;
                                   },
                                   std::move(options));

    auto* content = new QWidget();
    auto* column_ = new QVBoxLayout(content);
    const ApplicationThemeData& app = ApplicationTheme::of(this);
    column_->setContentsMargins(QMarginsF(app.margin, app.margin, app.margin, app.margin).toMargins());
    column_->setSpacing(static_cast<int>(app.gap));
    column_->addWidget(buildTopBar());
    split_ = new MultiSplitView(Qt::Vertical);
    metricsHolder_ = new QWidget();
    auto* metricsLayout = new QVBoxLayout(metricsHolder_);
    metricsLayout->setContentsMargins(0, 0, 0, 0);
    // The holder pane stays in the split at all times, while refreshMetrics adds and removes the
    // dashboard inside it.
    split_->setPanes(MultiSplitController({{DockingId("watch_list_table"), PaneSettings()},
                                           {DockingId("watch_list_metrics"), PaneSettings()}}),
                     {table_, metricsHolder_});
    column_->addWidget(split_, 1);
    auto* panel = new PanelTheme(PanelThemeLevel::level1, content);
    panel->setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    // Both of these need widgets that exist only now: refreshTopBar fills dropdownHolder_ from
    // buildTopBar, and refreshMetrics fills metricsHolder_.
    refreshTopBar();
    refreshMetrics();
}

// The order matters: the token goes first so no callback runs while the subscriptions are being
// cancelled.
WatchListPanel::~WatchListPanel() {
    alive_.reset();
    unsubscribeAll();
}

// The section is fetched through the callback on each call; with no callback every action that
// needs it does nothing.
std::shared_ptr<ChartingSectionContext> WatchListPanel::section() const {
    return services_.chartingSection ? services_.chartingSection() : nullptr;
}

std::shared_ptr<WatchListContext> WatchListPanel::currentList() const {
    auto charting = section();
    if (!charting || charting->watchLists.empty()) return nullptr;
    // With 3 lists, a stored index of 5 becomes 2 and an index of -1 becomes 0. The clamped value
    // is written back into the section context, so this const method changes shared state.
    const int last = static_cast<int>(charting->watchLists.size()) - 1;
    // A stored or left-over index beyond the lists: the list at that position, else the last.
    charting->currentWatchlistIndex = std::clamp(charting->currentWatchlistIndex, 0, last);
    return charting->watchLists[static_cast<std::size_t>(charting->currentWatchlistIndex)];
}

// Lists the instruments in subscription order, which may differ from the table's order after a
// reorder.
std::vector<InstrumentPtr> WatchListPanel::subscribedInstruments() const {
    std::vector<InstrumentPtr> out;
    for (const auto& entry : subscriptions_) out.push_back(entry.instrument);
    return out;
}

QWidget* WatchListPanel::buildTopBar() {
    auto* bar = new QWidget();
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    dropdownHolder_ = new QWidget();
    auto* holder = new QHBoxLayout(dropdownHolder_);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(0);
    row->addWidget(dropdownHolder_);
    row->addStretch(1);
    ClickableItemOptions addOptions;
    addOptions.leftIcon = watchListAddIcon;
    addOptions.onTap = [this](QPointF) { launch(this, openTickerSelector(), QStringLiteral("Adding a symbol")); };
    add_ = new ClickableItem(addOptions);
    // With a tour service, the add button is wrapped as the target of the add-ticker step.
    row->addWidget(services_.tour ? services_.tour->build(FeaturesTourServiceStep::charting_add_ticker, add_) : add_);
    return bar;
}

void WatchListPanel::refreshTopBar() {
    auto* holder = static_cast<QHBoxLayout*>(dropdownHolder_->layout());
    while (QLayoutItem* item = holder->takeAt(0)) {
        if (QWidget* widget = item->widget()) {  // the pressed item may be running still
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Each refresh builds all three items anew in a fresh group. Dropdown item values are list
    // indexes, which selectList receives.
    auto group = std::make_shared<ClickableItemGroup>();
    ClickableItemOptions newOptions;
    newOptions.type = ClickableItemType::button;
    newOptions.leftIcon = watchListNewIcon;
    newOptions.group = group;
    newOptions.onTap = [this](QPointF) { launch(this, onNewWatchList(), QStringLiteral("New watch list")); };
    newList_ = new ClickableItem(newOptions);
    ClickableItemOptions renameOptions;
    renameOptions.type = ClickableItemType::button;
    renameOptions.leftIcon = watchListEditIcon;
    renameOptions.group = group;
    renameOptions.onTap = [this](QPointF) { launch(this, onEditWatchList(), QStringLiteral("Renaming a watch list")); };
    rename_ = new ClickableItem(renameOptions);

    ClickableItemOptions listOptions;
    listOptions.type = ClickableItemType::dropdown;
    listOptions.group = group;
    // The dropdown shows the current list's name, or no text when the section has no lists.
    auto current = currentList();
    listOptions.text = current ? current->name : QString();
    if (auto charting = section()) {
        for (std::size_t i = 0; i < charting->watchLists.size(); ++i) {
            std::shared_ptr<WatchListContext> list = charting->watchLists[i];
            DropdownMenuItem item;
            item.value = static_cast<int>(i);
            item.text = list->name;
            item.trailingIcon = watchListDeleteForever;
            // The delete action captures the list itself rather than its index, so it deletes the
            // list the user tapped even if the indexes shift before the confirmation.
            item.onTrailingTap = [this, list] {
                launch(this, onTapWatchListDelete(list), QStringLiteral("Deleting a watch list"));
            };
            listOptions.dropdownItems.push_back(std::move(item));
        }
    }
    listOptions.dropdownWidth = 200;
    listOptions.onDropdownItemSelected = [this](const QVariant& value) { selectList(value.toInt()); };
    dropdown_ = new ClickableItem(listOptions);
    group->items = {newList_, rename_, dropdown_};
    holder->addWidget(newList_);
    holder->addWidget(rename_);
    holder->addWidget(dropdown_);
}

// The dashboard exists only while a valid chart context is reachable, and reaching it needs the
// user context and the sections controller as well as the section.
void WatchListPanel::refreshMetrics() {
    auto charting = section();
    ChartingContextPtr chart;
    if (charting && services_.userContext && services_.sections)
        chart = charting->currentChartingView()->currentChartingContext();
    if (!chart || !chart->isValid()) {
        if (metrics_) {
            metrics_->hide();
            metrics_->deleteLater();
            metrics_ = nullptr;
        }
        return;
    }
    // A rebuild with the same ticker and timeframe keeps the figures it has.
    if (metrics_) {
        metrics_->setParameters(chart->currentInstrument()->ticker(), chart->currentTimeframe());
        return;
    }
    MetricsCompactDashboard::Dependencies deps;
    deps.metrics = services_.metrics;
    deps.userContext = services_.userContext;
    // Captures the sections controller pointer, not the panel, so the dashboard can open sections
    // without reaching back into the panel.
    deps.showSection = [sections = services_.sections](const QString& id) { sections->showSection(id); };
    deps.market = services_.brokers ? &services_.brokers->market() : nullptr;
    deps.icons = services_.icons;
    deps.vendorSite = services_.vendorSite;
    deps.openUrl = services_.openUrl;
    metrics_ = new MetricsCompactDashboard(chart->currentInstrument()->ticker(), chart->currentTimeframe(),
                                           std::move(deps));
    metricsHolder_->layout()->addWidget(metrics_);
}

QWidget* WatchListPanel::metricsView() const { return metrics_; }

// Subscriptions come before rows so that new rows already have live statistics; metrics come last
// because onSelectedTicker relies on redraw to follow the chart's new instrument.
void WatchListPanel::redraw() {
    followCurrentList();
    rebuildRows();
    refreshTopBar();
    refreshMetrics();
}

// Rows are reused by the instrument's address, so an instrument that stays in the list keeps its
// row object across rebuilds. Null entries are skipped, and rows of instruments no longer in the
// list are dropped from rows_.
void WatchListPanel::rebuildRows() {
    std::vector<ExtDataRowPtr> rows;
    std::unordered_map<const Instrument*, ExtDataRowPtr> kept;
    if (auto list = currentList()) {
        for (const InstrumentPtr& instrument : list->symbols) {
            if (!instrument) continue;
            auto found = rows_.find(instrument.get());
            ExtDataRowPtr row = found != rows_.end() ? found->second : ExtDataRow::of(instrument);
            kept.emplace(instrument.get(), row);
            rows.push_back(std::move(row));
        }
    }
    rows_ = std::move(kept);
    controller_->setRows(std::move(rows));
}

// ---- subscriptions ----

void WatchListPanel::followCurrentList() {
    auto list = currentList();
    // Returns early when the list is unchanged, and also when there is no list and nothing is
    // subscribed. Symbols added to or removed from the same list are not handled here; onAddTicker
    // and onRemoveTicker subscribe and unsubscribe them themselves.
    if (list == subscribedList_.lock() && (list || subscriptions_.empty())) return;
    unsubscribeAll();
    subscribedList_ = list;
    if (!list) return;
    for (const InstrumentPtr& instrument : list->symbols) subscribe(instrument);
}

void WatchListPanel::subscribe(const InstrumentPtr& instrument) {
    // Without a brokers service nothing is subscribed; an instrument already subscribed by value
    // is not subscribed twice.
    if (!instrument || !services_.brokers) return;
    for (const auto& entry : subscriptions_)
        if (*entry.instrument == *instrument) return;
    std::weak_ptr<bool> alive = alive_;
    try {
        // The event's content is not read: the callback repaints the instrument's rows, which read
        // their new values from the instrument's stats.
        StreamSubscription subscription = services_.brokers->market().subscribeToTickerStatsUpdates(
            instrument, [this, alive, instrument](const TickerStatsNotificationEvent&) {
                if (!alive.expired()) onStatistics(instrument);
            });
        subscriptions_.push_back({instrument, std::move(subscription)});
    } catch (const ServerException& error) {
        // The row keeps the values it has.
        LogService::error(error.toString(), QStringLiteral("Watch list statistics"));
    }
}

void WatchListPanel::unsubscribe(const InstrumentPtr& instrument) {
    // Only the first entry equal by value is removed; it is unregistered from the market and then
    // cancelled.
    for (auto it = subscriptions_.begin(); it != subscriptions_.end(); ++it) {
        if (!(*it->instrument == *instrument)) continue;
        if (services_.brokers) services_.brokers->market().unsubscribeToTickerStatsUpdates(it->instrument, it->subscription);
        it->subscription.cancel();
        subscriptions_.erase(it);
        return;
    }
}

void WatchListPanel::unsubscribeAll() {
    // The entries are moved out first so subscriptions_ is already empty while the market calls
    // run; clear then leaves the moved-from vector in a known empty state.
    auto entries = std::move(subscriptions_);
    subscriptions_.clear();
    for (auto& entry : entries) {
        if (services_.brokers) services_.brokers->market().unsubscribeToTickerStatsUpdates(entry.instrument, entry.subscription);
        entry.subscription.cancel();
    }
}

void WatchListPanel::onStatistics(const InstrumentPtr& instrument) {
    // Only the instrument's row paints again.
    const auto& rows = controller_->rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Compares by value, so every row holding an equal instrument is repainted, not only the
        // one with the same pointer.
        if (*rows[i]->as<InstrumentPtr>() == *instrument) controller_->rowChanged(i);
    }
}

void WatchListPanel::onIconArrived(const QString& key) {
    const auto& rows = controller_->rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (TradingIconsService::keyOf(rows[i]->as<InstrumentPtr>()->ticker()) == key) controller_->rowChanged(i);
}

// ---- row actions ----

void WatchListPanel::onSelectedTicker(const InstrumentPtr& instrument) {
    auto charting = section();
    // Setting the chart's instrument and then redrawing makes the metrics dashboard follow the
    // newly selected ticker.
    if (!charting || !instrument) return;
    charting->currentChartingView()->setCurrentInstrument(instrument);
    redraw();
}

void WatchListPanel::onTickerDoubleTap(const InstrumentPtr& instrument) {
    auto charting = section();
    if (!charting || !instrument) return;
    // A double tap opens the instrument in an additional charting view instead of replacing the
    // current one.
    charting->addChartingView(instrument);
}

void WatchListPanel::onReorderTickers(int oldIndex, int newIndex) {
    auto list = currentList();
    if (!list || oldIndex < 0 || oldIndex >= static_cast<int>(list->symbols.size())) return;
    auto& symbols = list->symbols;
    InstrumentPtr moved = symbols[static_cast<std::size_t>(oldIndex)];
    symbols.erase(symbols.begin() + oldIndex);
    // newIndex is an insertion position counted before the removal. With [A, B, C, D], moving 0 to
    // 3 erases A to give [B, C, D], inserts at 2 and gives [B, C, A, D]; moving 3 to 0 gives [D,
    // A, B, C]. Out-of-range targets are clamped to the list's ends.
    const int to = std::clamp(oldIndex < newIndex ? newIndex - 1 : newIndex, 0, static_cast<int>(symbols.size()));
    symbols.insert(symbols.begin() + to, moved);
    // The table moves its own rows the same way.
}

void WatchListPanel::onAddTicker(const InstrumentPtr& instrument) {
    auto list = currentList();
    // An instrument already in the list by value is ignored; redraw does not subscribe it, because
    // the list is unchanged for followCurrentList, so it is subscribed here.
    if (!list || !instrument || indexOfInstrument(list->symbols, instrument) >= 0) return;
    list->symbols.push_back(instrument);
    subscribe(instrument);
    redraw();
}

void WatchListPanel::selectList(int index) {
    auto charting = section();
    // An index outside the lists is ignored and leaves the current list unchanged.
    if (!charting || index < 0 || index >= static_cast<int>(charting->watchLists.size())) return;
    charting->currentWatchlistIndex = index;
    redraw();
}

QCoro::Task<> WatchListPanel::onRemoveTicker(InstrumentPtr instrument) {
    if (!services_.host) co_return;
    QPointer<WatchListPanel> self(this);
    // Named: GCC 12 destroys an owning temporary of an awaited call twice.
    const LocalizedText question(WatchListTexts::removeQuestion);
    const YesNoDialogOptions options;
    const bool yes = co_await showYesNoDialog(*services_.host, question, options);
    if (!self || !yes) co_return;
    // The instrument is removed from whichever list is current once the answer comes, and only its
    // first equal entry.
    if (auto list = currentList()) {
        const int at = indexOfInstrument(list->symbols, instrument);
        if (at >= 0) list->symbols.erase(list->symbols.begin() + at);
    }
    // The statistics subscription ends even when the instrument was not found in the list.
    unsubscribe(instrument);
    redraw();
}

// Callers check services_.host before calling this. The result is empty on cancel, on a blank
// name, without a section, or on a clash.
QCoro::Task<std::optional<QString>> WatchListPanel::askListName(bool rename, QString initial) {
    QPointer<WatchListPanel> self(this);
    const LocalizedText title(rename ? WatchListTexts::renameTitle : WatchListTexts::newListTitle);
    const LocalizedText label(WatchListTexts::listName);
    const LocalizedText confirm(rename ? WatchListTexts::update : WatchListTexts::create);
    const LocalizedText cancel(TextId::cancel);
    std::optional<QString> name =
        co_await showTextFieldDialog(*services_.host, title, initial, label, watchListNameIcon, confirm, cancel);
    if (!self || !name || name->trimmed().isEmpty()) co_return std::nullopt;
    auto charting = section();
    auto current = currentList();
    if (!charting) co_return std::nullopt;
    // Names are compared exactly, without trimming. With lists "A" and "B", renaming "A" to "A" is
    // allowed, but renaming it to "B", or creating a new list named "B", is refused.
    const bool clash = std::any_of(charting->watchLists.begin(), charting->watchLists.end(), [&](const auto& list) {
        return list->name == *name && !(rename && list == current);
    });
    if (clash) {
        const LocalizedText refusal(TextId::unableToSave), reason(TextId::nameAlreadyUsed);
        co_await showOkDialog(*services_.host, refusal, reason);
        co_return std::nullopt;
    }
    co_return name;
}

QCoro::Task<> WatchListPanel::onNewWatchList() {
    if (!services_.host) co_return;
    QPointer<WatchListPanel> self(this);
    std::optional<QString> name = co_await askListName(false, QString());
    if (!self || !name) co_return;
    if (auto charting = section()) {
        auto list = std::make_shared<WatchListContext>();
        list->name = *name;
        // The new list is appended without changing the index, so the list shown before stays
        // current.
        charting->watchLists.push_back(list);
    }
    redraw();
}

QCoro::Task<> WatchListPanel::onEditWatchList() {
    auto current = currentList();
    if (!services_.host || !current) co_return;
    QPointer<WatchListPanel> self(this);
    std::optional<QString> name = co_await askListName(true, current->name);
    if (!self || !name) co_return;
    current->name = *name;
    redraw();
}

QCoro::Task<> WatchListPanel::onTapWatchListDelete(std::shared_ptr<WatchListContext> list) {
    if (!services_.host || !list) co_return;
    QPointer<WatchListPanel> self(this);
    const LocalizedText question(WatchListTexts::deleteQuestion);
    const YesNoDialogOptions options;
    const bool yes = co_await showYesNoDialog(*services_.host, question, options);
    if (!self || !yes) co_return;
    auto charting = section();
    if (!charting) co_return;
    // A section keeps at least one list: the last list is never deleted.
    if (charting->watchLists.size() <= 1) {
        const LocalizedText reason(WatchListTexts::cannotDeleteLast);
        co_await showOkDialog(*services_.host, question, reason);
        co_return;
    }
    auto& lists = charting->watchLists;
    // Removal is by pointer, so every entry holding this list goes. With [A, B, C] and index 2,
    // deleting C leaves index 2, which currentList clamps to 1, so B is shown.
    lists.erase(std::remove(lists.begin(), lists.end(), list), lists.end());
    // The index stays: the list that moved into its place is current, or the last one.
    if (self) self->redraw();
}

QCoro::Task<> WatchListPanel::openTickerSelector() {
    if (!services_.host || !services_.brokers) co_return;
    QPointer<WatchListPanel> self(this);
    // Each pick in the selector goes through the QPointer to onAddTicker, so picks made after the
    // panel is gone do nothing.
    auto* selector = new TickerSelectorDialog(
        *services_.brokers,
        [self](const InstrumentPtr& instrument) {
            if (self) self->onAddTicker(instrument);
        },
        TickerSelectorType::add);
    ExtendedDialogOptions options;
    options.width = tickerSelectorWidth;
    options.dialogTop = tickerSelectorTop;
    co_await showExtendedDialog(*services_.host, selector, options);
}

QCoro::Task<> WatchListPanel::trade(InstrumentPtr instrument, OrderSide side) {
    auto charting = section();
    if (!charting || !instrument) co_return;
    // Selecting first makes the current charting context below belong to this instrument, so the
    // order panel opens on it.
    onSelectedTicker(instrument);
    ChartingContextPtr chart = charting->currentChartingView()->currentChartingContext();
    const OrderTicketServices ticket{services_.brokers, services_.host, services_.clock};
    co_await showOrderPanel(ticket, this, chart, side);
}

// Opens the order panel on the buy side for the instrument.
QCoro::Task<> WatchListPanel::onBuy(InstrumentPtr instrument) { return trade(std::move(instrument), OrderSide::buy); }

// Opens the order panel on the sell side for the instrument.
QCoro::Task<> WatchListPanel::onSell(InstrumentPtr instrument) { return trade(std::move(instrument), OrderSide::sell); }

void WatchListPanel::contextMenuBuild(QWidget*, MenuBuilder& builder, const ExtDataRowPtr& row) {
    QPointer<WatchListPanel> self(this);
    // The row actions are added only when the menu opens over a row; add symbol, create list and
    // edit list are always there. Every action goes through the QPointer and does nothing once the
    // panel is gone.
    if (row) {
        InstrumentPtr instrument = row->as<InstrumentPtr>();
        builder.addMenuItem(watchListCursorIcon, WatchListTexts::select, [self, instrument] {
            if (self) self->onSelectedTicker(instrument);
        });
        builder.addMenuItem(watchListCursorIcon, WatchListTexts::openNewWindow, [self, instrument] {
            if (self) self->onTickerDoubleTap(instrument);
        });
        builder.entries.push_back(CustomContextMenuItem::makeDivider());
        builder.addMenuItem(watchListDeleteForever, WatchListTexts::remove, [self, instrument] {
            if (self) launch(self, self->onRemoveTicker(instrument), QStringLiteral("Removing a symbol"));
        });
        builder.entries.push_back(CustomContextMenuItem::makeDivider());
        builder.addMenuItem(watchListTrendUp, WatchListTexts::buy, [self, instrument] {
            if (self) launch(self, self->onBuy(instrument), QStringLiteral("Buying from the watch list"));
        });
        builder.addMenuItem(watchListTrendDown, WatchListTexts::sell, [self, instrument] {
            if (self) launch(self, self->onSell(instrument), QStringLiteral("Selling from the watch list"));
        });
        builder.entries.push_back(CustomContextMenuItem::makeDivider());
    }
    builder.addMenuItem(watchListAddIcon, WatchListTexts::addSymbol, [self] {
        if (self) launch(self, self->openTickerSelector(), QStringLiteral("Adding a symbol"));
    });
    builder.entries.push_back(CustomContextMenuItem::makeDivider());
    builder.addMenuItem(watchListNewIcon, WatchListTexts::createList, [self] {
        if (self) launch(self, self->onNewWatchList(), QStringLiteral("New watch list"));
    });
    builder.addMenuItem(watchListEditIcon, WatchListTexts::editList, [self] {
        if (self) launch(self, self->onEditWatchList(), QStringLiteral("Renaming a watch list"));
    });
}

// Returns a new panel built from the given services, under the given parent.
QWidget* buildWatchListPanel(const WatchListPanelServices& services, QWidget* parent) {
    return new WatchListPanel(services, parent);
}

}  // namespace zt
