/*
 * Implements the trading side of the broker service. Placing, replacing, account data and
 * transactions go through the service's current connector, while cancelling and closing go to the
 * connector of the item's broker, and each completed action is followed by a refresh of orders and
 * positions. The refresh caches the sorted orders and the positions, then keeps one
 * ticker-statistics subscription per distinct position ticker. Each statistics update rewrites the
 * matching positions' live price and posts priceChanged, while a refresh posts refreshed. Both
 * connector lookups give null while the side is unbound.
 */
#include "services/brokers/BrokersServiceTrading.h"

#include "core/collection/ListHelpers.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "services/brokers/BrokersService.h"
#include "services/brokers/common/OrderOutcome.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace zt {

const QString BrokersServiceTrading::notConnectedMessage =
    QStringLiteral("You have to connect to a broker to place an order.");
const QString BrokersServiceTrading::noAnalysisMessage =
    QStringLiteral("You have to connect to a brokerto retreive an analysis.");

QString BrokersServiceTrading::unsupportedOrderTypeMessage(OrderType type) {
    return QStringLiteral("Unsupported order type: ") + QString::fromStdString(enumName(type));
}

QString BrokersServiceTrading::invalidSymbolMessage(const QString& symbol) {
    return QStringLiteral("Invalid symbol for order") + symbol;
}

BrokerConnector* BrokersServiceTrading::current() const {
    return service_ ? service_->currentConnector() : nullptr;
}

BrokerConnector* BrokersServiceTrading::connectorOf(const QString& brokerId) const {
    return service_ ? service_->market().connectorOf(brokerId) : nullptr;
}

QCoro::Task<> BrokersServiceTrading::trade(const OrderCalculator& calculator) {
    OrderRequestPtr request = OrderRequest::fromCalculator(calculator);
    // fromCalculator gives null for an order type it cannot build, which is reported with the
    // type's name.
    if (!request) throw ServerException(unsupportedOrderTypeMessage(calculator.orderType()));
    const OrderPtr replaced = calculator.replacedOrder();
    // A calculator tied to an existing order replaces that order; otherwise a new order is sent.
    if (replaced) co_await replaceOrderRequest(replaced, std::move(request));
    else co_await executeOrderRequest(std::move(request));
}

QCoro::Task<> BrokersServiceTrading::executeOrderRequest(OrderRequestPtr request) {
    BrokerConnector* connector = current();
    // Without a current broker this throws before anything is sent.
    if (!connector) throw ServerException(notConnectedMessage);
    co_await sendThenRefresh(connector->executeOrderRequest(std::move(request)));
}

QCoro::Task<> BrokersServiceTrading::replaceOrderRequest(OrderPtr order, OrderRequestPtr request) {
    BrokerConnector* connector = current();
    if (!connector) throw ServerException(notConnectedMessage);
    co_await sendThenRefresh(connector->replaceOrderRequest(std::move(order), std::move(request)));
}

QCoro::Task<> BrokersServiceTrading::sendThenRefresh(QCoro::Task<> sending) {
    // Only OrderStatusUnknownError is caught, so any other send failure propagates with no
    // refresh.
    bool unknown = false;
    try {
        co_await std::move(sending);
    } catch (const OrderStatusUnknownError&) {
        unknown = true;
    }
    if (!unknown) {
        // After a completed send, a refresh error reaches the caller.
        co_await refreshOrdersAndPositions();
        co_return;
    }
    // The order may be working: the list shows what the broker has, then the user is told.
    try {
        co_await refreshOrdersAndPositions();
    } catch (const std::exception& error) {
        // Here a refresh failure is only logged, so the caller still receives the unknown-status
        // error.
        LogService::error(error, QStringLiteral("Refreshing the orders after an order of unknown status"));
    }
    throw OrderStatusUnknownError();
}

QCoro::Task<> BrokersServiceTrading::refreshOrdersAndPositions() {
    // Orders, then positions, one after the other; refreshed is posted only when both succeed.
    co_await fetchOrdersHistoric();
    co_await fetchPositions();
    tradingEvents_.post(TradingEvent{TradingEventKind::refreshed, {}});
}

QCoro::Task<std::vector<OrderPtr>> BrokersServiceTrading::fetchOrdersHistoric() {
    BrokerConnector* connector = current();
    if (!connector) co_return std::vector<OrderPtr>{};
    const std::vector<OrderPtr> fetched = co_await connector->fetchOrdersHistoric();
    std::vector<OrderPtr> orders;
    addAllUnique(orders, fetched);
    // Earliest update comes first, and stable_sort keeps the fetched order among equal update
    // times.
    std::stable_sort(orders.begin(), orders.end(),
                     [](const OrderPtr& a, const OrderPtr& b) { return a->updatedTime() < b->updatedTime(); });
    // The cache is replaced by a new immutable vector, so a holder of the previous snapshot keeps
    // it unchanged.
    orders_ = std::make_shared<const std::vector<OrderPtr>>(orders);
    co_return orders;
}

QCoro::Task<std::vector<PositionPtr>> BrokersServiceTrading::fetchPositions() {
    BrokerConnector* connector = current();
    if (!connector) co_return std::vector<PositionPtr>{};
    std::vector<PositionPtr> positions = co_await connector->fetchPositions();
    // Null entries are removed because the subscription refresh and onUpdateTickerStats
    // dereference every position.
    std::erase(positions, nullptr);
    positions_ = positions;
    // Subscriptions follow the new positions before refreshed is posted by the caller.
    refreshTickersEventsSubscriptions();
    co_return positions;
}

QCoro::Task<> BrokersServiceTrading::cancelOrder(OrderPtr order) {
    if (!order) co_return;
    const OrderStatus status = order->status();
    // Only working or partially filled orders are cancelled; any other status returns without
    // contacting the broker or refreshing.
    if (status != OrderStatus::working && status != OrderStatus::partially_filled) co_return;
    // Routed by the order's own broker, which may differ from the current one.
    BrokerConnector* connector = connectorOf(order->ticker().brokerId);
    if (!connector) co_return;
    co_await connector->cancelOrder(std::move(order));
    co_await refreshOrdersAndPositions();
}

QCoro::Task<> BrokersServiceTrading::closePosition(PositionPtr position) {
    if (!position) co_return;
    BrokerConnector* connector = connectorOf(position->ticker.brokerId);
    if (!connector) co_return;
    co_await connector->closePosition(std::move(position));
    co_await refreshOrdersAndPositions();
}

QCoro::Task<std::vector<Transaction>> BrokersServiceTrading::getTransactions() {
    BrokerConnector* connector = current();
    // With no current broker this throws noAnalysisMessage instead of returning an empty list.
    if (!connector) throw ServerException(noAnalysisMessage);
    co_return co_await connector->getTransactions();
}

StreamSubscription BrokersServiceTrading::subscribeToTradingUpdates(std::function<void(const TradingEvent&)> callback) {
    return tradingEvents_.listen(std::move(callback));
}

std::vector<Ticker> BrokersServiceTrading::subscribedTickers() const {
    std::vector<Ticker> tickers;
    for (const auto& [ticker, subscription] : tickerSubscriptions_) tickers.push_back(ticker);
    return tickers;
}

void BrokersServiceTrading::refreshTickersEventsSubscriptions() {
    std::vector<Ticker> tickers;  // in order of first appearance
    for (const PositionPtr& position : positions_) addUnique(tickers, position->ticker);
    for (const Ticker& ticker : tickers)
        if (!tickerSubscriptions_.contains(ticker)) subscribeToTickersUpdates(ticker);
    // Example: with positions on A, B, A and handles for A and C, B is subscribed, C's entry is
    // erased and A keeps its handle.
    const std::unordered_set<Ticker> wanted(tickers.begin(), tickers.end());
    // Cancelling a handle lets the connector's channel go when it was its last listener.
    std::erase_if(tickerSubscriptions_, [&](const auto& entry) { return !wanted.contains(entry.first); });
}

void BrokersServiceTrading::subscribeToTickersUpdates(const Ticker& ticker) {
    // A position the market does not list keeps its price; the others still go live.
    try {
        // The instrument must be listed in the market; a missing one throws and is logged like any
        // routing failure.
        InstrumentPtr instrument = service_ ? service_->market().findInstrument(ticker) : nullptr;
        if (!instrument) throw ServerException(invalidSymbolMessage(ticker.symbol));
        // The callback captures this, and the handle stays in tickerSubscriptions_ until the
        // ticker leaves the positions.
        tickerSubscriptions_[ticker] = service_->market().subscribeToTickerStatsUpdates(
            instrument, [this](const TickerStatsNotificationEvent& event) { onUpdateTickerStats(event.key); });
    } catch (const std::exception& error) {
        LogService::error(error);
    }
}

void BrokersServiceTrading::onUpdateTickerStats(const InstrumentPtr& instrument) {
    if (!instrument) return;
    // Statistics without a last price yet (a close of 0) leave the positions as they are.
    const double close = instrument->stats.current.close;
    // NaN fails close > 0, so NaN, zero, negative and infinite closes are all skipped.
    if (!(close > 0) || !std::isfinite(close)) return;
    const BigFloat price = BigFloat::num(close);
    for (const PositionPtr& position : positions_) {
        if (!(position->ticker == instrument->ticker())) continue;
        // A position already at this price is skipped unless reportedPnL is set, in which case
        // setLivePrice runs again.
        if (position->currentPrice == price && !position->reportedPnL) continue;
        position->setLivePrice(price);
        // One event is posted per updated position, so two positions on the same ticker post two
        // events.
        tradingEvents_.post(TradingEvent{TradingEventKind::priceChanged, instrument->ticker()});
    }
}

}  // namespace zt
