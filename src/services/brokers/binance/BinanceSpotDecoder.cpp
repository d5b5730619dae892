/*
 * Turns the exchange's JSON into the program's orders, balances, portfolios, candles and ticker
 * statistics. BinanceSpotDecoder reads REST replies, and BinanceSpotEventDecoder reads stream
 * events, whose fields have one-letter keys. Decoders of records with an id run through
 * decodingOf, which rethrows a field error prefixed with the record's kind and id, so a failure
 * names the record and field without its content. The two balance decoders differ on zeros: the
 * REST one drops all-zero balances, while the event one keeps them so applyBalances can remove the
 * asset.
 */
#include "services/brokers/binance/BinanceSpotDecoder.h"

#include "core/json/JsonRead.h"
#include "services/brokers/binance/BinanceHelper.h"

namespace zt {

namespace {

// Quote over base: 300 quote for 2 base gives 150, and with nothing filled the result is zero
// rather than a division by zero.
BigFloat averagePrice(const BigFloat& quote, const BigFloat& base) {
    return base > 0 ? quote / base : BigFloat::zero();
}

QDateTime localTime(qint64 ms) {
    // Milliseconds since the epoch, as local time.
    return QDateTime::fromMSecsSinceEpoch(ms);
}

}  // namespace

CandleStick BinanceSpotDecoder::decodeCandleStick(const Json& array) {
    // Needs an integer open time at index 0 and at least six elements. Indices 1 to 5 are open,
    // high, low, close and volume, read as number texts, and any further elements are ignored.
    if (!array.is_array() || array.size() < 6 || !array[0].is_number_integer())
        throw JsonFieldError("Binance kline is not an array of open time and prices");
    const JsonReply read(array);
    CandleStick bar;
    bar.time = read.element(0).integer();
    bar.open = read.element(1).numberText();
    bar.high = read.element(2).numberText();
    bar.low = read.element(3).numberText();
    bar.close = read.element(4).numberText();
    bar.volume = read.element(5).numberText();
    return bar;
}

namespace {

// The record's id as a failure names it ("?" when it has none readable).
std::string idFor(const Json& record, const char* key) {
    // Integer and string ids are both named, with strings cut to 64 characters; any other shape
    // gives "?".
    if (!record.is_object() || !record.contains(key)) return "?";
    const Json& value = record.at(key);
    if (value.is_number_integer()) return std::to_string(value.get<qint64>());
    if (value.is_string()) return value.get<std::string>().substr(0, 64);
    return "?";
}

// Decodes one record; a failure names the record by its id and the field, never its content.
template <typename Decode>
auto decodingOf(const char* kind, const Json& record, const char* idKey, Decode decode) {
    // Built before decoding so it is ready in the handlers, for example "Binance order 42:
    // \"status\" is missing". Exceptions of other types pass through unchanged.
    const std::string name = std::string("Binance ") + kind + " " + idFor(record, idKey) + ": ";
    try {
        return decode();
    } catch (const JsonMissingField& e) {
        throw JsonFieldError(name + "\"" + e.path() + "\" is missing");
    } catch (const JsonFieldError& e) {
        throw JsonFieldError(name + e.what());
    }
}

// An amount of a balance, a decimal text read as a double; a failure names the field.
double amountOf(const JsonReply& record, const char* key) {
    try {
        return record.numberText(key);
    } catch (const JsonMissingField&) {
        throw;
    } catch (const JsonFieldError&) {
        throw JsonFieldError(std::string("\"") + key + "\" is not a decimal text");
    }
}

}  // namespace

Order BinanceSpotDecoder::decodeOrder(const Json& record, const Instrument& instrument) {
    return decodingOf("order", record, "orderId", [&] { return decodeOrderRecord(record, instrument); });
}

Order BinanceSpotDecoder::decodeOrderRecord(const Json& record, const Instrument& instrument) {
    const JsonReply read(record);
    OrderData d;
    d.ticker = instrument.ticker();
    d.orderId = read.idText("orderId");
    d.clientOrderId = read.idText("clientOrderId");
    d.origBaseQty = read.decimal("origQty");
    d.origQuoteQty = read.decimal("origQuoteOrderQty");
    d.filledBaseQty = read.decimal("executedQty");
    d.filledQuoteQty = read.decimal("cummulativeQuoteQty");
    // Derived rather than read: executed quote over executed base.
    d.filledAvgPrice = averagePrice(d.filledQuoteQty, d.filledBaseQty);
    d.status = BinanceHelper::helperOrderStatus().parse(read.text("status"));
    d.timeInForce = BinanceHelper::helperOrderTif().parse(read.text("timeInForce"));
    const QString type = read.text("type");
    // An order counts as stand-alone when orderListId is absent or negative. Only then are
    // STOP_LOSS and STOP_LOSS_LIMIT mapped here to stop and stop_limit; list members go through
    // the type helper like every other type.
    const bool standAlone = record.value("orderListId", qint64(-1)) < 0;
    if (standAlone && type == QLatin1String("STOP_LOSS")) d.orderType = OrderType::stop;
    else if (standAlone && type == QLatin1String("STOP_LOSS_LIMIT")) d.orderType = OrderType::stop_limit;
    else d.orderType = BinanceHelper::helperOrderType().parse(type);
    d.orderClass = OrderClass::simple;
    d.side = BinanceHelper::helperOrderSide().parse(read.text("side"));
    d.stopPrice = read.decimal("stopPrice");
    // The limit price is set only when the record carries price, whereas stopPrice is always read.
    if (record.contains("price")) d.limitPrice = read.decimal("price");
    d.createdTime = localTime(read.integer("time"));
    d.updatedTime = localTime(read.integer("updateTime"));
    return Order(std::move(d));
}

std::vector<Balance> BinanceSpotDecoder::decodeBalances(const Json& record) {
    std::vector<Balance> balances;
    for (const JsonReply& item : JsonReply(record).list("balances")) {
        Balance balance = decodingOf("balance", item.json(), "asset", [&item] {
            return Balance{item.text("asset"), amountOf(item, "free"), amountOf(item, "locked"), QString()};
        });
        // All-zero balances are dropped, so the portfolio lists only held assets.
        if (balance.free != 0 || balance.locked != 0) balances.push_back(std::move(balance));
    }
    return balances;
}

Portfolio BinanceSpotDecoder::decodePortfolio(const Json& record, bool sandbox) {
    const JsonReply read(record);
    // These reads only check that the account fields exist with the right types. Their values are
    // discarded, and a failure throws before any balance is decoded.
    read.list("permissions");
    for (const char* key : {"updateTime", "makerCommission", "takerCommission", "buyerCommission", "sellerCommission"})
        read.integer(key);
    for (const char* key : {"canTrade", "canWithdraw", "canDeposit"}) read.boolean(key);
    read.text("accountType");
    Portfolio portfolio;
    // Name and id are fixed constants, not read from the reply.
    portfolio.name = QString::fromLatin1(portfolioName);
    portfolio.id = QString::fromLatin1(portfolioId);
    portfolio.isPaper = sandbox;
    portfolio.balances = decodeBalances(record);
    return portfolio;
}

void BinanceSpotEventDecoder::decodeTickerStatsFromEvent(const Json& event, InstrumentStats& stats) {
    const JsonReply read(event);
    // Fields that are not stored are still read, so an event missing any of them is rejected as a
    // whole.
    for (const char* key : {"E", "O", "C", "F", "L", "n"}) read.integer(key);
    for (const char* key : {"w", "x", "Q", "B", "A", "o", "h", "l", "q"}) read.numberText(key);
    // Read every value before writing any, so that a bad event leaves the statistics as they were.
    const double change = read.numberText("p");
    const double percent = read.numberText("P");
    const double bid = read.numberText("b");
    const double ask = read.numberText("a");
    const double last = read.numberText("c");
    const double volume = read.numberText("v");
    stats.priceChange = change;
    // P is a percentage: "2.5" becomes a ratio of 0.025.
    stats.priceChangeRatio = percent / 100;
    stats.bid = bid;
    stats.ask = ask;
    stats.current.close = last;
    stats.volume24h = volume;
}

Order BinanceSpotEventDecoder::decodeOrder(const Json& event, const Instrument& instrument) {
    return decodingOf("order", event, "i", [&] { return decodeReport(event, instrument); });
}

// Same fields as the REST record under the event's keys, but with no stand-alone stop mapping, and
// the limit price is always read.
Order BinanceSpotEventDecoder::decodeReport(const Json& event, const Instrument& instrument) {
    const JsonReply read(event);
    OrderData d;
    d.ticker = instrument.ticker();
    d.orderId = read.idText("i");
    d.clientOrderId = read.idText("c");
    d.origBaseQty = read.decimal("q");
    d.origQuoteQty = read.decimal("Q");
    d.filledBaseQty = read.decimal("z");
    d.filledQuoteQty = read.decimal("Z");
    d.filledAvgPrice = averagePrice(d.filledQuoteQty, d.filledBaseQty);
    d.status = BinanceHelper::helperOrderStatus().parse(read.text("X"));
    d.timeInForce = BinanceHelper::helperOrderTif().parse(read.text("f"));
    d.orderType = BinanceHelper::helperOrderType().parse(read.text("o"));
    d.orderClass = OrderClass::simple;
    d.side = BinanceHelper::helperOrderSide().parse(read.text("S"));
    d.stopPrice = read.decimal("P");
    d.limitPrice = read.decimal("p");
    d.createdTime = localTime(read.integer("O"));
    d.updatedTime = localTime(read.integer("T"));
    return Order(std::move(d));
}

CandleStick BinanceSpotEventDecoder::decodeCandleStickFromEvent(const Json& kline) {
    // Not wrapped in decodingOf, so a failure carries the plain field error without a record name.
    const JsonReply read(kline);
    CandleStick bar;
    bar.time = read.integer("t");
    bar.open = read.numberText("o");
    bar.high = read.numberText("h");
    bar.low = read.numberText("l");
    bar.close = read.numberText("c");
    bar.volume = read.numberText("v");
    return bar;
}

std::vector<Balance> BinanceSpotEventDecoder::decodeAccountPosition(const Json& event) {
    std::vector<Balance> balances;
    // Zero balances are kept, unlike in decodeBalances, so that applyBalances can remove assets
    // that were emptied.
    for (const JsonReply& item : JsonReply(event).list("B"))
        balances.push_back(decodingOf("balance", item.json(), "a", [&item] {
            return Balance{item.text("a"), amountOf(item, "f"), amountOf(item, "l"), QString()};
        }));
    return balances;
}

}  // namespace zt
