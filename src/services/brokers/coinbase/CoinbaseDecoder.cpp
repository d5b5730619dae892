/*
 * Translates between the exchange's JSON and the app's models. Products become instruments with
 * size rules, ticker replies update an instrument's stats, and candles, orders and transfers
 * become bars, orders and transactions. Order requests become the placement body. Every field is
 * read through JsonReply. Only decodeTicker's instrument and decodeOrder's fee vector change what
 * a caller passes in. The one shared state is the broker-wide rule that every product's features
 * reuse. Numbers leave through decimalText, which writes plain decimals without an exponent.
 */
#include "services/brokers/coinbase/CoinbaseDecoder.h"

#include "core/json/JsonRead.h"
#include "core/math/NumberText.h"
#include "core/result/ServerException.h"

#include <cmath>

namespace zt {

namespace {

// Built once as a function-local static and handed to every product's features. It allows market,
// limit and stop-limit orders, plus the four listed actions.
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
    // For example, an instrument with no quote asset and the product "BTC-EUR" gives "EUR". A
    // product id without a dash gives "".
    if (!instrument.ticker().quoteAsset.isEmpty()) return instrument.ticker().quoteAsset;
    const qsizetype dash = productId.lastIndexOf(QLatin1Char('-'));
    return dash >= 0 ? productId.mid(dash + 1) : QString();
}

// Dates of notes as "2024-05-10 14:00:00.000Z".
QString noteTime(const QDateTime& time) {
    // The time is turned to UTC first, so the trailing Z is true whatever the input's zone.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('Z');
}

// Writes a BigFloat as a JSON string through decimalText, so 0.5 is sent as "0.5" and not as a
// number.
Json text(const BigFloat& value) { return CoinbaseDecoder::decimalText(value).toStdString(); }

}  // namespace

// Names a record in log lines. A non-object, or one without the key, gives "(no order_id)" for the
// key order_id.
QString CoinbaseDecoder::recordId(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key)) return QStringLiteral("(no ") + QLatin1String(key) + QLatin1Char(')');
    const Json& id = object.at(key);
    return id.is_string() ? QString::fromStdString(id.get<std::string>()) : QString::fromStdString(id.dump());
}

InstrumentPtr CoinbaseDecoder::decodeProduct(const Json& product) {
    const JsonReply read(product);
    // Disabled products give nullptr, which callers must skip.
    if (read.boolean("is_disabled") || read.boolean("trading_disabled")) return nullptr;
    Ticker ticker;
    ticker.brokerId = QString::fromLatin1(brokerId);
    ticker.symbol = read.text("product_id");
    ticker.baseAsset = read.text("base_currency_id");
    ticker.quoteAsset = read.text("quote_currency_id");
    ticker.exchange = QString::fromLatin1(brokerId);
    ticker.market = TickerMarket::crypto;
    // Margin is chosen only when margin_enabled is explicitly true; a missing or false flag means
    // spot.
    ticker.tradingClass = read.flag("margin_enabled") == true ? TickerTradingClass::margin : TickerTradingClass::spot;
    ticker.fullName = read.text("display_name");
    return std::make_shared<Instrument>(ticker, tickerFeatures(product));
}

FeaturesPtr CoinbaseDecoder::tickerFeatures(const Json& product) {
    const JsonReply read(product);
    auto rule = std::make_shared<InstrumentFeaturesRule>();
    rule->quoteMinSize = read.decimal("quote_min_size").toDouble();
    rule->quoteMaxSize = read.decimal("quote_max_size").toDouble();
    rule->baseMinSize = read.decimal("base_min_size").toDouble();
    rule->baseMaxSize = read.decimal("base_max_size").toDouble();
    rule->baseStepSize = read.decimal("base_increment").toDouble();
    rule->quoteStepSize = read.decimal("quote_increment").toDouble();
    return std::make_shared<CoinbaseInstrumentFeatures>(brokerRule(), std::move(rule));
}

void CoinbaseDecoder::decodeTicker(Instrument& instrument, const Json& ticker) {
    const JsonReply read(ticker);
    // Every value is read before any is written: a malformed ticker changes nothing.
    const double volume = read.decimal("volume_24_h").toDouble();
    const double ask = read.decimal("best_ask").toDouble();
    const double bid = read.decimal("best_bid").toDouble();
    // The exchange's percent becomes a ratio: 2.5 becomes 0.025.
    const double change = read.decimal("price_percent_chg_24_h").toDouble() / 100;
    const double price = read.decimal("price").toDouble();
    instrument.stats.volume24h = volume;
    instrument.stats.ask = ask;
    instrument.stats.bid = bid;
    instrument.stats.priceChangeRatio = change;
    instrument.stats.current.close = price;
}

CandleStick CoinbaseDecoder::decodeCandle(const Json& candle) {
    const JsonReply read(candle);
    CandleStick bar;
    // The start in seconds becomes ms, rounded: 1700000000 becomes 1,700,000,000,000.
    bar.time = static_cast<qint64>(std::llround(read.decimal("start").toDouble())) * 1000;
    bar.open = read.decimal("open").toDouble();
    bar.close = read.decimal("close").toDouble();
    bar.high = read.decimal("high").toDouble();
    bar.low = read.decimal("low").toDouble();
    bar.volume = read.decimal("volume").toDouble();
    return bar;
}

Order CoinbaseDecoder::decodeOrder(const Instrument& instrument, const Json& order, std::vector<Transaction>& fees) {
    const JsonReply read(order);
    OrderData d;
    d.ticker = instrument.ticker();
    d.orderId = read.text("order_id");
    d.clientOrderId = read.text("client_order_id");
    // Names and values are paired by position, and an unlisted text gets the last argument. For
    // example, "PENDING" maps to pending_replace and an unknown status maps to undefined.
    d.side = select<OrderSide>({"BUY", "SELL"}, {OrderSide::buy, OrderSide::sell}, read.text("side"), OrderSide::buy);
    d.status = select<OrderStatus>({"PENDING", "ACTIVE", "OPEN", "FILLED", "CANCELLED", "EXPIRED", "FAILED"},
                                   {OrderStatus::pending_replace, OrderStatus::working, OrderStatus::working,
                                    OrderStatus::filled, OrderStatus::canceled, OrderStatus::expired, OrderStatus::failed},
                                   read.text("status"), OrderStatus::undefined);
    d.timeInForce = select<OrderTimeInForce>(
        {"GOOD_UNTIL_CANCELLED", "IMMEDIATE_OR_CANCEL", "FILL_OR_KILL", "GOOD_TIL_DATE"},
        {OrderTimeInForce::GTC, OrderTimeInForce::IOC, OrderTimeInForce::FOK, OrderTimeInForce::GTD},
        read.text("time_in_force"), OrderTimeInForce::CLS);
    d.orderType = select<OrderType>({"LIMIT", "MARKET", "STOP", "STOP_LIMIT"},
                                    {OrderType::limit, OrderType::market, OrderType::stop, OrderType::stop_limit},
                                    read.text("order_type"), OrderType::market);
    // order_class is optional; a missing one gives "", which maps to simple.
    d.orderClass = select<OrderClass>({"oco", "bracket"}, {OrderClass::oco, OrderClass::bracket},
                                      read.optionalText("order_class").value_or(QString()), OrderClass::simple);
    d.filledBaseQty = read.decimal("filled_size");
    d.filledQuoteQty = read.decimal("filled_value");
    d.filledAvgPrice = read.decimal("average_filled_price");
    d.origBaseQty = BigFloat::zero();
    d.origQuoteQty = BigFloat::zero();
    d.limitPrice = BigFloat::zero();
    d.stopPrice = BigFloat::zero();
    // Sizes and prices are read only for working orders. Every other order keeps zero for all
    // four.
    if (d.status == OrderStatus::working) {
        const JsonReply configurations = read.object("order_configuration");
        if (!configurations.json().empty()) {
            // The configuration's first key names the order kind, such as limit_limit_gtc, and its
            // value holds the sizes and prices. Only that first entry is read.
            const auto first = configurations.json().begin();
            const JsonReply configuration(first.value(), configurations.pathOf(first.key()));
            d.origBaseQty = configuration.optionalDecimal("base_size").value_or(BigFloat::zero());
            d.origQuoteQty = configuration.optionalDecimal("quote_size").value_or(BigFloat::zero());
            d.limitPrice = configuration.optionalDecimal("limit_price").value_or(BigFloat::zero());
            d.stopPrice = configuration.optionalDecimal("stop_price").value_or(BigFloat::zero());
        }
    }
    d.createdTime = read.dateTime("created_time");
    // Without a fill time, the update time is the creation time.
    d.updatedTime = read.has("last_fill_time") ? read.dateTime("last_fill_time") : d.createdTime;
    if (order.contains("total_fees")) {
        const BigFloat fee = read.decimal("total_fees");
        // Only a non-zero fee is recorded. It is negative, in the product's quote currency and
        // dated at the order's creation, and it goes into the caller's vector rather than the
        // order.
        if (!(fee == BigFloat::zero()))
            fees.push_back(Transaction{
                .type = TransactionType::feeOrCommission,
                .datetime = d.createdTime,
                .symbol = QString(),
                .amount = -fee,
                .amountCurrency = quoteCurrencyOf(instrument, read.text("product_id")),
                .notes = QStringLiteral("Fees for order ") + d.ticker.symbol + QStringLiteral(" at ") +
                         noteTime(d.createdTime) + QStringLiteral(" quantity: ") +
                         QString::fromStdString(NumberText::real(d.filledBaseQty.toDouble())),
                .quantity = BigFloat::zero(),
                .sourceId = std::nullopt});
    }
    return Order(std::move(d));
}

// Gives nothing for any status but "completed". A completed deposit is positive and a withdrawal
// negative, in the amount's currency. A non-zero fee adds a second, negative transaction in the
// fee's own currency, so the result holds zero, one or two items.
std::vector<Transaction> CoinbaseDecoder::decodeTransfer(const Json& item, bool deposit) {
    const JsonReply read(item);
    std::vector<Transaction> out;
    if (read.text("status") != QLatin1String("completed")) return out;
    const QDateTime created = read.dateTime("created_at");
    const JsonReply amount = read.object("amount");
    const BigFloat value = amount.decimal("amount");
    const QString currency = amount.text("currency");
    out.push_back(Transaction{.type = deposit ? TransactionType::deposit : TransactionType::withdrawal,
                              .datetime = created,
                              .symbol = currency,
                              .amount = deposit ? value : -value,
                              .amountCurrency = currency,
                              .notes = QString(),
                              .quantity = BigFloat::zero(),
                              .sourceId = std::nullopt});
    if (item.contains("fee")) {
        const JsonReply fee = read.object("fee");
        const BigFloat feeValue = fee.decimal("amount");
        const QString feeCurrency = fee.text("currency");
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

// Builds the placement body, or nullopt when no configuration key fits. This happens for a request
// of another type, a limit order that is good until a date, or a stop-limit order that is not good
// until cancelled. A missing time in force counts as good until cancelled. A market order ignores
// it and is always immediate-or-cancel.
std::optional<Json> CoinbaseDecoder::orderBody(const OrderRequest& request, const QString& clientOrderId) {
    Json configuration = Json::object();
    // Both sizes are written when the request carries both.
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
        // A sell stop triggers on a falling price and a buy stop on a rising one.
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

// Goes through double, so any precision a double cannot hold is lost here.
QString CoinbaseDecoder::decimalText(const BigFloat& value) {
    return decimalText(value.toDouble());
}

QString CoinbaseDecoder::decimalText(double value) {
    // NaN and infinities throw, and zero is written as "0.0".
    if (!std::isfinite(value)) throw ServerException(QStringLiteral("Not a number: ") + QString::number(value));
    if (value == 0) return QStringLiteral("0.0");
    std::string digits;
    int point = 0;
    NumberText::shortestDigits(std::fabs(value), digits, point);
    std::string out = value < 0 ? "-" : "";
    const int length = static_cast<int>(digits.size());
    // point is where the decimal point falls among digits. Digits "15" with point −2 give
    // "0.0015", digits "12" with point 4 give "1200.0", and digits "125" with point 1 give "1.25".
    if (point <= 0) out += "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    else if (point >= length) out += digits + std::string(static_cast<size_t>(point - length), '0') + ".0";
    else out += digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
    return QString::fromStdString(out);
}

}  // namespace zt
