/*
 * Checks how AlpacaOrders turns order requests into the JSON bodies for new orders and
 * replacements, and how it decodes orders, statuses and account activities from replies. The
 * helpers build an instrument from an asset record, fill buy-side request fields, and dump the
 * produced JSON, so whole bodies are compared as text and key order counts as much as values. The
 * quantity tests depend on the asset's "fractionable" field, which reaches the encoder through
 * analyzeInstrument; a refused quantity surfaces as a ServerException.
 */
#include "services/brokers/alpaca/AlpacaOrders.h"

#include "AlpacaTestSupport.h"
#include "core/result/ServerException.h"
#include "core/json/JsonWrite.h"

namespace zt {
namespace {

using test::asset;

// Decodes the ticker, then analyses the same asset record into the instrument's features, so
// "fractionable" decides the quantity rules later; decodeTicker's result is dereferenced, so the
// asset passed must decode to a ticker.
InstrumentPtr instrumentOf(const char* symbol, bool fractionable) {
    const Json a = asset(symbol, "us_equity", {{"fractionable", fractionable}});
    auto instrument = std::make_shared<Instrument>(*AlpacaRESTApi::decodeTicker(a));
    AlpacaRESTApi::analyzeInstrument(*instrument, a);
    return instrument;
}

// Leaving base empty keeps baseQuantity unset so a test can use a quote quantity instead; passing
// std::nullopt for tif sends the request with no time in force at all.
OrderRequestFields fields(InstrumentPtr instrument, std::optional<const char*> base,
                          std::optional<OrderTimeInForce> tif = OrderTimeInForce::DAY) {
    OrderRequestFields f;
    f.instrument = std::move(instrument);
    f.side = OrderSide::buy;
    f.timeInForce = tif;
    if (base) f.baseQuantity = BigFloat::parse(*base);
    return f;
}

// Comparing dumped strings makes every test below sensitive to key order, not only to keys and
// values.
std::string body(const OrderRequest& request) { return JsonWrite::dump(AlpacaOrders::newOrderBody(request)); }
std::string replacement(const OrderRequest& request) {
    return JsonWrite::dump(AlpacaOrders::replacementBody(request));
}

TEST(AlpacaOrders, BracketAndOtoBodiesInTheBrokersKeyOrder) {
    auto aapl = instrumentOf("AAPL", false);
    OrderRequestFields f = fields(aapl, "10");
    f.takeProfitPrice = BigFloat::parse("210.5");
    f.stopLossType = StopLossOrderType::stop_limit;
    f.stopLossPrice = BigFloat::parse("180");
    f.stopLossLimitPrice = BigFloat::parse("179.95");
    // With a take profit and a stop-limit stop loss both set, the class is "bracket" and the stop
    // loss carries both its stop and limit prices after the limit order's own fields.
    EXPECT_EQ(body(OrderRequestLimit(f, BigFloat::parse("190.25"))),
              R"({"side":"buy","type":"limit","time_in_force":"day","symbol":"AAPL","limit_price":190.25,"qty":10,)"
              R"("order_class":"bracket","take_profit":{"limit_price":210.5},)"
              R"("stop_loss":{"stop_price":180,"limit_price":179.95}})");

    // Clearing every stop-loss field leaves only the take profit, and one leg alone is encoded as
    // "oto", not "bracket".
    f.stopLossPrice.reset();
    f.stopLossType.reset();
    f.stopLossLimitPrice.reset();
    EXPECT_EQ(body(OrderRequestLimit(f, BigFloat::parse("190.25"))),
              R"({"side":"buy","type":"limit","time_in_force":"day","symbol":"AAPL","limit_price":190.25,"qty":10,)"
              R"("order_class":"oto","take_profit":{"limit_price":210.5}})");

    // A plain stop loss carries no limit price.
    f.takeProfitPrice.reset();
    // The limit price of 179 is set on purpose: the expected body shows it is dropped when the
    // type is a plain stop, and this stop loss alone still makes an "oto" order.
    f.stopLossType = StopLossOrderType::stop;
    f.stopLossPrice = BigFloat::parse("180");
    f.stopLossLimitPrice = BigFloat::parse("179");
    EXPECT_EQ(body(OrderRequestMarket(f)),
              R"({"side":"buy","type":"market","time_in_force":"day","symbol":"AAPL","qty":10,)"
              R"("order_class":"oto","stop_loss":{"stop_price":180}})");
}

TEST(AlpacaOrders, TimeInForceAndKindsOfNewOrdersAndReplacements) {
    auto aapl = instrumentOf("AAPL", true);
    // GTD has no Alpaca form: a new order keeps "gtc", its replacement sends none.
    const OrderRequestStop gtd(fields(aapl, "1", OrderTimeInForce::GTD), BigFloat::parse("99.5"));
    EXPECT_EQ(body(gtd), R"({"side":"buy","type":"stop","time_in_force":"gtc","symbol":"AAPL","stop_price":99.5,"qty":1})");
    // A replacement carries only the fields that may change; here it is quantity and stop price,
    // with no side, type or symbol.
    EXPECT_EQ(replacement(gtd), R"({"qty":1,"stop_price":99.5})");

    const OrderRequestTrailingStop byPrice(fields(aapl, "2", OrderTimeInForce::GTC), BigFloat::parse("1.5"),
                                           OrderTrailingStopType::Price);
    EXPECT_EQ(body(byPrice),
              R"({"side":"buy","type":"trailing_stop","time_in_force":"gtc","symbol":"AAPL","trail_price":1.5,"qty":2})");
    // The same trailing amount is "trail_price" in a new order but "trail" in a replacement, and a
    // GTC time in force is repeated in the replacement.
    EXPECT_EQ(replacement(byPrice), R"({"time_in_force":"gtc","qty":2,"trail":1.5})");
    const OrderRequestTrailingStop byPercent(fields(aapl, "2", OrderTimeInForce::IOC), BigFloat::parse("3"),
                                             OrderTrailingStopType::Percent);
    EXPECT_EQ(body(byPercent),
              R"({"side":"buy","type":"trailing_stop","time_in_force":"ioc","symbol":"AAPL","trail_percent":3,"qty":2})");

    // No time in force at all, so the replacement has no "time_in_force" key.
    const OrderRequestStopLimit stopLimit(fields(aapl, "0.5", std::nullopt), BigFloat::parse("101"),
                                          BigFloat::parse("100.5"));
    EXPECT_EQ(replacement(stopLimit), R"({"qty":0.5,"stop_price":101,"limit_price":100.5})");
    // A market replacement without a quantity carries only its time in force.
    EXPECT_EQ(replacement(OrderRequestMarket(fields(aapl, std::nullopt, OrderTimeInForce::FOK))),
              R"({"time_in_force":"fok"})");

    const std::vector<std::pair<OrderTimeInForce, const char*>> table{
        {OrderTimeInForce::GTC, "gtc"}, {OrderTimeInForce::IOC, "ioc"}, {OrderTimeInForce::FOK, "fok"},
        {OrderTimeInForce::OPG, "opg"}, {OrderTimeInForce::CLS, "cls"}, {OrderTimeInForce::DAY, "day"}};
    // Each mappable value is checked against its lowercase text; PO and an absent value give no
    // text.
    for (const auto& [tif, text] : table) EXPECT_EQ(AlpacaOrders::timeInForceText(tif), QString::fromLatin1(text));
    EXPECT_EQ(AlpacaOrders::timeInForceText(OrderTimeInForce::PO), std::nullopt);
    EXPECT_EQ(AlpacaOrders::timeInForceText(std::nullopt), std::nullopt);
}

TEST(AlpacaOrders, QuantitiesFollowTheFractionRules) {
    auto whole = instrumentOf("BRK.A", false);
    auto fractional = instrumentOf("AAPL", true);
    // 2.5 shares of an asset without fractions are refused, never rounded up.
    try {
        body(OrderRequestMarket(fields(whole, "2.5")));
        FAIL() << "2.5 shares were accepted";
    } catch (const ServerException& error) {
        // The exact message is compared so callers can rely on notFractionableMessage.
        EXPECT_EQ(error.toString(), AlpacaOrders::notFractionableMessage);
    }
    // Replacements apply the same fraction rule as new orders.
    EXPECT_THROW(replacement(OrderRequestMarket(fields(whole, "2.5"))), ServerException);
    // "3.000" is a whole number, so it passes and is sent as 3 with its trailing zeros dropped.
    EXPECT_EQ(body(OrderRequestMarket(fields(whole, "3.000"))),
              R"({"side":"buy","type":"market","time_in_force":"day","symbol":"BRK.A","qty":3})");
    EXPECT_EQ(body(OrderRequestMarket(fields(fractional, "2.5"))),
              R"({"side":"buy","type":"market","time_in_force":"day","symbol":"AAPL","qty":2.5})");

    // An amount in dollars needs fractions; its digits are sent as they are.
    OrderRequestFields amount = fields(fractional, std::nullopt);
    amount.side = OrderSide::sell;
    amount.quoteQuantity = BigFloat::parse("1234.123456789012345678");
    EXPECT_EQ(body(OrderRequestMarket(amount)),
              R"({"side":"sell","type":"market","time_in_force":"day","symbol":"AAPL","notional":1234.123456789012345678})");
    // The same dollar amount on an asset without fractions is refused.
    amount.instrument = whole;
    EXPECT_THROW(body(OrderRequestMarket(amount)), ServerException);
}

TEST(AlpacaOrders, OrdersDecodeWithTheirStatusAndKind) {
    const Ticker ticker = *AlpacaRESTApi::decodeTicker(asset("AAPL", "us_equity"));
    const Json item{{"id", "61e69015-8549-4bfd-b9c3-01e75843f47d"}, {"client_order_id", "eb9e2aaa"},
                    {"symbol", "AAPL"}, {"notional", "500"}, {"qty", nullptr}, {"filled_qty", "2.5"},
                    {"filled_avg_price", "199.9"}, {"status", "accepted_for_bidding"}, {"time_in_force", "day"},
                    {"type", "stop_limit"}, {"order_class", "bracket"}, {"side", "sell"}, {"limit_price", "201"},
                    {"stop_price", nullptr}, {"submitted_at", "2024-05-10T13:30:00.123456Z"},
                    {"updated_at", "2024-05-10T13:31:00Z"}};
    // With "notional" set and "qty" null, the quote quantity is 500 and the base quantity zero,
    // and "filled_qty" is expected in the quote field; a null "stop_price" decodes to zero.
    const Order order = AlpacaOrders::decodeOrder(item, ticker);
    EXPECT_EQ(order.orderId(), "61e69015-8549-4bfd-b9c3-01e75843f47d");
    // "accepted_for_bidding" is expected to count as a working order.
    EXPECT_EQ(order.status(), OrderStatus::working);
    EXPECT_EQ(order.timeInForce(), OrderTimeInForce::GTC);  // "day" is not read back
    EXPECT_EQ(order.orderType(), OrderType::stop_limit);
    EXPECT_EQ(order.orderClass(), OrderClass::bracket);
    EXPECT_EQ(order.side(), OrderSide::sell);
    EXPECT_EQ(order.origQuoteQty(), BigFloat::parse("500"));
    EXPECT_EQ(order.origBaseQty(), BigFloat::zero());
    EXPECT_EQ(order.filledQuoteQty(), BigFloat::parse("2.5"));
    EXPECT_EQ(order.filledBaseQty(), BigFloat::zero());
    EXPECT_EQ(*order.limitPrice(), BigFloat::parse("201"));
    EXPECT_EQ(*order.stopPrice(), BigFloat::zero());
    // The submitted time has microseconds (.123456) and is compared at millisecond precision
    // (.123).
    EXPECT_EQ(order.createdTime().toMSecsSinceEpoch(), QDateTime::fromString("2024-05-10T13:30:00.123Z", Qt::ISODateWithMs).toMSecsSinceEpoch());

    // A status text with no mapping here, such as "pending_review", decodes to undefined.
    const std::vector<std::pair<const char*, OrderStatus>> statuses{
        {"new", OrderStatus::working},          {"held", OrderStatus::working},
        {"partially_filled", OrderStatus::partially_filled}, {"filled", OrderStatus::filled},
        {"canceled", OrderStatus::canceled},    {"expired", OrderStatus::expired},
        {"replaced", OrderStatus::replaced},    {"pending_cancel", OrderStatus::pending_cancel},
        {"pending_replace", OrderStatus::pending_replace}, {"rejected", OrderStatus::rejected},
        {"done_for_day", OrderStatus::done_for_day}, {"pending_review", OrderStatus::undefined}};
    // Streaming the text names the failing status in the report.
    for (const auto& [text, status] : statuses) EXPECT_EQ(AlpacaOrders::decodeStatus(text), status) << text;
}

TEST(AlpacaOrders, ActivitiesBecomeTransactions) {
    const Json page = Json::parse(R"([
      {"id":"1","activity_type":"DIV","status":"executed","description":"Cash DIV","symbol":"AAPL","qty":"10","per_share_amount":"0.24","net_amount":"2.4","date":"2024-05-10"},
      {"id":"1b","activity_type":"DIV","status":"executed","description":"Cash DIV","symbol":"MSFT","quantity":"3","net_amount":"2.25","date":"2024-05-10"},
      {"id":"2","activity_type":"FEE","status":"executed","description":"REG fee","qty":0.1,"price":0.2,"date":"2024-05-11"},
      {"id":"3","activity_type":"CFEE","status":"executed","description":"crypto fee","net_amount":"-0.35","date":"2024-05-12"},
      {"id":"4","activity_type":"CSD","status":"executed","description":"deposit","net_amount":"1000","date":"2024-05-13"},
      {"id":"5","activity_type":"CSW","status":"executed","description":"withdrawal","net_amount":"-50","date":"2024-05-14"},
      {"id":"6","activity_type":"CSD","status":"canceled","description":"deposit","net_amount":"10","date":"2024-05-15"},
      {"id":"7","activity_type":"JNLC","status":"executed","net_amount":"10","date":"2024-05-15"},
      {"id":"8","activity_type":"FEE","status":"executed","description":"no amount","date":"2024-05-15"},
      {"id":"9","activity_type":"INT","status":"executed","description":"interest","net_amount":"1","date":"2024-05-15"}
    ])");
    // Ten records give six transactions: the canceled deposit, the JNLC record without a
    // description, the fee without any amount and the interest record are dropped.
    std::vector<Transaction> transactions = AlpacaOrders::decodeActivities(page);
    ASSERT_EQ(transactions.size(), 6u);
    EXPECT_EQ(transactions[0].type, TransactionType::dividend);
    // The description is not copied into a dividend's notes.
    EXPECT_EQ(transactions[0].notes, "");
    EXPECT_EQ(transactions[0].symbol, "AAPL");
    EXPECT_EQ(transactions[0].quantity, BigFloat::parse("10"));
    EXPECT_EQ(transactions[0].amount, BigFloat::parse("2.4"));
    EXPECT_EQ(transactions[0].amountCurrency, "USD");
    EXPECT_EQ(transactions[1].quantity, BigFloat::parse("3")) << "the older \"quantity\" is still read";
    // Erasing the second dividend shifts the later records down one index, so [1] is now the fee.
    transactions.erase(transactions.begin() + 1);
    // qty times price, each as its shortest decimal, multiplied exactly.
    EXPECT_EQ(transactions[1].type, TransactionType::feeOrCommission);
    // Exact decimal work gives 0.1 × 0.2 = 0.02, where double arithmetic would give
    // 0.020000000000000004.
    EXPECT_EQ(transactions[1].amount, BigFloat::parse("0.02"));
    EXPECT_EQ(transactions[1].notes, "REG fee");
    // A negative net amount keeps its sign.
    EXPECT_EQ(transactions[2].amount, BigFloat::parse("-0.35"));
    EXPECT_EQ(transactions[3].type, TransactionType::deposit);
    EXPECT_EQ(transactions[3].datetime.date(), QDate(2024, 5, 13));
    EXPECT_EQ(transactions[4].type, TransactionType::withdrawal);
}

}  // namespace
}  // namespace zt
