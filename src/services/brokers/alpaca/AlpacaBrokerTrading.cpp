// The trading calls of the Alpaca connector: orders, positions and account activities.
#include "services/brokers/alpaca/AlpacaBrokerConnector.h"

#include "core/http/HttpClient.h"
#include "core/http/WebHelper.h"
#include "core/result/ServerException.h"
#include "core/system/Uuid.h"
#include "models/trading_context/UserTradingContext.h"
#include "core/json/JsonRead.h"
#include "core/json/JsonWrite.h"
#include "services/brokers/alpaca/AlpacaOrders.h"
#include "services/brokers/common/OrderOutcome.h"

#include <set>

namespace zt {

namespace {

// The broker's "message" of a refused call, or the reply's text when it has none.
QString brokerMessage(const HttpResponse& response) {
    // A JSON object with a "message" gives that text; a body that does not parse, or a JSON reply
    // without "message", gives the whole body as text.
    try {
        const Json reply = JsonReply::parseObject(response.body, QStringLiteral("Alpaca"));
        if (JsonReply(reply).has("message")) return JsonReply(reply).text("message");
    } catch (const std::exception&) {
        // Not the broker's JSON: its text tells what happened.
    }
    return QString::fromUtf8(response.body);
}

// The body is serialised with JsonWrite, so the numbers written with rawNumber are sent as
// written.
QByteArray bodyOf(const Json& json) {
    return QByteArray::fromStdString(JsonWrite::dump(json));
}

}  // namespace

// placeOrder receives a sender and a lookup by the same client order id, which lets it ask whether
// the order exists after a send whose outcome is unknown.
QCoro::Task<> AlpacaBrokerConnector::executeOrderRequest(OrderRequestPtr request) {
    Json order = AlpacaOrders::newOrderBody(*request);
    const QString clientOrderId = newClientOrderId();
    // The id is fixed before the body is serialised, so every send of this body and every lookup
    // use the same id.
    order["client_order_id"] = clientOrderId.toStdString();
    const QByteArray body = bodyOf(order);
    // Held here: GCC 12 mishandles temporaries in an awaited call.
    std::function<QCoro::Task<>()> send = [this, body]() { return sendOrder(body); };
    std::function<QCoro::Task<bool>(QString)> lookup = [this](QString id) { return findOrder(std::move(id)); };
    co_await placeOrder(deps_.clock, clientOrderId, std::move(send), std::move(lookup));
}

QCoro::Task<> AlpacaBrokerConnector::sendOrder(QByteArray body) {
    const HttpResponse response = co_await restClient().post(QUrl(tradingUrl(QStringLiteral("v2/orders"))), body);
    // A 5xx reply means the order may still have been taken, so it is reported as an unknown
    // outcome; any other status besides 200 is a plain failure carrying the broker's message, e.g.
    // 503 gives OrderOutcomeUnknown and 422 gives ServerException.
    if (response.statusCode >= 500) throw OrderOutcomeUnknown(failedToCreateOrderMessage + brokerMessage(response));
    if (response.statusCode != 200) throw ServerException(failedToCreateOrderMessage + brokerMessage(response));
}

// True only on a 200 reply; any other status, errors included, counts as not found.
QCoro::Task<bool> AlpacaBrokerConnector::findOrder(QString clientOrderId) {
    const WebHelper::Params params{{QStringLiteral("client_order_id"), clientOrderId}};
    const HttpResponse response = co_await restClient().get(
        WebHelper::buildUri(settings().tradingUrl, QStringLiteral("v2/orders:by_client_order_id"), params));
    co_return response.statusCode == 200;
}

QCoro::Task<> AlpacaBrokerConnector::replaceOrderRequest(OrderPtr order, OrderRequestPtr request) {
    // The replacement is a new order with its own client_order_id, which the PATCH accepts.
    Json replacement = AlpacaOrders::replacementBody(*request);
    const QString clientOrderId = newClientOrderId();
    replacement["client_order_id"] = clientOrderId.toStdString();
    const QByteArray body = bodyOf(replacement);
    // The URL is built once and copied into the lambda, so each call of the sender PATCHes the
    // same order.
    const QUrl url(tradingUrl(QStringLiteral("v2/orders/") + order->orderId()));
    // Held here: GCC 12 mishandles temporaries in an awaited call.
    std::function<QCoro::Task<>()> send = [this, url, body]() { return sendReplacement(url, body); };
    std::function<QCoro::Task<bool>(QString)> lookup = [this](QString id) { return findOrder(std::move(id)); };
    co_await placeOrder(deps_.clock, clientOrderId, std::move(send), std::move(lookup));
}

QCoro::Task<> AlpacaBrokerConnector::sendReplacement(QUrl url, QByteArray body) {
    const HttpResponse response = co_await restClient().patch(url, body);
    // Same split as for new orders: 5xx is an unknown outcome and any other status besides 200 is
    // a refusal.
    if (response.statusCode >= 500) throw OrderOutcomeUnknown(failedToUpdateOrderMessage + brokerMessage(response));
    if (response.statusCode != 200) throw ServerException(failedToUpdateOrderMessage + brokerMessage(response));
}

QCoro::Task<> AlpacaBrokerConnector::cancelOrder(OrderPtr order) {
    const HttpResponse response =
        co_await restClient().del(QUrl(tradingUrl(QStringLiteral("v2/orders/") + order->orderId())));
    // Only 204 counts as cancelled, e.g. a 200 reply throws; the broker's message is not added
    // here.
    if (response.statusCode != 204) throw ServerException(failedToDeleteOrderMessage);
}

QCoro::Task<> AlpacaBrokerConnector::closePosition(PositionPtr position) {
    // The slash is removed, then the symbol is percent-encoded, e.g. "BTC/USD" becomes "BTCUSD";
    // fromEncoded keeps that encoding as it is.
    const QString symbol = QString(position->ticker.symbol).remove(QLatin1Char('/'));
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(symbol));
    const HttpResponse response = co_await restClient().del(
        QUrl::fromEncoded(tradingUrl(QStringLiteral("v2/positions/") + encoded).toUtf8()));
    // The broker answers the closing order with 200; any success status closes.
    if (response.statusCode < 200 || response.statusCode > 299) throw ServerException(failedToClosePositionMessage);
}

// The reported symbol and each known instrument are compared through comparableSymbol, and the
// first match wins; an unknown symbol gives an empty result, and callers skip that item.
std::optional<InstrumentPtr> AlpacaBrokerConnector::matchInstrument(const Json& item) const {
    Ticker reported;
    reported.symbol = JsonReply(item).text("symbol");
    const QString symbol = reported.comparableSymbol();
    return instruments_->firstWhereOrNull(
        [&](const InstrumentPtr& instrument) { return instrument->ticker().comparableSymbol() == symbol; });
}

QCoro::Task<std::vector<PositionPtr>> AlpacaBrokerConnector::fetchPositions() {
    const HttpResponse response =
        co_await restClient().get(QUrl(tradingUrl(QStringLiteral("v2/positions?status=all"))));
    if (response.statusCode != 200) throw ServerException(failedToListOrdersMessage);
    std::vector<PositionPtr> positions;
    for (const Json& item : JsonReply::parseList(response.body, QStringLiteral("Alpaca"))) {
        const auto instrument = matchInstrument(item);
        if (!instrument) continue;
        // Each position gets a fresh time-based UUID from the clock, not an id from the broker.
        positions.push_back(std::make_shared<Position>(
            AlpacaOrders::decodePosition(item, (*instrument)->ticker(), Uuid::v1(deps_.clock->nowMs()))));
    }
    co_return positions;
}

QCoro::Task<std::vector<OrderPtr>> AlpacaBrokerConnector::fetchBrokerOrders() {
    const HttpResponse response = co_await restClient().get(QUrl(tradingUrl(QStringLiteral("v2/orders?status=all"))));
    if (response.statusCode != 200) throw ServerException(failedToListOrdersMessage);
    std::vector<OrderPtr> orders;
    for (const Json& item : JsonReply::parseList(response.body, QStringLiteral("Alpaca"))) {
        const auto instrument = matchInstrument(item);
        if (!instrument) continue;
        orders.push_back(std::make_shared<const Order>(AlpacaOrders::decodeOrder(item, (*instrument)->ticker())));
    }
    co_return orders;
}

QCoro::Task<std::vector<OrderPtr>> AlpacaBrokerConnector::fetchOrdersHistoric() {
    // Without a workspace trading context or a portfolio, the broker's list is returned as it is;
    // otherwise it is upserted into the context, and the stored orders for this broker and
    // portfolio are returned instead of the fetched list.
    std::vector<OrderPtr> fetched = co_await fetchBrokerOrders();
    UserTradingContext* context = deps_.workspace ? deps_.workspace->tradingContext() : nullptr;
    if (!context || !portfolio_) co_return fetched;
    context->orders.upsert(getBrokerId(), *portfolio_, fetched);
    co_return std::vector<OrderPtr>(*context->findOrders(getBrokerId(), *portfolio_));
}

QCoro::Task<std::vector<Transaction>> AlpacaBrokerConnector::getTransactions() {
    std::vector<Transaction> transactions;
    std::optional<QString> token;
    std::set<QString> seenTokens;
    // At most activitiesPageLimit pages of 100 are read, newest first; reading stops early on an
    // empty page or on a page token already seen.
    for (int page = 0; page < activitiesPageLimit; ++page) {
        WebHelper::Params params{{QStringLiteral("category"), QStringLiteral("non_trade_activity")},
                                 {QStringLiteral("direction"), QStringLiteral("desc")},
                                 {QStringLiteral("page_size"), QStringLiteral("100")}};
        // The first page is asked without a token.
        if (token) params.append({QStringLiteral("page_token"), *token});
        const HttpResponse response = co_await restClient().get(
            WebHelper::buildUri(settings().tradingUrl, QStringLiteral("v2/account/activities"), params));
        if (response.statusCode != 200) throw ServerException(failedToListOrdersMessage);
        const Json activities = JsonReply::parseList(response.body, QStringLiteral("Alpaca"));
        // An empty page means there is nothing older, so no token is taken from it.
        if (activities.empty()) break;
        for (Transaction& transaction : AlpacaOrders::decodeActivities(activities))
            transactions.push_back(std::move(transaction));
        // The next page starts after the last activity of this one; a token seen before would
        // only bring the same pages again.
        token = JsonReply(activities.back()).text("id");
        if (!seenTokens.insert(*token).second) break;
    }
    co_return transactions;
}

}  // namespace zt
