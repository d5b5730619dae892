#include "services/brokers/coinbase/CoinbaseDecoder.h"

#include "core/json/JSonSupport.h"
#include "core/math/NumberText.h"
#include "core/result/ServerException.h"
#include "services/brokers/common/BrokerJson.h"

#include <cmath>

namespace zt {

namespace J = BrokerJson;

namespace {

bool flag(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || !object.at(key).is_boolean())
        json_detail::fail(key, "bool", object.is_object() && object.contains(key) ? object.at(key) : Json());
    return object.at(key).get<bool>();
}

const Json& objectAt(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || !object.at(key).is_object())
        json_detail::fail(key, "Map", object.is_object() && object.contains(key) ? object.at(key) : Json());
    return object.at(key);
}

std::shared_ptr<const InstrumentFeaturesRule> brokerRule() {
    static const auto rule = [] {
        auto r = std::make_shared<InstrumentFeaturesRule>();
        r->allowedOrderTypes = {OrderType::market, OrderType::limit, OrderType::stop_limit};
        r->allowedActionsList = {InstrumentFeaturesAction::useBaseQuantity,
                                 InstrumentFeaturesAction::supportMarginTrading,
                                 InstrumentFeaturesAction::supportCancelReplace,
                                 InstrumentFeaturesAction::supportShortable};
        return std::shared_ptr<const InstrumentFeaturesRule>(r);
    }();
    return rule;
}

// The quote currency of the order's product: the instrument's, else the part of the product
// id after its "-" (BTC-EUR).
QString quoteCurrencyOf(const Instrument& instrument, const QString& productId) {
    if (!instrument.ticker().quoteAsset.isEmpty()) return instrument.ticker().quoteAsset;
    const qsizetype dash = productId.lastIndexOf(QLatin1Char('-'));
    return dash >= 0 ? productId.mid(dash + 1) : QString();
}

// Dates of notes as "2024-05-10 14:00:00.000Z".
QString noteTime(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('Z');
}

Json text(const BigFloat& value) { return CoinbaseDecoder::decimalText(value).toStdString(); }

}  // namespace

Json CoinbaseDecoder::parseObject(const QByteArray& body) {
    Json json;
    try {
        json = Json::parse(body.constData(), body.constData() + body.size());
    } catch (const Json::exception& error) {
        // A syntax error, or a number too large for a double.
        throw ServerException(QStringLiteral("Malformed reply from Coinbase: ") + QString::fromUtf8(error.what()));
    }
    if (!json.is_object()) throw ServerException(QStringLiteral("Malformed reply from Coinbase: an object was expected"));
    return json;
}

QString CoinbaseDecoder::recordId(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key)) return QStringLiteral("(no ") + QLatin1String(key) + QLatin1Char(')');
    const Json& id = object.at(key);
    return id.is_string() ? QString::fromStdString(id.get<std::string>()) : QString::fromStdString(id.dump());
}

InstrumentPtr CoinbaseDecoder::decodeProduct(const Json& product) {
    if (flag(product, "is_disabled") || flag(product, "trading_disabled")) return nullptr;
    Ticker ticker;
    ticker.brokerId = QString::fromLatin1(brokerId);
    ticker.symbol = J::text(product, "product_id");
    ticker.baseAsset = J::text(product, "base_currency_id");
    ticker.quoteAsset = J::text(product, "quote_currency_id");
    ticker.exchange = QString::fromLatin1(brokerId);
    ticker.market = TickerMarket::crypto;
    ticker.tradingClass = isTrue(product, "margin_enabled") ? TickerTradingClass::margin : TickerTradingClass::spot;
    ticker.fullName = J::text(product, "display_name");
    return std::make_shared<Instrument>(ticker, tickerFeatures(product));
}

FeaturesPtr CoinbaseDecoder::tickerFeatures(const Json& product) {
    auto rule = std::make_shared<InstrumentFeaturesRule>();
    rule->quoteMinSize = J::numberFromText(product, "quote_min_size");
    rule->quoteMaxSize = J::numberFromText(product, "quote_max_size");
    rule->baseMinSize = J::numberFromText(product, "base_min_size");
    rule->baseMaxSize = J::numberFromText(product, "base_max_size");
    rule->baseStepSize = J::numberFromText(product, "base_increment");
    rule->quoteStepSize = J::numberFromText(product, "quote_increment");
    return std::make_shared<CoinbaseInstrumentFeatures>(brokerRule(), std::move(rule));
}

void CoinbaseDecoder::decodeTicker(Instrument& instrument, const Json& ticker) {
    // Every value is read before any is written: a malformed ticker changes nothing.
    const double volume = J::numberFromText(ticker, "volume_24_h");
    const double ask = J::numberFromText(ticker, "best_ask");
    const double bid = J::numberFromText(ticker, "best_bid");
    const double change = J::numberFromText(ticker, "price_percent_chg_24_h") / 100;
    const double price = J::numberFromText(ticker, "price");
    instrument.stats.volume24h = volume;
    instrument.stats.ask = ask;
    instrument.stats.bid = bid;
    instrument.stats.priceChangeRatio = change;
    instrument.stats.current.close = price;
}

CandleStick CoinbaseDecoder::decodeCandle(const Json& candle) {
    CandleStick bar;
    bar.time = static_cast<qint64>(std::llround(J::numberFromText(candle, "start"))) * 1000;
    bar.open = J::numberFromText(candle, "open");
    bar.close = J::numberFromText(candle, "close");
    bar.high = J::numberFromText(candle, "high");
    bar.low = J::numberFromText(candle, "low");
    bar.volume = J::numberFromText(candle, "volume");
    return bar;
}

Order CoinbaseDecoder::decodeOrder(const Instrument& instrument, const Json& order, std::vector<Transaction>& fees) {
    OrderData d;
    d.ticker = instrument.ticker();
    d.orderId = J::text(order, "order_id");
    d.clientOrderId = J::text(order, "client_order_id");
    d.side = select<OrderSide>({"BUY", "SELL"}, {OrderSide::buy, OrderSide::sell}, J::text(order, "side"), OrderSide::buy);
    d.status = select<OrderStatus>({"PENDING", "ACTIVE", "OPEN", "FILLED", "CANCELLED", "EXPIRED", "FAILED"},
                                   {OrderStatus::pending_replace, OrderStatus::working, OrderStatus::working,
                                    OrderStatus::filled, OrderStatus::canceled, OrderStatus::expired, OrderStatus::failed},
                                   J::text(order, "status"), OrderStatus::undefined);
    d.timeInForce = select<OrderTimeInForce>(
        {"GOOD_UNTIL_CANCELLED", "IMMEDIATE_OR_CANCEL", "FILL_OR_KILL", "GOOD_TIL_DATE"},
        {OrderTimeInForce::GTC, OrderTimeInForce::IOC, OrderTimeInForce::FOK, OrderTimeInForce::GTD},
        J::text(order, "time_in_force"), OrderTimeInForce::CLS);
    d.orderType = select<OrderType>({"LIMIT", "MARKET", "STOP", "STOP_LIMIT"},
                                    {OrderType::limit, OrderType::market, OrderType::stop, OrderType::stop_limit},
                                    J::text(order, "order_type"), OrderType::market);
    d.orderClass = select<OrderClass>({"oco", "bracket"}, {OrderClass::oco, OrderClass::bracket},
                                      J::textOrEmpty(order, "order_class"), OrderClass::simple);
    d.filledBaseQty = J::decimal(order, "filled_size");
    d.filledQuoteQty = J::decimal(order, "filled_value");
    d.filledAvgPrice = J::decimal(order, "average_filled_price");
    d.origBaseQty = BigFloat::zero();
    d.origQuoteQty = BigFloat::zero();
    d.limitPrice = BigFloat::zero();
    d.stopPrice = BigFloat::zero();
    if (d.status == OrderStatus::working) {
        const Json& configurations = objectAt(order, "order_configuration");
        if (!configurations.empty()) {
            const Json& configuration = configurations.begin().value();
            d.origBaseQty = J::decimalOrZero(configuration, "base_size");
            d.origQuoteQty = J::decimalOrZero(configuration, "quote_size");
            d.limitPrice = J::decimalOrZero(configuration, "limit_price");
            d.stopPrice = J::decimalOrZero(configuration, "stop_price");
        }
    }
    d.createdTime = J::dateTime(order, "created_time");
    d.updatedTime = J::has(order, "last_fill_time") ? J::dateTime(order, "last_fill_time") : d.createdTime;
    if (order.contains("total_fees")) {
        const BigFloat fee = J::decimal(order, "total_fees");
        if (!(fee == BigFloat::zero()))
            fees.push_back(Transaction{
                .type = TransactionType::feeOrCommission,
                .datetime = d.createdTime,
                .symbol = QString(),
                .amount = -fee,
                .amountCurrency = quoteCurrencyOf(instrument, J::text(order, "product_id")),
                .notes = QStringLiteral("Fees for order ") + d.ticker.symbol + QStringLiteral(" at ") +
                         noteTime(d.createdTime) + QStringLiteral(" quantity: ") +
                         QString::fromStdString(NumberText::real(d.filledBaseQty.toDouble())),
                .quantity = BigFloat::zero(),
                .sourceId = std::nullopt});
    }
    return Order(std::move(d));
}

std::vector<Transaction> CoinbaseDecoder::decodeTransfer(const Json& item, bool deposit) {
    std::vector<Transaction> out;
    if (J::text(item, "status") != QLatin1String("completed")) return out;
    const QDateTime created = J::dateTime(item, "created_at");
    const Json& amount = objectAt(item, "amount");
    const BigFloat value = J::decimal(amount, "amount");
    const QString currency = J::text(amount, "currency");
    out.push_back(Transaction{.type = deposit ? TransactionType::deposit : TransactionType::withdrawal,
                              .datetime = created,
                              .symbol = currency,
                              .amount = deposit ? value : -value,
                              .amountCurrency = currency,
                              .notes = QString(),
                              .quantity = BigFloat::zero(),
                              .sourceId = std::nullopt});
    if (item.contains("fee")) {
        const Json& fee = objectAt(item, "fee");
        const BigFloat feeValue = J::decimal(fee, "amount");
        const QString feeCurrency = J::text(fee, "currency");
        if (!(feeValue == BigFloat::zero()))
            out.push_back(Transaction{.type = TransactionType::feeOrCommission,
                                      .datetime = created,
                                      .symbol = feeCurrency,
                                      .amount = -feeValue,
                                      .amountCurrency = feeCurrency,
                                      .notes = QString(),
                                      .quantity = BigFloat::zero(),
                                      .sourceId = std::nullopt});
    }
    return out;
}

std::optional<Json> CoinbaseDecoder::orderBody(const OrderRequest& request, const QString& clientOrderId) {
    Json configuration = Json::object();
    if (request.baseQuantity()) configuration["base_size"] = text(*request.baseQuantity());
    if (request.quoteQuantity()) configuration["quote_size"] = text(*request.quoteQuantity());
    const OrderTimeInForce tif = request.timeInForce().value_or(OrderTimeInForce::GTC);
    std::optional<std::string> entry;
    if (dynamic_cast<const OrderRequestMarket*>(&request)) {
        entry = "market_market_ioc";
    } else if (const auto* limit = dynamic_cast<const OrderRequestLimit*>(&request)) {
        if (tif == OrderTimeInForce::GTC) entry = "limit_limit_gtc";
        else if (tif == OrderTimeInForce::IOC) entry = "sor_limit_ioc";
        else if (tif == OrderTimeInForce::FOK) entry = "limit_limit_fok";
        configuration["limit_price"] = text(limit->limitPrice());
    } else if (const auto* stopLimit = dynamic_cast<const OrderRequestStopLimit*>(&request)) {
        if (tif == OrderTimeInForce::GTC) entry = "stop_limit_stop_limit_gtc";
        configuration["stop_price"] = text(stopLimit->stopPrice());
        configuration["limit_price"] = text(stopLimit->limitPrice());
        configuration["stop_direction"] =
            request.side() == OrderSide::sell ? "STOP_DIRECTION_STOP_DOWN" : "STOP_DIRECTION_STOP_UP";
    }
    if (!entry) return std::nullopt;
    Json body = Json::object();
    body["client_order_id"] = clientOrderId.toStdString();
    body["product_id"] = request.instrument()->ticker().symbol.toStdString();
    body["side"] = request.side() == OrderSide::buy ? "BUY" : "SELL";
    body["order_configuration"] = Json::object({{*entry, configuration}});
    return body;
}

QString CoinbaseDecoder::decimalText(const BigFloat& value) {
    return decimalText(value.toDouble());
}

QString CoinbaseDecoder::decimalText(double value) {
    if (!std::isfinite(value)) throw ServerException(QStringLiteral("Not a number: ") + QString::number(value));
    if (value == 0) return QStringLiteral("0.0");
    std::string digits;
    int point = 0;
    NumberText::shortestDigits(std::fabs(value), digits, point);
    std::string out = value < 0 ? "-" : "";
    const int length = static_cast<int>(digits.size());
    if (point <= 0) out += "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    else if (point >= length) out += digits + std::string(static_cast<size_t>(point - length), '0') + ".0";
    else out += digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
    return QString::fromStdString(out);
}

bool CoinbaseDecoder::isTrue(const Json& object, const char* key) {
    return object.is_object() && object.contains(key) && object.at(key).is_boolean() && object.at(key).get<bool>();
}

}  // namespace zt
