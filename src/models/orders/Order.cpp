/*
 * Reads, prints, serialises and compares broker orders. A parent order, one with a stop-loss or
 * take-profit child, answers most readers from its children. The take-profit child supplies the
 * original quantities, order type, limit price and creation time. The stop-loss child supplies the
 * filled figures, status, time in force, side, stop price and update time. Each reader falls back
 * to a default when its child is absent, and the ids answer "-1". The display helpers build on
 * these readers, while toJson, operator== and displayOrderType use only the stored data, so a
 * parent's JSON keeps its own values with its children nested.
 */
#include "models/orders/Order.h"

#include "core/json/JsonRead.h"

namespace zt {

namespace {
// The child that answers a reader of a parent, or none.
const Order* first(const OrderPtr& a, const OrderPtr& b) { return a ? a.get() : b.get(); }

// Decimals travel in JSON as their string text.
Json decimal(const BigFloat& v) { return v.toString(); }
// An absent price is written as JSON null.
Json optionalDecimal(const std::optional<BigFloat>& v) { return v ? Json(v->toString()) : Json(nullptr); }

QString text(const BigFloat& v) { return QString::fromStdString(v.toString()); }
QString text(const std::optional<BigFloat>& v) { return v ? text(*v) : QStringLiteral("null"); }
// Prints the ISO text with its first 'T' between date and time turned into a space; text without a
// 'T' is kept as is.
QString text(const QDateTime& v) {
    QString iso = QString::fromStdString(JsonRead::isoText(v));
    const qsizetype t = iso.indexOf(QLatin1Char('T'));
    if (t >= 0) iso[t] = QLatin1Char(' ');
    return iso;
}
// Prints a child recursively through its own toString.
QString text(const OrderPtr& v) { return v ? v->toString() : QStringLiteral("null"); }
template <typename E>
QString text(E v) { return QString::fromStdString(enumInfoOf<E>().text(v)); }

// Two values are the same only when both are absent, or both are present, equal and alike in being
// infinite or not.
bool sameOptional(const std::optional<BigFloat>& a, const std::optional<BigFloat>& b) {
    return a.has_value() == b.has_value() && (!a || (*a == *b && a->isInfinity() == b->isInfinity()));
}
// Children compare by value, recursing through their own children.
bool sameChild(const OrderPtr& a, const OrderPtr& b) { return (!a && !b) || (a && b && *a == *b); }
// Tickers compare through their JSON form.
bool sameTicker(const Ticker& a, const Ticker& b) { return a.toJson() == b.toJson(); }
}  // namespace

const Ticker& Order::ticker() const {
    if (!isParent()) return d_.ticker;
    // isParent guarantees at least one child, so first never returns null here; the take-profit
    // child is preferred.
    return first(d_.takeProfit, d_.stopLoss)->ticker();
}

// A parent has no id of its own to show and answers "-1".
QString Order::orderId() const { return isParent() ? QStringLiteral("-1") : d_.orderId; }
QString Order::clientOrderId() const { return isParent() ? QStringLiteral("-1") : d_.clientOrderId; }

BigFloat Order::origBaseQty() const {
    if (!isParent()) return d_.origBaseQty;
    // A parent with only a stop-loss child reports 0.
    return d_.takeProfit ? d_.takeProfit->origBaseQty() : BigFloat::zero();
}
BigFloat Order::origQuoteQty() const {
    if (!isParent()) return d_.origQuoteQty;
    return d_.takeProfit ? d_.takeProfit->origQuoteQty() : BigFloat::zero();
}
BigFloat Order::filledBaseQty() const {
    if (!isParent()) return d_.filledBaseQty;
    return d_.stopLoss ? d_.stopLoss->filledBaseQty() : BigFloat::zero();
}
BigFloat Order::filledQuoteQty() const {
    if (!isParent()) return d_.filledQuoteQty;
    return d_.stopLoss ? d_.stopLoss->filledQuoteQty() : BigFloat::zero();
}
BigFloat Order::filledAvgPrice() const {
    if (!isParent()) return d_.filledAvgPrice;
    return d_.stopLoss ? d_.stopLoss->filledAvgPrice() : BigFloat::zero();
}
OrderStatus Order::status() const {
    if (!isParent()) return d_.status;
    return d_.stopLoss ? d_.stopLoss->status() : OrderStatus::undefined;
}
OrderTimeInForce Order::timeInForce() const {
    if (!isParent()) return d_.timeInForce;
    return d_.stopLoss ? d_.stopLoss->timeInForce() : OrderTimeInForce::GTC;
}
OrderType Order::orderType() const {
    if (!isParent()) return d_.orderType;
    return d_.takeProfit ? d_.takeProfit->orderType() : OrderType::market;
}
OrderSide Order::side() const {
    if (!isParent()) return d_.side;
    return d_.stopLoss ? d_.stopLoss->side() : OrderSide::buy;
}
std::optional<BigFloat> Order::stopPrice() const {
    if (!isParent()) return d_.stopPrice;
    return d_.stopLoss ? d_.stopLoss->stopPrice() : std::nullopt;
}
std::optional<BigFloat> Order::limitPrice() const {
    if (!isParent()) return d_.limitPrice;
    return d_.takeProfit ? d_.takeProfit->limitPrice() : std::nullopt;
}
QDateTime Order::createdTime() const {
    if (!isParent()) return d_.createdTime;
    // Without a take-profit child, the parent reports the current UTC time, so the value differs
    // from call to call.
    return d_.takeProfit ? d_.takeProfit->createdTime() : QDateTime::currentDateTimeUtc();
}
QDateTime Order::updatedTime() const {
    if (!isParent()) return d_.updatedTime;
    return d_.stopLoss ? d_.stopLoss->updatedTime() : QDateTime::currentDateTimeUtc();
}

bool Order::isWorking() const {
    // Goes through status(), so a parent counts as working when its stop-loss child does.
    const OrderStatus s = status();
    return s == OrderStatus::working || s == OrderStatus::partially_filled || s == OrderStatus::done_for_day;
}

// For a parent this follows the take-profit child's quote quantity.
bool Order::isNotional() const { return !(origQuoteQty() == BigFloat::zero()); }

BigFloat Order::displayPrice() const {
    // An order that is no longer working shows the price it filled at.
    if (!isWorking()) return filledAvgPrice();
    switch (orderType()) {
    case OrderType::limit: return limitPrice().value_or(BigFloat::nan());
    case OrderType::stop:
    case OrderType::stop_limit: return stopPrice().value_or(BigFloat::nan());
    case OrderType::market: return BigFloat::nan();
    // Any other order type shows 0.
    default: return BigFloat::zero();
    }
}

BigFloat Order::displayQuantity() const {
    const bool working = isWorking();
    // Base quantities are shown as given: the original amount while working, the filled amount
    // afterwards.
    if (!isNotional()) return working ? origBaseQty() : filledBaseQty();
    const BigFloat price = displayPrice();
    // A zero price shows 0 instead of dividing.
    if (price == BigFloat::zero()) return BigFloat::zero();
    // An amount of 500 in the quote asset at a price of 25 shows 20.
    return (working ? origQuoteQty() : filledQuoteQty()) / price;
}

QString Order::displayOrderType() const {
    // Reads the stored type rather than orderType(), so a parent shows its own type, not its
    // take-profit child's.
    switch (d_.orderType) {
    case OrderType::market: return QStringLiteral("Market");
    case OrderType::limit: return QStringLiteral("Limit");
    case OrderType::stop: return QStringLiteral("Stop");
    case OrderType::stop_limit: return QStringLiteral("Stop limit");
    case OrderType::trailing_stop: return QStringLiteral("Trailing stop");
    case OrderType::take_profit: return QStringLiteral("Take profit");
    case OrderType::take_profit_limit: return QStringLiteral("Take profit & limit");
    case OrderType::stop_loss: return QStringLiteral("Stop loss");
    case OrderType::stop_loss_limit: return QStringLiteral("Stop loss & limit");
    }
    return QString();
}

QString Order::toString() const {
    // Uses the readers, so a parent prints its children's values first and then prints each child
    // in full.
    QString s = QStringLiteral("Order{ticker: ") + ticker().toString();
    auto add = [&](const char* name, const QString& value) {
        s += QStringLiteral(", ") + QLatin1String(name) + QStringLiteral(": ") + value;
    };
    add("status", text(status()));
    add("origBaseQty", text(origBaseQty()));
    add("origQuoteQty", text(origQuoteQty()));
    add("filledBaseQty", text(filledBaseQty()));
    add("filledQuoteQty", text(filledQuoteQty()));
    add("filledAvgPrice", text(filledAvgPrice()));
    add("timeInForce", text(timeInForce()));
    add("orderType", text(orderType()));
    add("orderClass", text(orderClass()));
    add("side", text(side()));
    add("stopPrice", text(stopPrice()));
    add("limitPrice", text(limitPrice()));
    add("createdTime", text(createdTime()));
    add("updatedTime", text(updatedTime()));
    add("stopLoss", text(d_.stopLoss));
    add("takeProfit", text(d_.takeProfit));
    return s + QLatin1Char('}');
}

Order Order::fromJson(const Json& map) {
    // Anything other than a JSON object fails at once.
    if (!map.is_object()) json_detail::fail("order", "Map", map);
    const JSonSupport json(map);
    OrderData d;
    d.ticker = Ticker::fromNested(json, "ticker");
    d.orderId = JsonRead::requireText(map, "orderId");
    d.clientOrderId = JsonRead::requireText(map, "clientOrderId");
    d.origBaseQty = JsonRead::requireDecimal(map, "origBaseQty");
    d.origQuoteQty = JsonRead::requireDecimal(map, "origQuoteQty");
    d.filledBaseQty = JsonRead::requireDecimal(map, "filledBaseQty");
    d.filledQuoteQty = JsonRead::requireDecimal(map, "filledQuoteQty");
    d.filledAvgPrice = JsonRead::requireDecimal(map, "filledAvgPrice");
    // Enums are read with the defaults given here.
    d.status = json.fromEnum("status", OrderStatus::undefined);
    d.timeInForce = json.fromEnum("timeInForce", OrderTimeInForce::GTC);
    d.orderType = json.fromEnum("orderType", OrderType::market);
    d.orderClass = json.fromEnum("orderClass", OrderClass::simple);
    d.side = json.fromEnum("side", OrderSide::buy);
    d.stopPrice = json.from<BigFloat>("stopPrice");
    d.limitPrice = json.from<BigFloat>("limitPrice");
    d.createdTime = JsonRead::requireDateTime(map, "createdTime");
    d.updatedTime = JsonRead::requireDateTime(map, "updatedTime");
    auto child = [&](const char* key) -> OrderPtr {
        auto it = map.find(key);
        // A missing or null key means no child. Any other value is read as a full order, so a
        // child's read failure propagates to the parent.
        if (it == map.end() || it->is_null()) return nullptr;
        return fromJsonPtr(*it);
    };
    d.stopLoss = child("stopLoss");
    d.takeProfit = child("takeProfit");
    return Order(std::move(d));
}

std::vector<OrderPtr> Order::listFromJson(const Json& list) {
    return JsonRead::readList<OrderPtr>(list, [](const Json& e) { return fromJsonPtr(e); });
}

// Writes the stored values rather than the readers, so a parent keeps its own fields alongside its
// nested children.
Json Order::toJson() const {
    Json j = Json::object();
    j["ticker"] = d_.ticker.toJson();
    j["orderId"] = d_.orderId.toStdString();
    j["clientOrderId"] = d_.clientOrderId.toStdString();
    j["origBaseQty"] = decimal(d_.origBaseQty);
    j["origQuoteQty"] = decimal(d_.origQuoteQty);
    j["filledBaseQty"] = decimal(d_.filledBaseQty);
    j["filledQuoteQty"] = decimal(d_.filledQuoteQty);
    j["filledAvgPrice"] = decimal(d_.filledAvgPrice);
    j["status"] = enumName(d_.status);
    j["timeInForce"] = enumName(d_.timeInForce);
    j["orderType"] = enumName(d_.orderType);
    j["orderClass"] = enumName(d_.orderClass);
    j["side"] = enumName(d_.side);
    j["stopPrice"] = optionalDecimal(d_.stopPrice);
    j["limitPrice"] = optionalDecimal(d_.limitPrice);
    j["createdTime"] = JsonRead::isoText(d_.createdTime);
    j["updatedTime"] = JsonRead::isoText(d_.updatedTime);
    j["stopLoss"] = d_.stopLoss ? d_.stopLoss->toJson() : Json(nullptr);
    j["takeProfit"] = d_.takeProfit ? d_.takeProfit->toJson() : Json(nullptr);
    return j;
}

bool Order::operator==(const Order& o) const {
    const OrderData& a = d_;
    const OrderData& b = o.d_;
    // Compares stored data, not the readers, so two parents with equal children but different own
    // fields are unequal.
    return sameTicker(a.ticker, b.ticker) && a.orderId == b.orderId && a.clientOrderId == b.clientOrderId &&
           a.origBaseQty == b.origBaseQty && a.origQuoteQty == b.origQuoteQty &&
           a.filledBaseQty == b.filledBaseQty && a.filledQuoteQty == b.filledQuoteQty &&
           a.filledAvgPrice == b.filledAvgPrice && a.status == b.status && a.timeInForce == b.timeInForce &&
           a.orderType == b.orderType && a.orderClass == b.orderClass && a.side == b.side &&
           sameOptional(a.stopPrice, b.stopPrice) && sameOptional(a.limitPrice, b.limitPrice) &&
           a.createdTime == b.createdTime && a.updatedTime == b.updatedTime && sameChild(a.stopLoss, b.stopLoss) &&
           sameChild(a.takeProfit, b.takeProfit);
}

}  // namespace zt
