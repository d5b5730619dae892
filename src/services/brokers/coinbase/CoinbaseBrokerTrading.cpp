// The trading calls of the Coinbase connector: orders, cancellation, order history and transfers.
#include "services/brokers/coinbase/CoinbaseBrokerConnector.h"

#include "core/http/HttpClient.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "core/system/Uuid.h"
#include "models/trading_context/UserTradingContext.h"
#include "core/json/JsonRead.h"
#include "services/brokers/coinbase/CoinbaseDecoder.h"
#include "services/brokers/common/OrderOutcome.h"

#include <set>

namespace zt {


namespace {

// The JSON content type sent with a placed order. The cancel below posts its body without any
// extra header.
const HttpHeaders jsonContent{{"Content-Type", "application/json"}};

// The first text of a reply's value: a text as it is, anything else as its JSON.
QString textOf(const Json& value) {
    // A string comes back without quotes, while the number 42 becomes "42" and an object becomes
    // its serialised JSON.
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

// The refusal a reply of a placed order carries, if any.
std::optional<QString> placementRefusal(const Json& reply, const QString& fallback) {
    // A non-empty errs array decides first, even in a reply that also says success true. Its first
    // entry is the refusal.
    if (reply.contains("errs") && reply.at("errs").is_array() && !reply.at("errs").empty())
        return textOf(reply.at("errs").front());
    // From here on, only a success flag that reads false is a refusal. A missing or true flag
    // means the order was placed.
    if (JsonReply(reply).flag("success") != false) return std::nullopt;
    // Refused: the exchange's message, else its error code, else the fixed text.
    const Json errorResponse = reply.contains("error_response") && reply.at("error_response").is_object()
                                   ? reply.at("error_response")
                                   : Json::object();
    // The keys are tried in this order and the first one present wins. An error_response holding
    // both error and preview_failure_reason yields the error.
    for (const char* key : {"message", "error", "preview_failure_reason"})
        if (JsonReply(errorResponse).has(key)) return textOf(errorResponse.at(key));
    // The top-level failure_reason is used only when error_response has none of the three keys.
    // With neither, the caller's fallback text is the refusal.
    if (JsonReply(reply).has("failure_reason")) return textOf(reply.at("failure_reason"));
    return fallback;
}

}  // namespace

// The client order id comes from the injected clock. It goes into both the body and the lookup, so
// the id that is sent is the one searched for later.
QCoro::Task<> CoinbaseBrokerConnector::executeOrderRequest(OrderRequestPtr request) {
    const QString clientOrderId = Uuid::v1(deps_.clock->nowMs());
    const std::optional<Json> body = CoinbaseDecoder::orderBody(*request, clientOrderId);
    // orderBody gives nothing for a request it cannot express, such as a stop-limit order that is
    // not good until cancelled. Then no request is sent at all.
    if (!body) throw ServerException(failedToCreateOrderMessage);
    const QByteArray payload = QByteArray::fromStdString(body->dump());
    const QString productId = request->instrument()->ticker().symbol;
    // Held here: GCC 12 mishandles temporaries in an awaited call.
    std::function<QCoro::Task<>()> send = [this, payload]() { return sendOrder(payload); };
    std::function<QCoro::Task<bool>(QString)> lookup = [this, productId](QString id) {
        return findOrder(productId, std::move(id));
    };
    co_await placeOrder(deps_.clock, clientOrderId, std::move(send), std::move(lookup));
}

// Only a 200 reply can succeed, and even then its body is checked for a refusal. Any other status
// throws, carrying the reply's error_details when it can be read and the fixed message otherwise.
QCoro::Task<> CoinbaseBrokerConnector::sendOrder(QByteArray payload) {
    const HttpResponse response =
        co_await restClient().post(restUrl(QStringLiteral("/api/v3/brokerage/orders")), payload, jsonContent);
    if (response.statusCode == 200) {
        if (const auto refusal = placementRefusal(replyObject(response.body), failedToCreateOrderMessage))
            throw ServerException(*refusal);
        co_return;
    }
    std::optional<QString> details;
    try {
        const Json reply = replyObject(response.body);
        if (JsonReply(reply).has("error_details")) details = textOf(reply.at("error_details"));
    } catch (const std::exception&) {
        // Not the exchange's JSON (a gateway page): the fixed text tells it.
    }
    // A 5xx status means the order may or may not exist, so it throws OrderOutcomeUnknown. A 400
    // is a plain refusal. A 503 gateway page without JSON ends here with the fixed message.
    if (response.statusCode >= 500) throw OrderOutcomeUnknown(details.value_or(failedToCreateOrderMessage));
    throw ServerException(details.value_or(failedToCreateOrderMessage));
}

// Reads only the first page of the product's history. Gives true once an order object carries the
// same client_order_id, and false when none does or the orders array is missing.
QCoro::Task<bool> CoinbaseBrokerConnector::findOrder(QString productId, QString clientOrderId) {
    // The list is newest first, so a just-placed order is on its first page.
    const QString path = QStringLiteral("/api/v3/brokerage/orders/historical/batch?product_ids=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(productId));
    const Json reply = co_await getObject(restUrl(path), failedToListOrdersMessage);
    const Json orders = reply.contains("orders") && reply.at("orders").is_array() ? reply.at("orders") : Json::array();
    for (const Json& order : orders)
        if (order.is_object() && JsonReply(order).optionalText("client_order_id") == clientOrderId) co_return true;
    co_return false;
}

// Cancels one order through the batch endpoint. A 5xx status leaves the outcome open and other
// non-200 statuses are refusals. On 200, the first result whose success reads false throws its
// failure_reason, while a missing results array or a missing flag counts as cancelled.
QCoro::Task<> CoinbaseBrokerConnector::cancelOrder(OrderPtr order) {
    const Json body{{"order_ids", Json::array({order->orderId().toStdString()})}};
    const HttpResponse response = co_await restClient().post(
        restUrl(QStringLiteral("/api/v3/brokerage/orders/batch_cancel")), QByteArray::fromStdString(body.dump()));
    if (response.statusCode >= 500) throw OrderOutcomeUnknown(failedToCancelOrderMessage);
    if (response.statusCode != 200) throw ServerException(failedToCancelOrderMessage);
    const Json reply = replyObject(response.body);
    if (!reply.contains("results") || !reply.at("results").is_array()) co_return;
    for (const Json& result : reply.at("results")) {
        if (JsonReply(result).flag("success") != false) continue;
        throw ServerException(JsonReply(result).has("failure_reason") ? textOf(result.at("failure_reason"))
                                                               : failedToCancelOrderMessage);
    }
}

QCoro::Task<> CoinbaseBrokerConnector::replaceOrderRequest(OrderPtr order, OrderRequestPtr request) {
    // Cancel, then a new order, whose lost answer is looked up by its client order id. When the
    // cancel's own answer is lost the old order may still work: no second order is sent.
    std::exception_ptr failure;
    try {
        co_await cancelOrder(std::move(order));
    } catch (...) {
        failure = std::current_exception();
    }
    // With an unknown cancel outcome the new request is dropped. Any other cancel error is
    // rethrown unchanged, and only a cancel that returned normally leads to the new order.
    if (failure && isOutcomeUnknown(failure)) {
        LogService::error(QStringLiteral("No clear answer to the cancel of a replaced order; nothing sent"));
        throw OrderStatusUnknownError();
    }
    if (failure) std::rethrow_exception(failure);
    co_await executeOrderRequest(std::move(request));
}

// The fee cache is emptied before the fetch, so if listing throws, no earlier fees remain. New
// fees gather in a local vector and replace the cache only after every order is decoded.
QCoro::Task<std::vector<OrderPtr>> CoinbaseBrokerConnector::fetchOrdersHistoric() {
    feeTransactions_.clear();
    const std::vector<Json> items = co_await getCursorPages(QStringLiteral("/api/v3/brokerage/orders/historical/batch"),
                                                            "orders", failedToListOrdersMessage);
    std::vector<OrderPtr> fetched;
    std::vector<Transaction> fees;
    for (const Json& item : items) {
        try {
            const QString productId = JsonReply(item).text("product_id");
            const auto instrument = instruments_->firstWhereOrNull(
                [&](const InstrumentPtr& i) { return i->ticker().symbol == productId; });
            // Orders of products missing from the instrument list are dropped without a log line.
            if (!instrument) continue;
            fetched.push_back(std::make_shared<const Order>(CoinbaseDecoder::decodeOrder(**instrument, item, fees)));
        } catch (const std::exception& error) {
            // A record that fails to decode is logged with its order_id and skipped, and the other
            // records still come through.
            LogService::error(error, QStringLiteral("Coinbase order skipped: ") + CoinbaseDecoder::recordId(item, "order_id"));
        }
    }
    feeTransactions_ = std::move(fees);
    UserTradingContext* context = deps_.workspace ? deps_.workspace->tradingContext() : nullptr;
    // Without a trading context or portfolio, the decoded orders are returned as they are. With
    // both, they are merged into the context, and the context's whole list for this broker and
    // portfolio is returned instead.
    if (!context || !portfolio_) co_return fetched;
    context->orders.upsert(getBrokerId(), *portfolio_, fetched);
    co_return std::vector<OrderPtr>(*context->findOrders(getBrokerId(), *portfolio_));
}

// Appends one account's completed deposits or withdrawals, with their fees, to
// transferTransactions_, which this method never clears. CB-VERSION carries the clock's current
// date as yyyy-MM-dd.
QCoro::Task<> CoinbaseBrokerConnector::fetchTransfers(QString accountId, bool deposits) {
    const HttpHeaders headers{{"Content-Type", "application/json"},
                              {"CB-VERSION", deps_.clock->now().date().toString(QStringLiteral("yyyy-MM-dd")).toUtf8()}};
    QString address = QStringLiteral("/v2/accounts/") + QString::fromLatin1(QUrl::toPercentEncoding(accountId)) +
                      (deposits ? QStringLiteral("/deposits") : QStringLiteral("/withdrawals"));
    std::set<QString> seen;
    // Paging stops after maxPages pages, when a reply has no next_uri (the address becomes empty),
    // or when a next address repeats.
    for (int page = 0; page < maxPages && !address.isEmpty(); ++page) {
        // Each page's address is checked before the token is sent with it.
        const Json reply = co_await getObject(restUrl(address), failedToListTransactionsMessage, headers);
        const Json data = reply.contains("data") && reply.at("data").is_array() ? reply.at("data") : Json::array();
        for (const Json& item : data) {
            try {
                for (Transaction& transaction : CoinbaseDecoder::decodeTransfer(item, deposits))
                    transferTransactions_.push_back(std::move(transaction));
            } catch (const std::exception& error) {
                LogService::error(error, QStringLiteral("Coinbase transfer skipped: ") + CoinbaseDecoder::recordId(item, "id"));
            }
        }
        const Json pagination = reply.contains("pagination") && reply.at("pagination").is_object()
                                    ? reply.at("pagination")
                                    : Json::object();
        address = JsonReply(pagination).optionalText("next_uri").value_or(QString());
        // An address seen before would only bring the same pages again.
        if (!seen.insert(address).second) break;
    }
}

// Rebuilds the transfer cache. It fetches deposits for every balance's uuid first, then
// withdrawals, one request at a time. The result is the fees kept by the last fetchOrdersHistoric
// call followed by these transfers, and without a portfolio it is only those fees.
QCoro::Task<std::vector<Transaction>> CoinbaseBrokerConnector::getTransactions() {
    transferTransactions_.clear();
    if (portfolio_) {
        const std::vector<Balance> balances = portfolio_->balances;
        for (bool deposits : {true, false})
            for (const Balance& balance : balances) co_await fetchTransfers(balance.uuid, deposits);
    }
    std::vector<Transaction> all = feeTransactions_;
    all.insert(all.end(), transferTransactions_.begin(), transferTransactions_.end());
    co_return all;
}

}  // namespace zt
