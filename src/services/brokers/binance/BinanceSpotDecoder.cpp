#include "services/brokers/binance/BinanceSpotDecoder.h"

#include "services/brokers/binance/BinanceHelper.h"
#include "services/brokers/binance/BinanceJson.h"

namespace zt {

using namespace BinanceJson;

namespace {

BigFloat averagePrice(const BigFloat& quote, const BigFloat& base) {
    return base > 0 ? quote / base : BigFloat::zero();
}

QDateTime localTime(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms);
}

}  // namespace

CandleStick BinanceSpotDecoder::decodeCandleStick(const Json& array) {
    if (!array.is_array() || array.size() < 6 || !array[0].is_number_integer())
        throw BinanceDecodeError("Binance kline is not an array of open time and prices");
    CandleStick bar;
    bar.time = array[0].get<qint64>();
    bar.open = number(array[1]);
    bar.high = number(array[2]);
    bar.low = number(array[3]);
    bar.close = number(array[4]);
    bar.volume = number(array[5]);
    return bar;
}

namespace {

// The record's id as a failure names it ("?" when it has none readable).
std::string idFor(const Json& record, const char* key) {
    if (!record.is_object() || !record.contains(key)) return "?";
    const Json& value = record.at(key);
    if (value.is_number_integer()) return std::to_string(value.get<qint64>());
    if (value.is_string()) return value.get<std::string>().substr(0, 64);
    return "?";
}

// Decodes one record; a failure names the record by its id and the field, never its content.
template <typename Decode>
auto decodingOf(const char* kind, const Json& record, const char* idKey, Decode decode) {
    try {
        return decode();
    } catch (const BinanceDecodeError& e) {
        std::string what = e.what();
        const std::string prefix = "Binance record: ";
        if (what.starts_with(prefix)) what.erase(0, prefix.size());
        throw BinanceDecodeError(std::string("Binance ") + kind + " " + idFor(record, idKey) + ": " + what);
    }
}

// An amount of a balance, a decimal text read as a double; a failure names the field.
double amountOf(const Json& record, const char* key) {
    const Json& value = field(record, key);
    try {
        return number(value);
    } catch (const BinanceDecodeError&) {
        throw BinanceDecodeError(std::string("\"") + key + "\" is not a decimal text");
    }
}

}  // namespace

Order BinanceSpotDecoder::decodeOrder(const Json& record, const Instrument& instrument) {
    return decodingOf("order", record, "orderId", [&] { return decodeOrderRecord(record, instrument); });
}

Order BinanceSpotDecoder::decodeOrderRecord(const Json& record, const Instrument& instrument) {
    OrderData d;
    d.ticker = instrument.ticker();
    d.orderId = idText(record, "orderId");
    d.clientOrderId = idText(record, "clientOrderId");
    d.origBaseQty = decimal(record, "origQty");
    d.origQuoteQty = decimal(record, "origQuoteOrderQty");
    d.filledBaseQty = decimal(record, "executedQty");
    d.filledQuoteQty = decimal(record, "cummulativeQuoteQty");
    d.filledAvgPrice = averagePrice(d.filledQuoteQty, d.filledBaseQty);
    d.status = BinanceHelper::helperOrderStatus().parse(text(record, "status"));
    d.timeInForce = BinanceHelper::helperOrderTif().parse(text(record, "timeInForce"));
    const QString type = text(record, "type");
    const bool standAlone = record.value("orderListId", qint64(-1)) < 0;
    if (standAlone && type == QLatin1String("STOP_LOSS")) d.orderType = OrderType::stop;
    else if (standAlone && type == QLatin1String("STOP_LOSS_LIMIT")) d.orderType = OrderType::stop_limit;
    else d.orderType = BinanceHelper::helperOrderType().parse(type);
    d.orderClass = OrderClass::simple;
    d.side = BinanceHelper::helperOrderSide().parse(text(record, "side"));
    d.stopPrice = decimal(record, "stopPrice");
    if (record.contains("price")) d.limitPrice = decimal(record, "price");
    d.createdTime = localTime(integer(record, "time"));
    d.updatedTime = localTime(integer(record, "updateTime"));
    return Order(std::move(d));
}

std::vector<Balance> BinanceSpotDecoder::decodeBalances(const Json& record) {
    std::vector<Balance> balances;
    for (const Json& item : list(record, "balances")) {
        Balance balance = decodingOf("balance", item, "asset", [&item] {
            return Balance{text(item, "asset"), amountOf(item, "free"), amountOf(item, "locked"), QString()};
        });
        if (balance.free != 0 || balance.locked != 0) balances.push_back(std::move(balance));
    }
    return balances;
}

Portfolio BinanceSpotDecoder::decodePortfolio(const Json& record, bool sandbox) {
    list(record, "permissions");
    for (const char* key : {"updateTime", "makerCommission", "takerCommission", "buyerCommission", "sellerCommission"})
        integer(record, key);
    for (const char* key : {"canTrade", "canWithdraw", "canDeposit"}) boolean(record, key);
    text(record, "accountType");
    Portfolio portfolio;
    portfolio.name = QString::fromLatin1(portfolioName);
    portfolio.id = QString::fromLatin1(portfolioId);
    portfolio.isPaper = sandbox;
    portfolio.balances = decodeBalances(record);
    return portfolio;
}

void BinanceSpotEventDecoder::decodeTickerStatsFromEvent(const Json& event, InstrumentStats& stats) {
    for (const char* key : {"E", "O", "C", "F", "L", "n"}) integer(event, key);
    for (const char* key : {"w", "x", "Q", "B", "A", "o", "h", "l", "q"}) number(event, key);
    // Read every value before writing any, so that a bad event leaves the statistics as they were.
    const double change = number(event, "p");
    const double percent = number(event, "P");
    const double bid = number(event, "b");
    const double ask = number(event, "a");
    const double last = number(event, "c");
    const double volume = number(event, "v");
    stats.priceChange = change;
    stats.priceChangeRatio = percent / 100;
    stats.bid = bid;
    stats.ask = ask;
    stats.current.close = last;
    stats.volume24h = volume;
}

Order BinanceSpotEventDecoder::decodeOrder(const Json& event, const Instrument& instrument) {
    return decodingOf("order", event, "i", [&] { return decodeReport(event, instrument); });
}

Order BinanceSpotEventDecoder::decodeReport(const Json& event, const Instrument& instrument) {
    OrderData d;
    d.ticker = instrument.ticker();
    d.orderId = idText(event, "i");
    d.clientOrderId = idText(event, "c");
    d.origBaseQty = decimal(event, "q");
    d.origQuoteQty = decimal(event, "Q");
    d.filledBaseQty = decimal(event, "z");
    d.filledQuoteQty = decimal(event, "Z");
    d.filledAvgPrice = averagePrice(d.filledQuoteQty, d.filledBaseQty);
    d.status = BinanceHelper::helperOrderStatus().parse(text(event, "X"));
    d.timeInForce = BinanceHelper::helperOrderTif().parse(text(event, "f"));
    d.orderType = BinanceHelper::helperOrderType().parse(text(event, "o"));
    d.orderClass = OrderClass::simple;
    d.side = BinanceHelper::helperOrderSide().parse(text(event, "S"));
    d.stopPrice = decimal(event, "P");
    d.limitPrice = decimal(event, "p");
    d.createdTime = localTime(integer(event, "O"));
    d.updatedTime = localTime(integer(event, "T"));
    return Order(std::move(d));
}

CandleStick BinanceSpotEventDecoder::decodeCandleStickFromEvent(const Json& kline) {
    CandleStick bar;
    bar.time = integer(kline, "t");
    bar.open = number(kline, "o");
    bar.high = number(kline, "h");
    bar.low = number(kline, "l");
    bar.close = number(kline, "c");
    bar.volume = number(kline, "v");
    return bar;
}

std::vector<Balance> BinanceSpotEventDecoder::decodeAccountPosition(const Json& event) {
    std::vector<Balance> balances;
    for (const Json& item : list(event, "B"))
        balances.push_back(decodingOf("balance", item, "a", [&item] {
            return Balance{text(item, "a"), amountOf(item, "f"), amountOf(item, "l"), QString()};
        }));
    return balances;
}

}  // namespace zt
