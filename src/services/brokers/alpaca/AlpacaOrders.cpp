/*
 * Turns order requests into Alpaca order and replacement bodies, and turns Alpaca's order,
 * position and account-activity JSON into the app's models. Quantities are checked against the
 * instrument's fractionable feature before a body is built, and writeKind adds the price fields of
 * each order kind. The decoders use defaults for absent fields, zero or market for example, and
 * return nothing for activities that are not kept.
 */
#include "services/brokers/alpaca/AlpacaOrders.h"

#include "core/formatters/DateTimeHelper.h"
#include "core/json/JSonSupport.h"
#include "core/math/NumberText.h"
#include "core/result/ServerException.h"
#include "core/json/JsonRead.h"
#include "core/json/JsonWrite.h"

namespace zt::AlpacaOrders {

const QString notFractionableMessage =
    QStringLiteral("This asset is not fractionable, you must used a fixed quantity of shares");

namespace {

using JsonWrite::rawNumber;

// The value is whole when its digit count is at most exponent + 1, e.g. digits 12 with exponent 3
// (1200) passes, while digits 15 with exponent 0 (1.5) fails; a negative exponent always fails.
bool isWhole(const BigFloat& value) {
    const Big& big = value.value();
    if (big.isZero()) return true;
    return big.exponent() >= 0 && static_cast<std::int64_t>(big.digits().size()) <= big.exponent() + 1;
}

// False when the request has no instrument; otherwise the instrument's features decide for this
// type, class and side.
bool isFractionable(const OrderRequest& request) {
    const InstrumentFeaturesContext context{request.type(), request.orderClass(), request.side()};
    return request.instrument() &&
           request.instrument()->features().allows(InstrumentFeaturesAction::supportFractionable, context);
}

// "qty" for a base quantity: a fraction only where the instrument allows it, never rounded.
void writeBaseQuantity(Json& body, const OrderRequest& request) {
    const BigFloat& quantity = *request.baseQuantity();
    // E.g. 2.5 shares of an instrument that is not fractionable throws, while 3 shares passes.
    if (!isFractionable(request) && !isWhole(quantity)) throw ServerException(notFractionableMessage);
    body["qty"] = rawNumber(quantity);
}

// Kinds are tested in this order and the first match wins. A replacement omits "type", and a
// trailing-stop replacement writes "trail" whether the trail is a percent or a price; a market
// request adds nothing to a replacement.
void writeKind(Json& body, const OrderRequest& request, bool replacement) {
    if (auto* limit = dynamic_cast<const OrderRequestLimit*>(&request)) {
        if (!replacement) body["type"] = "limit";
        body["limit_price"] = rawNumber(limit->limitPrice());
    } else if (auto* stopLimit = dynamic_cast<const OrderRequestStopLimit*>(&request)) {
        if (!replacement) body["type"] = "stop_limit";
        body["stop_price"] = rawNumber(stopLimit->stopPrice());
        body["limit_price"] = rawNumber(stopLimit->limitPrice());
    } else if (auto* stop = dynamic_cast<const OrderRequestStop*>(&request)) {
        if (!replacement) body["type"] = "stop";
        body["stop_price"] = rawNumber(stop->stopPrice());
    } else if (auto* trailing = dynamic_cast<const OrderRequestTrailingStop*>(&request)) {
        if (replacement) {
            body["trail"] = rawNumber(trailing->trailingAmount());
        } else {
            body["type"] = "trailing_stop";
            const bool percent = trailing->trailingStopType() == OrderTrailingStopType::Percent;
            body[percent ? "trail_percent" : "trail_price"] = rawNumber(trailing->trailingAmount());
        }
    } else if (!replacement) {
        body["type"] = "market";
    }
}

// "date": a date and time, or a date alone (midnight, local time).
QDateTime activityDate(const Json& item) {
    const QString text = JsonReply(item).text("date");
    QDateTime date = DateTimeHelper::parseIso(text);
    // A date without a time falls back to midnight of that day.
    if (!date.isValid()) date = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    if (!date.isValid()) throw JsonFieldError("Invalid date: " + text.toStdString() + " (key \"date\")");
    return date;
}

// The amount comes from "net_amount" and is always taken as USD.
Transaction fromNetAmount(TransactionType type, const Json& item) {
    const JsonReply read(item);
    Transaction transaction;
    transaction.type = type;
    transaction.amount = read.decimal("net_amount");
    transaction.amountCurrency = QStringLiteral("USD");
    transaction.datetime = activityDate(item);
    transaction.notes = read.text("description");
    return transaction;
}

// A number read as a double and written back as its shortest decimal text.
BigFloat shortestDecimal(const Json& item, const char* key) {
    // Passing through a double and then its shortest text drops any digits the double cannot hold.
    return BigFloat::parse(NumberText::shortest(JsonReply(item).decimal(key).toDouble()));
}

// Activities without a description, or whose status is not "executed", are skipped. Fees use qty
// times price when both exist, else net_amount; CSD and JNLC are deposits, CSW withdrawals and DIV
// dividends; every other type gives nothing.
std::optional<Transaction> decodeActivity(const Json& item) {
    const JsonReply read(item);
    if (!read.has("description")) return std::nullopt;
    if (read.optionalText("status") != QLatin1String("executed")) return std::nullopt;
    const QString type = read.optionalText("activity_type").value_or(QString());
    if (type == QLatin1String("FEE") || type == QLatin1String("CFEE")) {
        if (item.contains("qty") && item.contains("price")) {
            Transaction fee;
            fee.amount = shortestDecimal(item, "qty") * shortestDecimal(item, "price");
            fee.amountCurrency = QStringLiteral("USD");
            fee.datetime = activityDate(item);
            fee.notes = read.text("description");
            return fee;
        }
        if (item.contains("net_amount")) return fromNetAmount(TransactionType::feeOrCommission, item);
        return std::nullopt;
    }
    if (type == QLatin1String("CSD") || type == QLatin1String("JNLC"))
        return fromNetAmount(TransactionType::deposit, item);
    if (type == QLatin1String("CSW")) return fromNetAmount(TransactionType::withdrawal, item);
    if (type == QLatin1String("DIV")) {
        Transaction dividend = fromNetAmount(TransactionType::dividend, item);
        // A dividend carries its symbol and share count in place of the description.
        dividend.notes.clear();
        dividend.symbol = read.optionalText("symbol").value_or(QString());
        // Alpaca writes the dividend's share count as "qty"; older replies said "quantity".
        dividend.quantity =
            read.has("qty") ? read.decimal("qty") : read.optionalDecimal("quantity").value_or(BigFloat::zero());
        return dividend;
    }
    return std::nullopt;
}

QDateTime isoTime(const Json& item, const char* key) {
    const JsonReply read(item);
    // A missing key gives an invalid QDateTime rather than an error.
    return read.has(key) ? DateTimeHelper::parseIso(read.text(key)) : QDateTime();
}

}  // namespace

// No value, or a value not listed below, gives nothing, so the caller leaves "time_in_force" out
// or keeps its default.
std::optional<QString> timeInForceText(const std::optional<OrderTimeInForce>& timeInForce) {
    if (!timeInForce) return std::nullopt;
    switch (*timeInForce) {
        case OrderTimeInForce::GTC: return QStringLiteral("gtc");
        case OrderTimeInForce::IOC: return QStringLiteral("ioc");
        case OrderTimeInForce::FOK: return QStringLiteral("fok");
        case OrderTimeInForce::OPG: return QStringLiteral("opg");
        case OrderTimeInForce::CLS: return QStringLiteral("cls");
        case OrderTimeInForce::DAY: return QStringLiteral("day");
        default: return std::nullopt;
    }
}

// "market" and "gtc" are defaults that the time in force and writeKind may overwrite. A base
// quantity takes precedence over a quote quantity, and "notional" requires a fractionable
// instrument. With a take profit and a stop loss the class is "bracket"; with only one of them it
// is "oto".
Json newOrderBody(const OrderRequest& request) {
    Json body = Json::object();
    body["side"] = request.side() == OrderSide::buy ? "buy" : "sell";
    body["type"] = "market";
    body["time_in_force"] = "gtc";
    body["symbol"] = request.instrument()->ticker().symbol.toStdString();
    if (auto tif = timeInForceText(request.timeInForce())) body["time_in_force"] = tif->toStdString();
    writeKind(body, request, false);
    if (request.baseQuantity()) {
        writeBaseQuantity(body, request);
    } else if (request.quoteQuantity()) {
        if (!isFractionable(request)) throw ServerException(notFractionableMessage);
        body["notional"] = rawNumber(*request.quoteQuantity());
    }
    const auto& takeProfit = request.takeProfitPrice();
    const auto& stopLoss = request.stopLossPrice();
    if (takeProfit || stopLoss) {
        body["order_class"] = takeProfit && stopLoss ? "bracket" : "oto";
        if (takeProfit) body["take_profit"] = Json{{"limit_price", rawNumber(*takeProfit)}};
        if (stopLoss) {
            Json leg{{"stop_price", rawNumber(*stopLoss)}};
            // The stop-loss leg gets a limit price only for a stop-limit stop loss that has one.
            if (request.stopLossType() == StopLossOrderType::stop_limit && request.stopLossLimitPrice())
                leg["limit_price"] = rawNumber(*request.stopLossLimitPrice());
            body["stop_loss"] = std::move(leg);
        }
    }
    return body;
}

// Holds no side, symbol or type; the quantity is written only as a base quantity, so a quote
// quantity is never sent in a replacement.
Json replacementBody(const OrderRequest& request) {
    Json body = Json::object();
    if (auto tif = timeInForceText(request.timeInForce())) body["time_in_force"] = tif->toStdString();
    if (request.baseQuantity()) writeBaseQuantity(body, request);
    writeKind(body, request, true);
    return body;
}

// Any status not listed here decodes as undefined.
OrderStatus decodeStatus(const QString& status) {
    static const QStringList working{"new", "pending_new", "accepted", "accepted_for_bidding",
                                     "stopped", "suspended", "calculated", "held"};
    if (working.contains(status)) return OrderStatus::working;
    if (status == QLatin1String("partially_filled")) return OrderStatus::partially_filled;
    if (status == QLatin1String("filled")) return OrderStatus::filled;
    if (status == QLatin1String("canceled")) return OrderStatus::canceled;
    if (status == QLatin1String("expired")) return OrderStatus::expired;
    if (status == QLatin1String("replaced")) return OrderStatus::replaced;
    if (status == QLatin1String("pending_cancel")) return OrderStatus::pending_cancel;
    if (status == QLatin1String("pending_replace")) return OrderStatus::pending_replace;
    if (status == QLatin1String("rejected")) return OrderStatus::rejected;
    if (status == QLatin1String("done_for_day")) return OrderStatus::done_for_day;
    return OrderStatus::undefined;
}

Order decodeOrder(const Json& item, const Ticker& ticker) {
    const JsonReply read(item);
    OrderData data;
    data.ticker = ticker;
    data.orderId = read.text("id");
    data.clientOrderId = read.optionalText("client_order_id").value_or(QString());
    data.origBaseQty = read.optionalDecimal("qty").value_or(BigFloat::zero());
    data.origQuoteQty = read.optionalDecimal("notional").value_or(BigFloat::zero());
    // When "notional" is present, "filled_qty" is stored as the filled quote quantity, otherwise
    // as the filled base quantity.
    const bool notional = read.has("notional");
    (notional ? data.filledQuoteQty : data.filledBaseQty) =
        read.optionalDecimal("filled_qty").value_or(BigFloat::zero());
    data.filledAvgPrice = read.optionalDecimal("filled_avg_price").value_or(BigFloat::zero());
    data.status = decodeStatus(read.text("status"));
    const QString tif = read.optionalText("time_in_force").value_or(QString());
    // Only "ioc" and "fok" are recognised; every other value, "day" included, becomes GTC.
    data.timeInForce = tif == QLatin1String("ioc")   ? OrderTimeInForce::IOC
                       : tif == QLatin1String("fok") ? OrderTimeInForce::FOK
                                                     : OrderTimeInForce::GTC;
    const QString type = read.optionalText("type").value_or(QString());
    // A type that fails to parse, or any type besides limit, stop, stop_limit and trailing_stop,
    // becomes market.
    data.orderType = enumInfoOf<OrderType>().parse(type.toStdString()).value_or(OrderType::market);
    if (data.orderType != OrderType::limit && data.orderType != OrderType::stop &&
        data.orderType != OrderType::stop_limit && data.orderType != OrderType::trailing_stop)
        data.orderType = OrderType::market;
    const QString orderClass = read.optionalText("order_class").value_or(QString());
    // Only "bracket" and "oco" are kept, so "oto" and any other class become simple.
    data.orderClass = orderClass == QLatin1String("bracket") ? OrderClass::bracket
                      : orderClass == QLatin1String("oco")   ? OrderClass::oco
                                                             : OrderClass::simple;
    // Any side other than "buy", a missing one included, becomes sell.
    data.side = read.optionalText("side") == QLatin1String("buy") ? OrderSide::buy : OrderSide::sell;
    data.stopPrice = read.optionalDecimal("stop_price").value_or(BigFloat::zero());
    data.limitPrice = read.optionalDecimal("limit_price").value_or(BigFloat::zero());
    data.createdTime = isoTime(item, "submitted_at");
    data.updatedTime = isoTime(item, "updated_at");
    return Order(std::move(data));
}

Position decodePosition(const Json& item, const Ticker& ticker, QString id) {
    const JsonReply read(item);
    Position position;
    position.id = std::move(id);
    position.ticker = ticker;
    position.side =
        read.optionalText("side") == QLatin1String("long") ? PositionSide::long_ : PositionSide::short_;
    // The quantity is read only when "qty_available" is present; otherwise it is zero.
    position.qty = item.contains("qty_available") ? read.decimal("qty") : BigFloat::zero();
    position.avgEntryPrice = read.optionalDecimal("avg_entry_price").value_or(BigFloat::zero());
    position.currentPrice = read.optionalDecimal("current_price").value_or(BigFloat::zero());
    return position;
}

// Activities keep their order, and those that decodeActivity drops are left out.
std::vector<Transaction> decodeActivities(const Json& page) {
    std::vector<Transaction> transactions;
    for (const Json& item : page)
        if (auto transaction = decodeActivity(item)) transactions.push_back(std::move(*transaction));
    return transactions;
}

}  // namespace zt::AlpacaOrders
