#include "models/trading_context/UserTradingContext.h"

#include "core/json/JsonRead.h"

namespace zt {

namespace {

QString orderIds(const Order& order) {
    QString key = order.data().orderId;
    if (!order.isParent()) return key;
    key += QStringLiteral("|sl:") + (order.stopLoss() ? orderIds(*order.stopLoss()) : QString());
    key += QStringLiteral("|tp:") + (order.takeProfit() ? orderIds(*order.takeProfit()) : QString());
    return key;
}

}  // namespace

UserTradingContext::UserTradingContext()
    : orders(&UserTradingContext::orderKey, &Order::listFromJson, [](const OrderPtr& o) { return o->toJson(); }),
      transactions(&UserTradingContext::transactionKey, &Transaction::listFromJson,
                   [](const Transaction& t) { return t.toJson(); }) {}

// An exchange may number its orders per symbol, so the ticker's symbol is part of the identity.
QString UserTradingContext::orderKey(const OrderPtr& order) {
    return order ? order->data().ticker.symbol + QLatin1Char('|') + orderIds(*order) : QString();
}

// A record with the exchange's own id is one record whatever changed in it (a deposit's status).
QString UserTradingContext::transactionKey(const Transaction& t) {
    const QString type = QString::fromStdString(enumInfoOf<TransactionType>().text(t.type));
    if (t.sourceId) return type + QStringLiteral("_source_") + *t.sourceId;
    const qint64 ms = t.datetime.toMSecsSinceEpoch();
    const Json rest = Json::array({t.symbol.toStdString(), t.amount.toString(), t.amountCurrency.toStdString(),
                                   t.notes.toStdString(), t.quantity.toString()});
    return type + QLatin1Char('_') + QString::number(ms) + QLatin1Char('_') + QString::fromStdString(rest.dump());
}

Json UserTradingContext::toJson(const QString& version) const {
    Json j = Json::object();
    j["version"] = version.toStdString();
    j["orders"] = orders.toJson();
    j["transactions"] = transactions.toJson();
    return j;
}

UserTradingContext UserTradingContext::fromJson(const Json& map) {
    if (!map.is_object()) json_detail::fail("user_trading_context", "Map", map);
    JsonRead::requireText(map, "version");
    UserTradingContext context;
    // An absent cache reads as empty, like one that is not an object (logged).
    static const Json absent;
    const auto orders = map.find("orders");
    context.orders.readJson(orders != map.end() ? *orders : absent, "orders");
    const auto transactions = map.find("transactions");
    context.transactions.readJson(transactions != map.end() ? *transactions : absent, "transactions");
    return context;
}

}  // namespace zt
