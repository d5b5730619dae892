/*
 * Places, finds, cancels and lists orders, and reads and closes positions, each through one fixed
 * script run on the wrapper's exchange object with its values in args. executeOrder checks the
 * prices that each order type needs. executeGenericOrder then folds take-profit, stop-loss, cost
 * and stop price into the library's params, maps stop and stop_limit to the library's market and
 * limit, and sorts a failure into either a refusal or an order whose outcome is unknown. For an
 * exchange id containing "okx", cancelling and history try several param variants in turn. History
 * pages forward by the last order's timestamp and merges the variants by order id.
 */
#include "services/brokers/ccxt/wrapper/OrderManager.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "core/json/JSonSupport.h"
#include "core/math/BigFloat.h"
#include "core/result/ServerException.h"
#include "services/brokers/ccxt/wrapper/CCXTErrors.h"
#include "services/brokers/ccxt/wrapper/CCXTWrapper.h"
#include "core/json/JsonRead.h"
#include "services/brokers/common/OrderOutcome.h"

namespace zt {

// The thrown texts are defined once here. unsupportedTypeMessage and the three failure messages
// are prefixes, followed by the type, the reason or the order id.
const QString OrderManager::limitPriceMessage = QStringLiteral("Limit orders require a limit price.");
const QString OrderManager::stopPriceMessage = QStringLiteral("Stop orders require a stop price.");
const QString OrderManager::stopLimitPricesMessage =
    QStringLiteral("Stop-limit orders require both a stop price and a limit price.");
const QString OrderManager::quantityMessage =
    QStringLiteral("Orders require either a quantity in base asset or a total cost in quote asset.");
const QString OrderManager::legsInQuoteMessage =
    QStringLiteral("Unsupported - SL & TP quantities can only be expressed in base asset");
const QString OrderManager::unsupportedTypeMessage = QStringLiteral("Unsupported order type: ");
const QString OrderManager::createFailedMessage = QStringLiteral("Failed to create the order: ");
const QString OrderManager::cancelFailedMessage = QStringLiteral("Failed to cancel the order: ");
const QString OrderManager::closeFailedMessage = QStringLiteral("Failed to close the position: ");

namespace {

// OKX may refuse an order inside a successful reply (code "0" or "2", the order's own sCode not
// "0"); the library then gives back an order marked rejected. It is thrown as the library
// throws a refusal, with the exchange's reply in its message.
const QString createScript = QStringLiteral(R"JS(
const exchange = globalThis.exchange;
const refuseRejected = (exchange, order) => {
  const info = order && order.info && typeof order.info === 'object' ? order.info : {};
  const code = info.sCode === undefined || info.sCode === null ? '0' : String(info.sCode);
  if (code === '0' && !(order && order.status === 'rejected')) return;
  const feedback = exchange.id + ' ' + JSON.stringify({ code: code, msg: '', data: [info] });
  if (exchange.exceptions && typeof exchange.throwExactlyMatchedException === 'function') {
    exchange.throwExactlyMatchedException(exchange.exceptions['exact'], code, feedback);
    exchange.throwBroadlyMatchedException(exchange.exceptions['broad'], info.sMsg, feedback);
  }
  throw new (typeof ccxt.ExchangeError === 'function' ? ccxt.ExchangeError : Error)(feedback);
};
let price = args.price === null ? undefined : args.price;
try {
  if (args.type === 'market' &&
      ((args.side === 'buy' && exchange.options['createMarketBuyOrderRequiresPrice']) ||
       (args.side === 'sell' && exchange.options['createMarketSellOrderRequiresPrice']))) {
    price = (await exchange.fetchTicker(args.symbol)).last;
  }
  const order = await exchange.createOrder(args.symbol, args.type, args.side, args.amount, price, args.params);
  refuseRejected(exchange, order);
  return order ? order.id : null;
} catch (e) {
  console.error('Error creating order:', e);
  // A network failure or time-out after sending leaves the order's fate unknown; a rate limit
  // refused it.
  const lost = typeof ccxt.NetworkError === 'function' && e instanceof ccxt.NetworkError &&
               !(typeof ccxt.DDoSProtection === 'function' && e instanceof ccxt.DDoSProtection);
  if (lost) return { unknownOutcome: String(e && e.message ? e.message : e) };
  throw e;
}
)JS");

// Found by its client order id: fetchOrder where the exchange looks orders up by it, else the
// open and closed orders of the symbol.
const QString findScript = QStringLiteral(R"JS(
const exchange = globalThis.exchange;
const wanted = args.clientOrderId;
try {
  const order = await exchange.fetchOrder(undefined, args.symbol, { clientOrderId: wanted });
  if (order && (order.clientOrderId === wanted || order.id)) return true;
} catch (e) {
  console.error('Order not fetched by its client id:', String(e && e.message ? e.message : e));
}
for (const method of ['fetchOpenOrders', 'fetchClosedOrders']) {
  if (!exchange.has[method]) continue;
  const orders = await exchange[method](args.symbol);
  if (orders.some((o) => o && o.clientOrderId === wanted)) return true;
}
return false;
)JS");

// A null params calls cancelOrder with two arguments, leaving params to the library's own default.
const QString cancelScript = QStringLiteral(R"JS(
try {
  if (args.params === null) await globalThis.exchange.cancelOrder(args.id, args.symbol);
  else await globalThis.exchange.cancelOrder(args.id, args.symbol, args.params);
  return true;
} catch (e) {
  console.error('Error cancelling order:', e);
  throw e;
}
)JS");

// Passing undefined as the symbol asks for every symbol, and info is removed from each order. When
// only the open and closed lists exist, both are fetched with the same since and limit, so one
// page can hold up to twice the limit.
const QString historyScript = QStringLiteral(R"JS(
const exchange = globalThis.exchange;
const since = args.since === null ? undefined : args.since;
const params = args.params === null ? undefined : args.params;
const strip = (orders) => orders.map(({ info, ...rest }) => rest);
try {
  if (exchange.has['fetchOrders']) return strip(await exchange.fetchOrders(undefined, since, args.limit, params));
  if (exchange.has['fetchOpenOrders'] && exchange.has['fetchClosedOrders']) {
    const open = await exchange.fetchOpenOrders(undefined, since, args.limit, params);
    const closed = await exchange.fetchClosedOrders(undefined, since, args.limit, params);
    return strip(open.concat(closed));
  }
  throw new Error('Neither fetchOrders nor fetchOpenOrders and fetchClosedOrders are supported by this exchange.');
} catch (e) {
  console.error('Error fetching orders:', e);
  throw e;
}
)JS");

// Each position tells whether its market is inverse (settled in the base asset), which the
// library's position leaves to the market. Bitfinex's positions carry their size, signed, as
// "notional" and no contracts.
const QString positionsScript = QStringLiteral(R"JS(
const exchange = globalThis.exchange;
try {
  if (!exchange.has['fetchPositions']) throw new Error('fetchPositions is not supported by this exchange.');
  const positions = await exchange.fetchPositions();
  return positions.map(({ info, ...rest }) => {
    const market = exchange.markets ? exchange.markets[rest.symbol] : undefined;
    if (market) rest.inverse = market.inverse === true;
    if (exchange.id === 'bitfinex' && rest.contracts == null && typeof rest.notional === 'number')
      rest.contracts = Math.abs(rest.notional);
    return rest;
  });
} catch (e) {
  console.error('Error fetching positions:', e);
  throw e;
}
)JS");

// The library's closePosition takes the position's own side, and only in hedge mode (in
// one-way mode the exchange closes the symbol's one position). Where the library has none, an
// opposite market order, reduce-only, for the position's contracts.
const QString closePositionScript = QStringLiteral(R"JS(
const exchange = globalThis.exchange;
try {
  const params = {};
  if (args.marginMode !== null) params.marginMode = args.marginMode;
  if (exchange.has['closePosition']) {
    await exchange.closePosition(args.symbol, args.hedged ? args.side : undefined, params);
    return true;
  }
  if (!exchange.has['createOrder']) throw new Error('closePosition is not supported by this exchange.');
  params.reduceOnly = true;
  if (args.hedged) params.hedged = true;
  await exchange.createOrder(args.symbol, 'market', args.side === 'long' ? 'sell' : 'buy', args.contracts, undefined, params);
  return true;
} catch (e) {
  console.error('Error closing position:', e);
  throw e;
}
)JS");

// Arguments are built outside the coroutines (GCC 12 cannot keep a braced list in a coroutine).
Json createArgs(const CCXTOrderRequest& request, const QString& libraryType);

// params is either null or one entry of variants(); the script chooses its call form by it.
Json cancelArgs(const QString& id, const QString& symbol, const Json& params) {
    return Json{{"id", id.toStdString()}, {"symbol", symbol.toStdString()}, {"params", params}};
}

// On the first page since is JSON null, which the script turns into undefined so the library
// applies its own start.
Json pageArgs(const Json& since, int limit, const Json& params) {
    return Json{{"since", since}, {"limit", limit}, {"params", params}};
}

// The script compares each order's clientOrderId with this value by exact string equality.
Json findArgs(const QString& symbol, const QString& clientOrderId) {
    return Json{{"symbol", symbol.toStdString()}, {"clientOrderId", clientOrderId.toStdString()}};
}

// contracts is sent unsigned, with side carrying the direction; for example, a short of −3
// contracts becomes side "short" with contracts 3. marginMode stays JSON null unless it is asked
// for and known.
Json closeArgs(const CCXTPosition& position, bool withMarginMode) {
    Json marginMode;
    if (withMarginMode && position.marginMode) marginMode = position.marginMode->toStdString();
    return Json{{"symbol", position.symbol.toStdString()},
                {"side", position.isShort() ? "short" : "long"},
                {"hedged", position.hedged},
                {"contracts", std::fabs(position.contracts)},
                {"marginMode", marginMode}};
}

// An empty optional becomes JSON null, which the create script turns into an undefined price.
Json optionalNumber(const std::optional<double>& value) { return value ? Json(*value) : Json(); }

// amount is 0 when only a cost is given; in that case executeGenericOrder has already put the cost
// into params.
Json createArgs(const CCXTOrderRequest& request, const QString& libraryType) {
    return Json{{"symbol", request.symbol.toStdString()},
                {"type", libraryType.toStdString()},
                {"side", request.side.toStdString()},
                {"amount", request.amount.value_or(0.0)},
                {"price", optionalNumber(request.price)},
                {"params", request.params}};
}

// Orders without a timestamp sort as time 0, before every stamped order.
qint64 timeOf(const CCXTOrder& order) { return order.timestamp ? order.timestamp->toMSecsSinceEpoch() : 0; }

}  // namespace

// The match is a case-insensitive substring test, so any id containing "okx" counts.
bool OrderManager::isOkx() const { return wrapper_.exchangeId().toLower().contains(QLatin1String("okx")); }

// The first variant is always null params. For an okx id, three more follow, passing trigger,
// trailing or marginMode to the library as params.
std::vector<Json> OrderManager::variants() const {
    if (!isOkx()) return {Json()};
    return {Json(), Json{{"trigger", true}}, Json{{"trailing", true}}, Json{{"marginMode", true}}};
}

QCoro::Task<> OrderManager::executeOrder(CCXTOrderRequest request) {
    const QString& type = request.type;
    // A missing price throws std::invalid_argument, while an unknown type throws ServerException;
    // a market order needs neither price.
    if (type == QLatin1String("limit")) {
        if (!request.price) throw std::invalid_argument(limitPriceMessage.toStdString());
    } else if (type == QLatin1String("stop")) {
        if (!request.stopPrice) throw std::invalid_argument(stopPriceMessage.toStdString());
    } else if (type == QLatin1String("stop_limit")) {
        if (!request.stopPrice || !request.price) throw std::invalid_argument(stopLimitPricesMessage.toStdString());
    } else if (type != QLatin1String("market")) {
        // Trailing stops and other kinds have no form here: refused, never dropped silently.
        throw ServerException(unsupportedTypeMessage + type);
    }
    co_await executeGenericOrder(std::move(request));
}

void OrderManager::setTPSL(CCXTOrderRequest& request) {
    // An order with neither leg set leaves params untouched.
    if (!request.takeProfitPrice && !request.stopLossPrice) return;
    // Legs need a base amount, so a cost-only order that has a take-profit or stop-loss throws
    // here.
    if (!request.amount) throw UnsupportedOperationError(legsInQuoteMessage.toStdString());
    if (request.takeProfitPrice)
        request.params["takeProfit"] = {{"type", "market"},
                                        {"priceType", "last"},
                                        {"triggerPrice", *request.takeProfitPrice},
                                        {"amount", *request.amount}};
    if (request.stopLossPrice) {
        // stopLossType "stop" gives a market leg and any other value a limit leg. Only
        // "stop_limit" adds a price, which is null when stopLossLimitPrice is empty.
        const bool stopLimit = request.stopLossType == QStringLiteral("stop_limit");
        Json leg = {{"type", request.stopLossType == QStringLiteral("stop") ? "market" : "limit"},
                    {"priceType", "last"},
                    {"triggerPrice", *request.stopLossPrice},
                    {"amount", *request.amount}};
        if (stopLimit) leg["price"] = optionalNumber(request.stopLossLimitPrice);
        request.params["stopLoss"] = std::move(leg);
    }
}

QCoro::Task<> OrderManager::executeGenericOrder(CCXTOrderRequest request) {
    // The quantity check runs first, so setTPSL never sees an order that has neither amount nor
    // cost.
    if (!request.amount && !request.cost) throw std::invalid_argument(quantityMessage.toStdString());
    setTPSL(request);
    // cost is sent only when there is no amount; when both are given, the amount is used and the
    // cost is not sent.
    if (!request.amount) request.params["cost"] = *request.cost;
    if (request.stopPrice) request.params["stopPrice"] = *request.stopPrice;
    QString libraryType = request.type;
    // stop becomes a market order and stop_limit a limit order, with the trigger carried in
    // params.stopPrice.
    if (request.type == QLatin1String("stop")) libraryType = QStringLiteral("market");
    else if (request.type == QLatin1String("stop_limit")) libraryType = QStringLiteral("limit");
    const JsEvaluationResult result = co_await wrapper_.evaluate(createScript, createArgs(request, libraryType));
    if (result.isError) {
        // The child process gave no answer: the request may have gone out.
        if (result.text.startsWith(QLatin1String("The script process")))
            throw OrderOutcomeUnknown(createFailedMessage + result.text);
        // Every other script error is a refusal, reduced to the exchange's words after
        // createFailedMessage.
        throw CCXTErrors::refusal(result, createFailedMessage, wrapper_.exchangeId() + QStringLiteral(" refused an order"));
    }
    // The script answers unknownOutcome for a network error that is not a rate limit. That text is
    // dumped as JSON, so it appears quoted in the message. On success the answered order id is not
    // used.
    if (result.value.is_object() && result.value.contains("unknownOutcome"))
        throw OrderOutcomeUnknown(createFailedMessage + QString::fromStdString(result.value["unknownOutcome"].dump()));
}

QCoro::Task<bool> OrderManager::findOrder(QString symbol, QString clientOrderId) {
    const JsEvaluationResult result = co_await wrapper_.evaluate(findScript, findArgs(symbol, clientOrderId));
    // Errors from the open and closed order fallbacks surface here as ServerException; a failed
    // fetch by client id does not.
    CCXTWrapper::handleJSResult(result);
    co_return result.value.is_boolean() && result.value.get<bool>();
}

QCoro::Task<> OrderManager::cancelOrder(QString orderId, QString symbol) {
    // Variants are tried in order until one succeeds. Their errors are discarded, and only the
    // order id reaches the final message.
    for (const Json& params : variants()) {
        const JsEvaluationResult result = co_await wrapper_.evaluate(cancelScript, cancelArgs(orderId, symbol, params));
        if (!result.isError) co_return;
    }
    throw ServerException(cancelFailedMessage + orderId);
}

QCoro::Task<std::vector<CCXTOrder>> OrderManager::getOrderHistory() {
    std::vector<CCXTOrder> orders;
    // The set of seen ids is shared across variants, so an order returned under two variants is
    // kept once, in the form first read.
    std::set<QString> seen;
    for (const Json& params : variants()) {
        Json since;
        // Each variant reads at most maxPages pages, starting again from no since.
        for (int page = 0; page < maxPages; ++page) {
            const JsEvaluationResult result = co_await wrapper_.evaluate(historyScript, pageArgs(since, pageLimit, params));
            // An error ends this variant only; the others still run.
            if (result.isError) break;
            const std::vector<CCXTOrder> read = parseOrders(result.value);
            for (const CCXTOrder& order : read)
                if (seen.insert(order.id).second) orders.push_back(order);
            const qsizetype count = result.value.is_array() ? static_cast<qsizetype>(result.value.size()) : 0;
            // Paging stops on a short page, an empty parse, or a last order with no timestamp. The
            // count is taken from the raw answer, so unreadable orders still count toward a full
            // page.
            if (count < pageLimit || read.empty() || !read.back().timestamp) break;
            // A full page whose last order does not move the start forward would repeat itself.
            const qint64 next = read.back().timestamp->toMSecsSinceEpoch();
            // Example: with since at 1000 and the last order also at 1000, next is not later, so
            // this variant stops.
            if (!since.is_null() && next <= since.get<qint64>()) break;
            // The next page starts at the last order's own time, so that order comes back again
            // and is dropped by seen.
            since = next;
        }
    }
    // stable_sort keeps the fetch order among orders with equal times, including every unstamped
    // order at 0.
    std::stable_sort(orders.begin(), orders.end(),
                     [](const CCXTOrder& a, const CCXTOrder& b) { return timeOf(a) < timeOf(b); });
    co_return orders;
}

std::vector<CCXTOrder> OrderManager::parseOrders(const Json& list) {
    std::vector<CCXTOrder> orders;
    // Unlike parsePositions, a non-array answer gives an empty list rather than an error.
    if (!list.is_array()) return orders;
    for (const Json& item : list) {
        try {
            orders.push_back(CCXTOrder::fromJson(item));
        } catch (const std::exception& e) {
            json_detail::reportError(e, QStringLiteral("Skipping an unreadable order") + JsonReply(item).idLabel());
        }
    }
    return orders;
}

std::vector<CCXTPosition> OrderManager::parsePositions(const Json& list) {
    std::vector<CCXTPosition> positions;
    // The message names only the JSON type of the answer, not its content.
    if (!list.is_array()) throw ServerException(QStringLiteral("Unexpected positions answer: ") + QLatin1String(list.type_name()));
    for (const Json& item : list) {
        try {
            positions.push_back(CCXTPosition::fromJson(item));
        } catch (const std::exception& e) {
            json_detail::reportError(e, QStringLiteral("Skipping an unreadable position") + JsonReply(item).idLabel());
        }
    }
    return positions;
}

QCoro::Task<std::vector<CCXTPosition>> OrderManager::getPositions() {
    const JsEvaluationResult result = co_await wrapper_.evaluate(positionsScript);
    CCXTWrapper::handleJSResult(result);
    // handleJSResult throws before parsing, so an exchange without fetchPositions fails with the
    // script's own error.
    co_return parsePositions(result.value);
}

QCoro::Task<> OrderManager::closePosition(CCXTPosition position) {
    // OKX closes in the margin mode it is told (cross unless told otherwise).
    const JsEvaluationResult result = co_await wrapper_.evaluate(closePositionScript, closeArgs(position, isOkx()));
    // Any script error becomes a refusal after closeFailedMessage; unlike order creation, there is
    // no unknown-outcome case here.
    if (result.isError)
        throw CCXTErrors::refusal(result, closeFailedMessage, wrapper_.exchangeId() + QStringLiteral(" refused to close a position"));
}

}  // namespace zt
