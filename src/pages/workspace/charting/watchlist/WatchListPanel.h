#pragma once

#include "core/stream/BroadcastStream.h"
#include "models/instruments/Instrument.h"
#include "models/orders/Order.h"
#include "pages/workspace/charting/watchlist/WatchListPanelServices.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/datatable/ExtendedDataTableController.h"

#include <QPointer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <unordered_map>
#include <vector>

namespace zt {

class ClickableItem;
class ExtendedDataTable;
class InstrumentSymbolCellBuilder;
class MenuBuilder;
class MultiSplitView;
struct WatchListContext;

// The docking panel "watch_list": one of the trader's named watch lists as a table of live
// prices over the compact metrics of the current chart. The trader switches, creates, renames
// and deletes lists, adds instruments through the ticker selector, removes and reorders them,
// sends one to the current chart or a new chart view, and opens the order ticket on it.
//
// The lists live in the charting section and are edited in place. The panel holds the live
// statistics of the current list's instruments: switching lists moves the subscriptions.
class WatchListPanel : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr const char* dockingItemId = "watch_list";
    static constexpr double tickerSelectorWidth = 600;
    static constexpr double tickerSelectorTop = 100;

    explicit WatchListPanel(WatchListPanelServices services, QWidget* parent = nullptr);
    ~WatchListPanel() override;

    ExtendedDataTableController& controller() const { return *controller_; }
    ExtendedDataTable* table() const { return table_; }
    ClickableItem* newListButton() const { return newList_; }
    ClickableItem* renameButton() const { return rename_; }
    ClickableItem* listsDropdown() const { return dropdown_; }
    ClickableItem* addButton() const { return add_; }
    MultiSplitView* split() const { return split_; }
    // The lower pane's content (the compact metrics), or none.
    QWidget* metricsView() const;

    // The current list, its index kept in range; none without a section.
    std::shared_ptr<WatchListContext> currentList() const;
    // The instruments the panel holds statistics for, in subscription order.
    std::vector<InstrumentPtr> subscribedInstruments() const;

    // The actions of the panel.
    void redraw();
    void onSelectedTicker(const InstrumentPtr& instrument);
    void onTickerDoubleTap(const InstrumentPtr& instrument);
    void onReorderTickers(int oldIndex, int newIndex);
    void onAddTicker(const InstrumentPtr& instrument);
    void selectList(int index);
    QCoro::Task<> onRemoveTicker(InstrumentPtr instrument);
    QCoro::Task<> onNewWatchList();
    QCoro::Task<> onEditWatchList();
    QCoro::Task<> onTapWatchListDelete(std::shared_ptr<WatchListContext> list);
    QCoro::Task<> openTickerSelector();
    QCoro::Task<> onBuy(InstrumentPtr instrument);
    QCoro::Task<> onSell(InstrumentPtr instrument);
    // The context-menu entries for a row, or for the empty area (no row).
    void contextMenuBuild(QWidget* context, MenuBuilder& builder, const ExtDataRowPtr& row);

private:
    QWidget* buildTopBar();
    void refreshTopBar();
    void refreshMetrics();
    void rebuildRows();
    void followCurrentList();
    void subscribe(const InstrumentPtr& instrument);
    void unsubscribe(const InstrumentPtr& instrument);
    void unsubscribeAll();
    void onStatistics(const InstrumentPtr& instrument);
    void onIconArrived(const QString& key);
    QCoro::Task<> trade(InstrumentPtr instrument, OrderSide side);
    std::shared_ptr<class ChartingSectionContext> section() const;
    // A name for a new or renamed list, or none when the dialog was cancelled or the name refused.
    QCoro::Task<std::optional<QString>> askListName(bool rename, QString initial);

    struct Subscription {
        InstrumentPtr instrument;
        StreamSubscription subscription;
    };

    WatchListPanelServices services_;
    std::shared_ptr<ExtendedDataTableController> controller_;
    std::shared_ptr<InstrumentSymbolCellBuilder> builder_;
    std::shared_ptr<class TickerIconFollower> iconFollower_;
    ExtendedDataTable* table_ = nullptr;
    ClickableItem* newList_ = nullptr;
    ClickableItem* rename_ = nullptr;
    ClickableItem* dropdown_ = nullptr;
    ClickableItem* add_ = nullptr;
    QWidget* dropdownHolder_ = nullptr;
    MultiSplitView* split_ = nullptr;
    QWidget* metricsHolder_ = nullptr;
    class MetricsCompactDashboard* metrics_ = nullptr;
    std::vector<Subscription> subscriptions_;
    // The list the subscriptions were taken for.
    std::weak_ptr<WatchListContext> subscribedList_;
    // Rows keep their identity across rebuilds, so the selection follows them.
    std::unordered_map<const Instrument*, ExtDataRowPtr> rows_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The watch list panel on its own, for the charting section's panel factory.
QWidget* buildWatchListPanel(const WatchListPanelServices& services, QWidget* parent = nullptr);

}  // namespace zt
