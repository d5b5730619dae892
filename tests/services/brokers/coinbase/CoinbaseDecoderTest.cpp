/*
 * Tests the pure conversions between the connector's order, transfer and candle types and
 * Coinbase's JSON. CoinbaseDecoder builds order request bodies and decimal texts, and decodes
 * history orders, fees and transfers, while CoinbaseBrokerConnector maps a stream candle onto a
 * chart timeframe. Helpers build a BTC-EUR instrument, order request fields and a history order
 * that single tests override key by key. No test touches a server or a clock: each calls a static
 * function and compares its output with a literal.
 */
#include "services/brokers/coinbase/CoinbaseDecoder.h"

#include "services/brokers/coinbase/CoinbaseBrokerConnector.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

// Each call makes a new shared Instrument, so no test can see quote or stats changes made by
// another.
InstrumentPtr btcEur() {
    Ticker ticker;
    ticker.brokerId = "Coinbase";
    ticker.symbol = "BTC-EUR";
    ticker.baseAsset = "BTC";
    ticker.quoteAsset = "EUR";
    return std::make_shared<Instrument>(ticker);
}

// A null base or quote text leaves that quantity unset, so a case sets exactly one of the two
// sizes.
OrderRequestFields fields(OrderSide side, std::optional<OrderTimeInForce> tif, const char* base, const char* quote) {
    OrderRequestFields f;
    f.instrument = btcEur();
    f.side = side;
    f.timeInForce = tif;
    if (base) f.baseQuantity = BigFloat::parse(base);
    if (quote) f.quoteQuantity = BigFloat::parse(quote);
    return f;
}

// Reduces a request to its "order_configuration" text, or to "none" when orderBody gives no body,
// so supported and refused kinds can share one table of cases.
std::string configurationOf(const OrderRequest& request) {
    const auto body = CoinbaseDecoder::orderBody(request, "cid");
    return body ? body->at("order_configuration").dump() : "none";
}

// Each row pairs an order kind, side and time in force with the configuration Coinbase expects. A
// market IOC buy is sized by quote_size, a limit IOC becomes "sor_limit_ioc", and a stop-limit's
// stop_direction follows the side: a buy stops upward, a sell downward. A GTD limit, an IOC
// stop-limit and a plain stop have no body.
TEST(CoinbaseDecoder, OrderBodiesFollowTheKindAndTimeInForce) {
    using S = OrderSide;
    using T = OrderTimeInForce;
    struct Case {
        std::shared_ptr<OrderRequest> request;
        std::string configuration;
    };
    const std::vector<Case> cases{
        {std::make_shared<OrderRequestMarket>(fields(S::buy, T::IOC, nullptr, "25")),
         R"({"market_market_ioc":{"quote_size":"25.0"}})"},
        {std::make_shared<OrderRequestLimit>(fields(S::sell, T::IOC, "0.5", nullptr), BigFloat::num(30000)),
         R"({"sor_limit_ioc":{"base_size":"0.5","limit_price":"30000.0"}})"},
        {std::make_shared<OrderRequestLimit>(fields(S::buy, T::GTC, "0.0000001", nullptr), BigFloat::parse("61000.25")),
         R"({"limit_limit_gtc":{"base_size":"0.0000001","limit_price":"61000.25"}})"},
        {std::make_shared<OrderRequestLimit>(fields(S::buy, T::FOK, "1", nullptr), BigFloat::num(10)),
         R"({"limit_limit_fok":{"base_size":"1.0","limit_price":"10.0"}})"},
        {std::make_shared<OrderRequestStopLimit>(fields(S::buy, T::GTC, "2", nullptr), BigFloat::num(110), BigFloat::num(111)),
         R"({"stop_limit_stop_limit_gtc":{"base_size":"2.0","stop_price":"110.0","limit_price":"111.0","stop_direction":"STOP_DIRECTION_STOP_UP"}})"},
        {std::make_shared<OrderRequestStopLimit>(fields(S::sell, T::GTC, "2", nullptr), BigFloat::num(90), BigFloat::num(89)),
         R"({"stop_limit_stop_limit_gtc":{"base_size":"2.0","stop_price":"90.0","limit_price":"89.0","stop_direction":"STOP_DIRECTION_STOP_DOWN"}})"},
        {std::make_shared<OrderRequestLimit>(fields(S::buy, T::GTD, "1", nullptr), BigFloat::num(10)), "none"},
        {std::make_shared<OrderRequestStopLimit>(fields(S::buy, T::IOC, "1", nullptr), BigFloat::num(1), BigFloat::num(1)), "none"},
        {std::make_shared<OrderRequestStop>(fields(S::buy, T::GTC, "1", nullptr), BigFloat::num(1)), "none"},
    };
    // The failing request is named by its expected text, since gtest prints both sides of
    // EXPECT_EQ.
    for (const Case& c : cases) EXPECT_EQ(configurationOf(*c.request), c.configuration);

    // The whole body of the first case also checks the envelope; the expected text fixes its key
    // order as client order id, product, side, then configuration.
    const auto body = *CoinbaseDecoder::orderBody(*cases[0].request, "5f1c-uuid");
    EXPECT_EQ(body.dump(), R"({"client_order_id":"5f1c-uuid","product_id":"BTC-EUR","side":"BUY",)"
                           R"("order_configuration":{"market_market_ioc":{"quote_size":"25.0"}}})");
}

// Whole values keep a ".0" fraction (25 gives "25.0", 0 gives "0.0"), and large or tiny values
// stay in plain notation: 1e21 is written out in full and 1e-7 as "0.0000001". 0.1 + 0.2 shows
// that the text keeps every digit needed to round-trip the double instead of rounding to "0.3".
TEST(CoinbaseDecoder, DecimalTextsArePlainWithAFractionOnWholeValues) {
    const std::vector<std::pair<double, QString>> cases{
        {25, "25.0"},     {0.5, "0.5"},         {1e-7, "0.0000001"}, {0, "0.0"},
        {-1.5, "-1.5"},   {1e21, "1000000000000000000000.0"},        {0.1 + 0.2, "0.30000000000000004"},
        {123.456, "123.456"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(CoinbaseDecoder::decimalText(value), text) << value;
}

// Builds a partly filled GTC limit sell; keys in extra replace or add to the defaults, so a test
// states only what differs.
Json historyOrder(const char* status, Json extra = Json::object()) {
    Json o{{"order_id", "o-1"},
           {"product_id", "BTC-EUR"},
           {"client_order_id", "c-1"},
           {"side", "SELL"},
           {"status", status},
           {"time_in_force", "GOOD_UNTIL_CANCELLED"},
           {"order_type", "LIMIT"},
           {"filled_size", "0.25"},
           {"filled_value", "15000"},
           {"average_filled_price", "60000"},
           {"created_time", "2024-05-10T14:00:00.123Z"},
           {"order_configuration", {{"limit_limit_gtc", {{"base_size", "2"}, {"limit_price", "10"}}}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o[it.key()] = it.value();
    return o;
}

// While an order works, its original size and limit price come from order_configuration
// ("base_size" 2, "limit_price" 10), and with no last fill time the update time equals the
// creation time. Once filled, the original quantities and both prices read as zero and the update
// time comes from last_fill_time.
TEST(CoinbaseDecoder, HistoryOrdersTakeTheirPricesFromTheConfigurationOnlyWhileWorking) {
    std::vector<Transaction> fees;
    const Order open = CoinbaseDecoder::decodeOrder(*btcEur(), historyOrder("OPEN"), fees);
    EXPECT_EQ(open.status(), OrderStatus::working);
    EXPECT_EQ(open.side(), OrderSide::sell);
    EXPECT_EQ(open.orderType(), OrderType::limit);
    EXPECT_EQ(open.timeInForce(), OrderTimeInForce::GTC);
    EXPECT_EQ(open.orderClass(), OrderClass::simple);
    EXPECT_EQ(open.origBaseQty(), BigFloat::num(2));
    EXPECT_EQ(open.limitPrice(), BigFloat::num(10));
    EXPECT_EQ(open.origQuoteQty(), BigFloat::zero());
    EXPECT_EQ(open.stopPrice(), BigFloat::zero());
    EXPECT_EQ(open.filledBaseQty(), BigFloat::parse("0.25"));
    EXPECT_EQ(open.createdTime(), QDateTime::fromMSecsSinceEpoch(1715349600123, Qt::UTC));
    EXPECT_EQ(open.updatedTime(), open.createdTime());

    const Order filled = CoinbaseDecoder::decodeOrder(
        *btcEur(), historyOrder("FILLED", Json{{"last_fill_time", "2024-05-10T15:00:00Z"}}), fees);
    EXPECT_EQ(filled.status(), OrderStatus::filled);
    for (const BigFloat& value : {filled.origBaseQty(), filled.origQuoteQty(), *filled.limitPrice(), *filled.stopPrice()})
        EXPECT_EQ(value, BigFloat::zero());
    EXPECT_EQ(filled.updatedTime(), QDateTime::fromMSecsSinceEpoch(1715353200000, Qt::UTC));
    // No total_fees key in the history order, so decoding adds no fee transaction.
    EXPECT_TRUE(fees.empty());

    // Status texts and the OrderStatus each maps to; an unknown text such as "QUEUED" gives
    // undefined instead of throwing.
    const std::vector<std::pair<const char*, OrderStatus>> statuses{
        {"PENDING", OrderStatus::pending_replace}, {"ACTIVE", OrderStatus::working}, {"CANCELLED", OrderStatus::canceled},
        {"EXPIRED", OrderStatus::expired},         {"FAILED", OrderStatus::failed},  {"QUEUED", OrderStatus::undefined}};
    for (const auto& [text, status] : statuses)
        EXPECT_EQ(CoinbaseDecoder::decodeOrder(*btcEur(), historyOrder(text), fees).status(), status) << text;
    // An unknown time in force text decodes as CLS rather than failing the order.
    EXPECT_EQ(CoinbaseDecoder::decodeOrder(*btcEur(), historyOrder("OPEN", Json{{"time_in_force", "UNKNOWN"}}), fees)
                  .timeInForce(),
              OrderTimeInForce::CLS);
    // A missing required text fails the order.
    Json broken = historyOrder("OPEN");
    broken.erase("filled_size");
    EXPECT_THROW(CoinbaseDecoder::decodeOrder(*btcEur(), broken, fees), std::exception);
}

// A zero fee adds nothing to the list; a non-zero fee is appended as a negative amount in the
// product's quote asset (EUR for BTC-EUR), with an empty symbol, a note naming the product,
// creation time and filled size, and the order's creation time as its date.
TEST(CoinbaseDecoder, AnOrderFeeIsInTheProductsQuoteCurrency) {
    std::vector<Transaction> fees;
    CoinbaseDecoder::decodeOrder(*btcEur(), historyOrder("FILLED", Json{{"total_fees", "0"}}), fees);
    EXPECT_TRUE(fees.empty());
    CoinbaseDecoder::decodeOrder(*btcEur(), historyOrder("FILLED", Json{{"total_fees", "1.5"}}), fees);
    ASSERT_EQ(fees.size(), 1u);
    EXPECT_EQ(fees[0].type, TransactionType::feeOrCommission);
    EXPECT_EQ(fees[0].amount, BigFloat::parse("-1.5"));
    EXPECT_EQ(fees[0].amountCurrency, "EUR");
    EXPECT_EQ(fees[0].symbol, "");
    EXPECT_EQ(fees[0].notes, "Fees for order BTC-EUR at 2024-05-10 14:00:00.123Z quantity: 0.25");
    EXPECT_EQ(fees[0].datetime, QDateTime::fromMSecsSinceEpoch(1715349600123, Qt::UTC));
}

// A completed withdrawal gives two transactions: the amount negated (0.2 BTC becomes -0.2) and its
// fee, also negated. A deposit keeps its amount positive and skips a fee of "0.00", leaving one
// transaction; a pending transfer gives none.
TEST(CoinbaseDecoder, CompletedTransfersGiveTheirAmountAndFee) {
    const Json withdrawal{{"status", "completed"},
                          {"created_at", "2024-05-01T08:00:00Z"},
                          {"amount", {{"amount", "0.2"}, {"currency", "BTC"}}},
                          {"fee", {{"amount", "0.001"}, {"currency", "BTC"}}}};
    const auto out = CoinbaseDecoder::decodeTransfer(withdrawal, false);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type, TransactionType::withdrawal);
    EXPECT_EQ(out[0].amount, BigFloat::parse("-0.2"));
    EXPECT_EQ(out[0].symbol, "BTC");
    EXPECT_EQ(out[1].type, TransactionType::feeOrCommission);
    EXPECT_EQ(out[1].amount, BigFloat::parse("-0.001"));

    Json deposit = withdrawal;
    deposit["fee"] = Json{{"amount", "0.00"}, {"currency", "EUR"}};
    deposit["amount"] = Json{{"amount", "100.5"}, {"currency", "EUR"}};
    const auto in = CoinbaseDecoder::decodeTransfer(deposit, true);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].amount, BigFloat::parse("100.5"));
    EXPECT_EQ(in[0].amountCurrency, "EUR");

    deposit["status"] = "pending";
    EXPECT_TRUE(CoinbaseDecoder::decodeTransfer(deposit, true).empty());
}

// A stream candle is moved to the start of the chart bar it falls in: 1715337300 s modulo 900
// leaves 300, so m15 starts at 1715337000, and modulo 3600 leaves 2100, so h1 starts at
// 1715335200. m1, m3 and w1 give no bar.
TEST(CoinbaseDecoder, StreamCandlesGoToWholeMultiplesOfFiveMinutesAtTheirPeriodStart) {
    CandleStick candle;
    candle.time = 1715337300000;  // 2024-05-10 10:35 UTC
    const std::vector<std::pair<InstrumentTimeframe, std::optional<qint64>>> cases{
        {InstrumentTimeframe::m1, std::nullopt},        {InstrumentTimeframe::m3, std::nullopt},
        {InstrumentTimeframe::m5, 1715337300000},       {InstrumentTimeframe::m15, 1715337000000},
        {InstrumentTimeframe::m30, 1715337000000},      {InstrumentTimeframe::h1, 1715335200000},
        {InstrumentTimeframe::h6, 1715320800000},       {InstrumentTimeframe::d1, 1715299200000},
        {InstrumentTimeframe::w1, std::nullopt}};
    for (const auto& [timeframe, time] : cases) {
        const auto bar = CoinbaseBrokerConnector::streamCandleFor(candle, timeframe);
        // The timeframe's text labels any failure, since the cases differ only by timeframe.
        EXPECT_EQ(bar ? std::optional<qint64>(bar->time) : std::nullopt, time)
            << InstrumentTimeframeExtension::text(timeframe).toStdString();
    }
}

}  // namespace
}  // namespace zt
