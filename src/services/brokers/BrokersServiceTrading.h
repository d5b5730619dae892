#pragma once

#include "core/stream/BroadcastStream.h"
#include "models/order_requests/OrderCalculator.h"
#include "services/brokers/BrokerConnector.h"
#include "services/brokers/TradingEvent.h"

#include <functional>
#include <unordered_map>
#include <vector>

#include <qcoro/qcorotask.h>

namespace zt {

class BrokersService;

// The trading side of the broker service: sends orders, replacements, cancellations and
// position closings, keeps the last fetched orders and positions, keeps the open positions'
// current prices live from the ticker statistics, and announces every change as a TradingEvent.
class BrokersServiceTrading {
public:
    // "You have to connect to a broker to place an order."
    static const QString notConnectedMessage;
    // "You have to connect to a brokerto retreive an analysis."
    static const QString noAnalysisMessage;
    // "Unsupported order type: take_profit"
    static QString unsupportedOrderTypeMessage(OrderType type);
    // "Invalid symbol for order" followed by the symbol.
    static QString invalidSymbolMessage(const QString& symbol);

    BrokersServiceTrading() = default;
    BrokersServiceTrading(const BrokersServiceTrading&) = delete;
    BrokersServiceTrading& operator=(const BrokersServiceTrading&) = delete;

    void setup(BrokersService* service) { service_ = service; }

    // Sends the calculator's order, or the replacement of the order it edits, to the connected
    // broker, then refreshes. The request is built before the first suspension, so the
    // calculator need not outlive the call. An order type without a request kind raises
    // ServerException unsupportedOrderTypeMessage and sends nothing.
    QCoro::Task<> trade(const OrderCalculator& calculator);

    // Fetches orders, then positions, then announces one TradingEvent.
    QCoro::Task<> refreshOrdersAndPositions();
    // The connector's orders without repeats, oldest update first, stored; none connected: an
    // empty list and the stored orders stay.
    QCoro::Task<std::vector<OrderPtr>> fetchOrdersHistoric();
    // The connector's positions, stored, with live prices for their tickers; none connected:
    // an empty list and the stored positions stay.
    QCoro::Task<std::vector<PositionPtr>> fetchPositions();
    // Only a working or partially filled order, at the connector of its broker; then a refresh.
    QCoro::Task<> cancelOrder(OrderPtr order);
    // At the connector of the position's broker; then a refresh.
    QCoro::Task<> closePosition(PositionPtr position);
    // Raises ServerException noAnalysisMessage when no broker is connected.
    QCoro::Task<std::vector<Transaction>> getTransactions();

    StreamSubscription subscribeToTradingUpdates(std::function<void(const TradingEvent&)> callback);
    void unsubscribeToTradingUpdates(StreamSubscription& subscription) { subscription.cancel(); }
    BroadcastStream<TradingEvent>& tradingEvents() { return tradingEvents_; }

    const std::vector<OrderPtr>& orders() const { return *orders_; }
    // The same list, shared: a later fetch replaces it and leaves this one as it is.
    std::shared_ptr<const std::vector<OrderPtr>> sharedOrders() const { return orders_; }
    const std::vector<PositionPtr>& positions() const { return positions_; }
    // The tickers whose statistics keep the positions' prices live.
    std::vector<Ticker> subscribedTickers() const;

private:
    QCoro::Task<> executeOrderRequest(OrderRequestPtr request);
    QCoro::Task<> replaceOrderRequest(OrderPtr order, OrderRequestPtr request);
    // Awaits the sending, then refreshes the orders and positions; an order of unknown status
    // refreshes them too before its error reaches the order ticket.
    QCoro::Task<> sendThenRefresh(QCoro::Task<> sending);
    BrokerConnector* current() const;
    BrokerConnector* connectorOf(const QString& brokerId) const;
    void refreshTickersEventsSubscriptions();
    void subscribeToTickersUpdates(const Ticker& ticker);
    void onUpdateTickerStats(const InstrumentPtr& instrument);

    BrokersService* service_ = nullptr;
    std::shared_ptr<const std::vector<OrderPtr>> orders_ = std::make_shared<const std::vector<OrderPtr>>();
    std::vector<PositionPtr> positions_;
    BroadcastStream<TradingEvent> tradingEvents_;
    std::unordered_map<Ticker, StreamSubscription> tickerSubscriptions_;
};

}  // namespace zt
