/*
 * Shows the broker's historic orders in a themed, sortable table and turns the cancel and edit
 * buttons on its rows into commands. The constructor wires a table controller, the cell builder
 * and a load queue. Each load fetches the orders, then applyOrders merges them into the controller
 * by order id, and sameOrderRow decides which kept rows changed. Loads start once after
 * construction and again on every refreshed trading event. Commands run as detached coroutines
 * that report a failure as a brief error notice.
 */
#include "pages/workspace/charting/trading/OrdersPanel.h"

#include <QTimer>
#include <QVBoxLayout>

#include "core/async/Launch.h"
#include "core/result/ServerException.h"
#include "pages/workspace/charting/trading/OrderCellBuilder.h"
#include "pages/workspace/charting/trading/TradingPanelTexts.h"
#include <QShowEvent>
#include "pages/workspace/charting/trading/TradingPanelWidgets.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "services/brokers/BrokersService.h"
#include "services/commands/Command.h"

namespace zt {

namespace {


std::vector<ExtDataColumnPtr> ordersColumns() {
    using C = ExtDataColumn;
    namespace O = OrdersColumns;
    // Widths of -1 mark the expand filler and the button columns. fitTradingColumnTitles skips
    // them, so only titled columns are widened.
    std::vector<ExtDataColumnPtr> columns{C::make(O::symbol, {}, 66, true),       C::make(O::side, {}, 66, true),
                                          C::make(O::type, {}, 66, true),         C::make(O::quantity, {}, 88, true),
                                          C::make(O::price, {}, 88, true),        C::make(O::avgFillPrice, {}, 88, true),
                                          C::make(O::takeProfit, {}, 66, true),   C::make(O::stopLoss, {}, 66, true),
                                          C::make(O::createdTime, {}, 132, true), C::make(O::updatedTime, {}, 132, true),
                                          C::make(O::status, {}, 66, true),       C::make(O::expand, QString(), -1),
                                          C::make(O::cancel, QString(), -1),      C::make(O::edit, QString(), -1)};
    // English until the panel stands in its scope.
    for (const auto& column : columns)
        for (const auto& [id, text] : OrderCellBuilder::titles())
            if (column->id == id) column->title = LocalizedText(QString::fromUtf8(text.en));
    // Widens each titled column so the widest of its English, French and Spanish titles fits
    // beside the header's arrow and handle.
    fitTradingColumnTitles(columns, OrderCellBuilder::titles());
    return columns;
}

// Compares the Order values, not the pointers, so a reload with equal orders leaves those rows
// untouched.
bool sameOrderRow(const ExtDataRow& shown, const ExtDataRow& fresh) {
    return *shown.as<OrderPtr>() == *fresh.as<OrderPtr>();
}

}  // namespace

OrdersPanel::OrdersPanel(TradingPanelsServices services, QWidget* parent)
    : ThemedWidget(parent), services_(std::move(services)) {
    // Every callback holds this guarded pointer rather than this, so a click, event or load that
    // finishes after the panel is deleted does nothing.
    QPointer<OrdersPanel> self(this);
    controller_ = std::make_shared<ExtendedDataTableController>(OrdersColumns::createdTime, false, &OrderCellBuilder::compare);
    controller_->setColumns(ordersColumns());
    builder_ = std::make_shared<OrderCellBuilder>(
        services_.brokers,
        [self](OrderPtr order) { if (self) self->execute(std::make_shared<CommandCancelOrder>(std::move(order))); },
        [self](OrderPtr order) {
            if (self) self->execute(std::make_shared<CommandReplaceOrder>(std::move(order), std::nullopt));
        });
    table_ = new ExtendedDataTable(builder_, controller_, &OrdersPanel::rowKey, tradingTableOptions());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PanelTheme(PanelThemeLevel::level1, new TradingPanelBox(table_)));

    BrokersService* brokers = services_.brokers;
    // The load captures the guarded pointer and the brokers pointer, not the panel, so a running
    // load can outlive the panel.
    loads_ = std::make_unique<TradingLoadQueue>([self, brokers] { return loadOrders(self, brokers); },
                                                QStringLiteral("Loading the orders"));
    if (brokers) {
        tradingEvents_ = brokers->trading().subscribeToTradingUpdates([self](const TradingEvent& event) {
            // A price move changes no order.
            if (self && event.kind == TradingEventKind::refreshed) self->requestLoad();
        });
    }
    // Deferred to the event loop, so the first load starts only after the constructor has
    // returned.
    QTimer::singleShot(0, this, [this] { requestLoad(); });
}

// The subscription is cancelled first, so no trading event reaches the panel while its members are
// torn down.
OrdersPanel::~OrdersPanel() { tradingEvents_.cancel(); }



// The stored id: a parent order reads "-1" through orderId().
QString OrdersPanel::rowKey(const ExtDataRow& row) { return row.as<OrderPtr>()->data().orderId; }

QCoro::Task<> OrdersPanel::loadOrders(QPointer<OrdersPanel> self, BrokersService* brokers) {
    if (!brokers) co_return;
    const std::vector<OrderPtr> orders = co_await brokers->trading().fetchOrdersHistoric();
    // The panel may be deleted during the fetch, so the result is applied only if the panel still
    // exists.
    if (self) self->applyOrders(orders);
}

void OrdersPanel::applyOrders(const std::vector<OrderPtr>& orders) {
    std::vector<ExtDataRowPtr> rows;
    rows.reserve(orders.size());
    for (const OrderPtr& order : orders)
        if (order) rows.push_back(ExtDataRow::of(order));
    controller_->applyRowsByKey(std::move(rows), &sameOrderRow);
}

void OrdersPanel::execute(std::shared_ptr<const Command> command) {
    // Without a command service, the buttons do nothing.
    if (!services_.commands) return;
    launch(this, runCommand(QPointer<OrdersPanel>(this), services_, std::move(command)), QStringLiteral("Order command"));
}

QCoro::Task<> OrdersPanel::runCommand(QPointer<OrdersPanel> self, TradingPanelsServices services,
                                      std::shared_ptr<const Command> command) {
    std::exception_ptr failure;
    try {
        co_await command->execute(*services.commands, self.data());
    } catch (...) {
        failure = std::current_exception();
    }
    // A successful command shows nothing. A failure becomes an error notice only while the panel
    // still exists.
    if (failure && self) showTradingErrorNotice(self, errorText(failure), services.noticeClock());
}

QWidget* buildOrdersPanel(const TradingPanelsServices& services) { return new OrdersPanel(services); }

}  // namespace zt
