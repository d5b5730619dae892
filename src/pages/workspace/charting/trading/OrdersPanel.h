#pragma once

#include <memory>
#include <qcoro/qcorotask.h>

#include "core/stream/BroadcastStream.h"
#include "models/orders/Order.h"
#include "pages/workspace/charting/trading/TradingLoadQueue.h"
#include "pages/workspace/charting/trading/TradingPanelsServices.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/datatable/ExtendedDataTableController.h"

namespace zt {

class Command;
class ExtendedDataTable;
class OrderCellBuilder;

// The docking panel "orders": the selected account's orders, working and finished, in a
// sortable table with "Cancel Order" and edit buttons on working orders. It loads the orders
// after its first frame and again at every refresh of the broker service; loads run one at a
// time and apply by order id, so selection and scroll stay.
class OrdersPanel final : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr const char* dockingItemId = "orders";

    explicit OrdersPanel(TradingPanelsServices services, QWidget* parent = nullptr);
    ~OrdersPanel() override;

    ExtendedDataTableController& controller() const { return *controller_; }
    ExtendedDataTable* table() const { return table_; }
    OrderCellBuilder& cellBuilder() const { return *builder_; }
    const TradingLoadQueue& loads() const { return *loads_; }

    // Starts a load, or leaves one pending behind the running one.
    void requestLoad() { loads_->request(); }
    // Takes the orders by id: new ones in, gone ones out, changed ones redrawn.
    void applyOrders(const std::vector<OrderPtr>& orders);

    // The row key: the order id.
    static QString rowKey(const ExtDataRow& row);

private:
    static QCoro::Task<> loadOrders(QPointer<OrdersPanel> self, BrokersService* brokers);
    static QCoro::Task<> runCommand(QPointer<OrdersPanel> self, TradingPanelsServices services,
                                    std::shared_ptr<const Command> command);
    void execute(std::shared_ptr<const Command> command);

    TradingPanelsServices services_;
    std::shared_ptr<ExtendedDataTableController> controller_;
    std::shared_ptr<OrderCellBuilder> builder_;
    ExtendedDataTable* table_ = nullptr;
    std::unique_ptr<TradingLoadQueue> loads_;
    StreamSubscription tradingEvents_;
};

}  // namespace zt
