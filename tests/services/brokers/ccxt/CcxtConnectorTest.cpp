/*
 * Tests how CcxtBrokerConnector turns what the ccxt stub returns into capabilities, instruments,
 * live statistics, orders, positions and transactions, and how it closes positions and reports
 * refused orders. Most tests build a ConnectedExchange, which starts the stub engine, loads
 * exchangeStub or a variant of it as the stub's configuration, and connects through a prompt that
 * already holds a key. Later configureStub calls replace single responses, so each test changes
 * only what it checks. Polling runs on a FakeClock: the tests advance it and pump events until the
 * expected updates arrive. Recorded calls, read with callsOf after clearCalls, show what the
 * connector sent to the library and in what order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <qcoro/qcorotask.h>

#include "CcxtTestSupport.h"
#include "core/result/ServerException.h"
#include "services/brokers/ccxt/CcxtBrokerConnector.h"
#include "services/brokers/ccxt/CcxtPeriodicUpdater.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;
using namespace std::chrono_literals;

namespace {

// Builds a market entry in the library's form. base is the text before the slash and quote is the
// next four characters after it, so BTC/USDT:USDT gives BTC and USDT. Keys in extra are added, or
// replace these defaults.
Json market(const std::string& symbol, const std::string& type, Json extra = Json::object()) {
    const auto slash = symbol.find('/');
    Json m = {{"id", symbol}, {"symbol", symbol}, {"type", type},
              {"base", symbol.substr(0, slash)}, {"quote", symbol.substr(slash + 1, 4)}};
    for (auto& [k, v] : extra.items()) m[k] = v;
    return m;
}

// The stub configuration most tests share. The has flags decide order types and quantity actions,
// timeframes and features decide timeframes and time in force, and responses hold what each
// library call returns. Among the markets, OLD/USDT is inactive and BAD has a numeric symbol;
// these are the two the instrument test expects to be dropped.
Json exchangeStub() {
    // In fetchBalance only the per-currency entries BTC and USDT become balances; info, free,
    // used, total, timestamp and datetime are not read as currencies, and USDT's missing used
    // amount shows as 0.
    return {
        {"has", {{"createMarketOrder", true}, {"createLimitOrder", true}, {"createStopOrder", false},
                 {"createStopLimitOrder", true}, {"createOrderWithTakeProfitAndStopLoss", false},
                 {"createMarketBuyOrderWithCost", true}, {"fetchPositions", true}, {"fetchOrders", true}}},
        {"timeframes", {{"1m", "1m"}, {"12h", "12H"}, {"1h", "1H"}, {"1M", "1M"}}},
        {"precisionMode", 2},
        {"features", {{"spot", {{"createOrder", {{"timeInForce", {{"IOC", true}, {"FOK", false}, {"PO", true},
                                                                  {"GTD", true}}}}}}}}},
        {"responses",
         {{"loadMarkets",
           {{"BTC/USDT", market("BTC/USDT", "spot", {{"active", true},
                                                   {"precision", {{"amount", 5}, {"price", 1}}},
                                                   {"limits", {{"amount", {{"min", 0.0001}}}, {"cost", {{"min", 5}}}}}})},
            {"ETH/USDT", market("ETH/USDT", "spot")},
            {"OLD/USDT", market("OLD/USDT", "spot", {{"active", false}})},
            {"BTC/USDT:USDT", market("BTC/USDT:USDT", "swap")},
            {"BAD", {{"id", "BAD"}, {"symbol", 42}}}}},
          {"fetchBalance",
           {{"info", {{"raw", 1}}}, {"free", {{"BTC", 1}}}, {"used", {{"BTC", 0}}}, {"total", {{"BTC", 1}}},
            {"timestamp", 1}, {"datetime", "x"},
            {"BTC", {{"free", 0.5}, {"used", 0.25}, {"total", 0.75}}}, {"USDT", {{"free", 100}}}}}}}};
}

// Connects one exchange on a fake clock through a prompt that supplies key, secret and passphrase
// with a true final flag, and asks to remember them. The connector holds a raw pointer to the
// prompt; members are destroyed in reverse order, so the connector goes before the prompt, clock
// and bundle it uses.
struct ConnectedExchange {
    explicit ConnectedExchange(const QString& name = QStringLiteral("OKX"), Json stub = exchangeStub()) {
        // The connection test sees one setSandboxMode call and a paper portfolio named sandbox
        // with these values.
        prompt->entered = BrokerApiKey{QStringLiteral("key"), QStringLiteral("secret"), QStringLiteral("pass"), true};
        prompt->remember = true;
        CcxtBrokerConnector::Dependencies deps;
        deps.keyPrompt = prompt.get();
        deps.bridge.bundlePath = bundle.path();
        deps.bridge.clock = clock;
        connector = std::make_unique<CcxtBrokerConnector>(name, deps);
        // The engine is started before connect so that the stub can be configured first; connect
        // then reads these has flags and responses.
        awaitTask(connector->ccxt().initializeJSEngine());
        configureStub(connector->ccxt(), stub);
        EXPECT_TRUE(awaitTask(connector->connect()));
    }
    // Disconnects on the fake clock in the destructor body, before any member is destroyed.
    ~ConnectedExchange() { disconnectOnFakeClock(*connector, *clock); }

    CCXTWrapper& ccxt() { return connector->ccxt(); }

    CcxtStubBundle bundle;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::unique_ptr<CcxtKeyPrompt> prompt = std::make_unique<CcxtKeyPrompt>();
    std::unique_ptr<CcxtBrokerConnector> connector;
};

TEST(CcxtBrokerConnector, ADialogLeftEmptyConnectsNothing) {
    CcxtStubBundle bundle;
    CcxtKeyPrompt prompt;
    CcxtBrokerConnector::Dependencies deps;
    deps.keyPrompt = &prompt;
    deps.bridge.bundlePath = bundle.path();
    CcxtBrokerConnector connector(QStringLiteral("KuCoin"), deps);
    // No key is entered in the prompt, so connect returns false after showing the dialog once.
    EXPECT_FALSE(awaitTask(connector.connect()));
    EXPECT_EQ(prompt.shown, 1);
    // This exchange's dialog asks for a passphrase but offers no sandbox switch.
    EXPECT_TRUE(prompt.lastRequest.showPassphrase);
    EXPECT_FALSE(prompt.lastRequest.showSandboxSwitch);
    // Giving up on an empty dialog leaves the script engine unstarted.
    EXPECT_FALSE(connector.ccxt().isStarted());
    EXPECT_FALSE(connector.isConnected());
}

TEST(CcxtBrokerConnector, ConnectionReadsCapabilitiesTimeframesAndTheAccount) {
    ConnectedExchange exchange;
    CcxtBrokerConnector& connector = *exchange.connector;
    EXPECT_TRUE(connector.isConnected());
    // remember was set, so the entered key is saved once.
    EXPECT_EQ(exchange.prompt->saved, 1);
    EXPECT_TRUE(exchange.prompt->lastRequest.showSandboxSwitch);
    EXPECT_EQ(callsOf(exchange.ccxt(), "setSandboxMode").size(), 1u);

    // "12h" has no timeframe; the map's order is kept; d1 stays the default.
    EXPECT_EQ(connector.support().timeframes,
              (std::vector<InstrumentTimeframe>{InstrumentTimeframe::m1, InstrumentTimeframe::h1, InstrumentTimeframe::M1}));
    EXPECT_EQ(connector.support().defaultTimeframe, InstrumentTimeframe::d1);
    EXPECT_TRUE(connector.support().supportPositions);

    const RulePtr& rule = connector.brokerRule();
    ASSERT_TRUE(rule);
    // market, limit and stop_limit follow the createMarketOrder, createLimitOrder and
    // createStopLimitOrder flags; createStopOrder is false, so plain stop is missing.
    EXPECT_EQ(rule->allowedOrderTypes,
              (std::vector<OrderType>{OrderType::market, OrderType::limit, OrderType::stop_limit}));
    // Quote quantities appear here, where createMarketBuyOrderWithCost comes together with market
    // orders; base quantities are offered in every case tested, the capability table included.
    EXPECT_EQ(rule->allowedActionsList, (std::vector<InstrumentFeaturesAction>{
                                            InstrumentFeaturesAction::useQuoteQuantity,
                                            InstrumentFeaturesAction::useBaseQuantity}));

    const auto portfolio = awaitTask(connector.getPortfolio());
    ASSERT_TRUE(portfolio);
    EXPECT_EQ(portfolio->name, "sandbox");
    EXPECT_TRUE(portfolio->isPaper);
    // Only BTC and USDT become balances, with free and used from their own entries.
    EXPECT_EQ(portfolio->balances, (std::vector<Balance>{{QStringLiteral("BTC"), 0.5, 0.25, QString()},
                                                        {QStringLiteral("USDT"), 100, 0, QString()}}));
}

TEST(CcxtBrokerConnector, CapabilityTable) {
    struct Case {
        Json has;
        std::vector<OrderType> types;
        std::vector<InstrumentFeaturesAction> actions;
    };
    using A = InstrumentFeaturesAction;
    // An empty has map gives no order types and only base quantities; stop orders with the
    // take-profit and stop-loss flag give stop, SL and TP, and in neither case does the cost flag
    // add quote quantities.
    const std::vector<Case> cases = {
        {Json::object(), {}, {A::useBaseQuantity}},
        {{{"createStopOrder", true}, {"createOrderWithTakeProfitAndStopLoss", true},
          {"createMarketBuyOrderWithCost", true}},
         {OrderType::stop},
         {A::supportSL, A::supportTP, A::useBaseQuantity}},
        // Cost orders without the legs' flag: not offered.
        {{{"createMarketBuyOrderWithCost", true}}, {}, {A::useBaseQuantity}},
    };
    CcxtStubBundle bundle;
    CcxtBrokerConnector connector(QStringLiteral("Kraken"), stubDependencies(bundle));
    for (const Case& c : cases) {
        Json info = Json::object();
        for (const auto& [key, value] : c.has.items())
            info["has" + std::string(1, static_cast<char>(std::toupper(key[0]))) + key.substr(1)] = value;
        // Replaces the connector's stored exchange info outright, so analyzeConnection sees only
        // this case's flags and nothing left from the case before.
        const_cast<Json&>(connector.exchangeInfo()) = info;
        // Called directly, since this connector was never connected.
        connector.analyzeConnection();
        EXPECT_EQ(connector.brokerRule()->allowedOrderTypes, c.types) << c.has.dump();
        EXPECT_EQ(connector.brokerRule()->allowedActionsList, c.actions) << c.has.dump();
    }
}

TEST(CcxtBrokerConnector, PrecisionFollowsThePrecisionMode) {
    CcxtStubBundle bundle;
    CcxtBrokerConnector connector(QStringLiteral("Kraken"), stubDependencies(bundle));
    CCXTMarket market;
    market.type = QStringLiteral("spot");
    market.amountPrecision = 4;
    market.pricePrecision = 0.5;
    struct Case {
        int mode;
        double base;
        double quote;
    };
    // The same amount precision 4 and price precision 0.5 under each mode: as tick sizes they are
    // kept as 4 and 0.5, as decimal places they become 10^-4 and 10^-0.5, and as significant
    // digits both steps come out as 1e-8.
    for (const Case& c : {Case{CcxtBrokerConnector::tickSize, 4, 0.5}, Case{CcxtBrokerConnector::decimalPlaces, 1e-4, std::pow(10, -0.5)},
                          Case{CcxtBrokerConnector::significantDigits, 1e-8, 1e-8}}) {
        const_cast<Json&>(connector.exchangeInfo()) = {{"precisionMode", c.mode}};
        const RulePtr rule = connector.instrumentRule(market);
        EXPECT_DOUBLE_EQ(*rule->baseStepSize, c.base) << c.mode;
        EXPECT_DOUBLE_EQ(*rule->quoteStepSize, c.quote) << c.mode;
        // The market has no limits, and both minimum sizes come out as 1e-8 in every mode.
        EXPECT_DOUBLE_EQ(*rule->baseMinSize, 1e-8);
        EXPECT_DOUBLE_EQ(*rule->quoteMinSize, 1e-8);
    }
}

TEST(CcxtBrokerConnector, MarketsBecomeInstrumentsOnce) {
    ConnectedExchange exchange;
    CcxtBrokerConnector& connector = *exchange.connector;
    // A chart opened before the connection made the instrument under the symbol without "/".
    const InstrumentPtr early = connector.findOrCreateInstrument(
        tickerOf(QStringLiteral("OKX"), QStringLiteral("BTCUSDT")));

    const InstrumentListPtr list = awaitTask(connector.initialize());
    ASSERT_TRUE(list);
    std::vector<QString> symbols;
    for (const InstrumentPtr& instrument : *list) symbols.push_back(instrument->ticker().symbol);
    // Inactive and unreadable markets are left out; a perpetual swap is in, its positions need it.
    EXPECT_EQ(symbols, (std::vector<QString>{QStringLiteral("BTC/USDT"), QStringLiteral("ETH/USDT"),
                                             QStringLiteral("BTC/USDT:USDT")}));
    EXPECT_EQ(early->ticker().symbol, "BTC/USDT");
    EXPECT_EQ(early->ticker().baseAsset, "BTC");

    const TickerFeatures& features = early->features();
    EXPECT_DOUBLE_EQ(*features.baseStepSize(), 1e-5);  // 5 decimal places
    // The price precision 1 likewise gives a 0.1 step; the minimums come from limits.amount.min
    // and limits.cost.min.
    EXPECT_DOUBLE_EQ(*features.quoteStepSize(), 0.1);
    EXPECT_DOUBLE_EQ(*features.baseMinSize(), 0.0001);
    EXPECT_DOUBLE_EQ(*features.quoteMinSize(), 5);
    // Time in force comes from features.spot.createOrder.timeInForce: FOK is false and left out,
    // and the others come as GTD, IOC, PO rather than in the stub's order.
    EXPECT_EQ(features.allowedTimeInForces(), (std::vector<OrderTimeInForce>{OrderTimeInForce::GTD, OrderTimeInForce::IOC,
                                                                            OrderTimeInForce::PO}));
    EXPECT_FALSE(features.allows(InstrumentFeaturesAction::supportCancelReplace));
    // The instrument's order types are the same as the broker rule's from the has flags.
    EXPECT_EQ(features.allowedOrderTypes(),
              (std::vector<OrderType>{OrderType::market, OrderType::limit, OrderType::stop_limit}));

    EXPECT_FALSE(awaitTask(connector.initialize()));  // once in the connector's life
}

TEST(CcxtBrokerConnector, APollCycleUpdatesStatisticsAndTheLiveBarOfEachTimeframe) {
    ConnectedExchange exchange;
    CcxtBrokerConnector& connector = *exchange.connector;
    awaitTask(connector.initialize());
    const InstrumentPtr btc = connector.findOrCreateInstrument(
        tickerOf(QStringLiteral("OKX"), QStringLiteral("BTC/USDT")));
    const qint64 now = exchange.clock->nowMs();
    // One day in milliseconds; the older candle lies one day back and gives the reference close.
    const qint64 day = 86'400'000;
    // fetchOHLCVBatch answers, for each symbol, rows of time, open, high, low, close and volume.
    configureStub(exchange.ccxt(),
                  {{"responses",
                    {{"fetchTickers", {{"BTC/USDT", {{"baseVolume", 12.5}, {"ask", 101}, {"bid", 99}, {"last", 100.5},
                                                     {"timestamp", now}, {"askVolume", nullptr}}}}},
                     {"fetchOHLCVBatch", {{"BTC/USDT", Json::array({Json::array({now - day, 80, 95, 79, 90, 1}),
                                                                  Json::array({now, 90, 102, 89, 100, 1})})}}}}}});
    int stats = 0;
    std::vector<CandleStick> m1Bars, h1Bars;
    auto s1 = connector.subscribeToTickerStatsUpdates(btc, [&](const auto&) { ++stats; });
    TickerWithTimeFrame m1{btc, InstrumentTimeframe::m1}, h1{btc, InstrumentTimeframe::h1};
    auto s2 = connector.subscribeToCandlesticksUpdates(m1, [&](const auto& e) { m1Bars.push_back(*e.info); });
    auto s3 = connector.subscribeToCandlesticksUpdates(h1, [&](const auto& e) { h1Bars.push_back(*e.info); });
    // Cleared after subscribing, so the fetchTickers count below comes from the cycle alone.
    clearCalls(exchange.ccxt());

    // Waits until the fake clock reports a next due time; advancing it 100 ms then runs the first
    // cycle.
    ASSERT_TRUE(pumpUntil([&] { return exchange.clock->nextDueIn().has_value(); }));
    exchange.clock->advance(100ms);  // the first cycle
    // Waits both for the stats callback and for the clock to hold a pending sleep again, so the
    // first cycle has finished.
    ASSERT_TRUE(pumpUntil([&] { return stats > 0 && exchange.clock->hasPendingSleep(); }, 10000));

    EXPECT_DOUBLE_EQ(btc->stats.volume24h, 12.5);
    EXPECT_DOUBLE_EQ(btc->stats.ask, 101);
    EXPECT_DOUBLE_EQ(btc->stats.reference.close, 90);
    EXPECT_DOUBLE_EQ(btc->stats.current.close, 100);
    // The change is the current close 100 less the reference close 90 from the candles, not the
    // ticker's last price 100.5.
    EXPECT_DOUBLE_EQ(btc->stats.priceChange, 10);
    ASSERT_EQ(m1Bars.size(), 1u);
    ASSERT_EQ(h1Bars.size(), 1u);
    // Each live bar starts at now floored to its timeframe: now / 60000 * 60000 for a minute, and
    // the same with 3600000 for an hour.
    EXPECT_EQ(m1Bars[0].time, now / 60'000 * 60'000);
    EXPECT_EQ(h1Bars[0].time, now / 3'600'000 * 3'600'000);
    // Both bars start from the ticker's last price 100.5, so open, high, low and close are all
    // equal.
    for (const CandleStick& bar : {m1Bars[0], h1Bars[0]}) {
        EXPECT_EQ(bar.open, 100.5);
        EXPECT_EQ(bar.high, 100.5);
        EXPECT_EQ(bar.low, 100.5);
        EXPECT_EQ(bar.close, 100.5);
    }
    const Json tickers = callsOf(exchange.ccxt(), "fetchTickers");
    ASSERT_EQ(tickers.size(), 1u);
    // One fetchTickers call for the cycle, asking only for the subscribed symbol.
    EXPECT_EQ(tickers[0][1], Json({"BTC/USDT"}));
    s1.cancel();
    s2.cancel();
    s3.cancel();
}

// A ticker without ask or volume, and no daily candles (so no previous close), shows those
// figures and the change as no value rather than as 0 or as a change against 0.
TEST(CcxtBrokerConnector, MissingFiguresShowNoValueAndNoChangeIsMeasuredAgainstZero) {
    ConnectedExchange exchange;
    CcxtBrokerConnector& connector = *exchange.connector;
    awaitTask(connector.initialize());
    const InstrumentPtr btc = connector.findOrCreateInstrument(
        tickerOf(QStringLiteral("OKX"), QStringLiteral("BTC/USDT")));
    configureStub(exchange.ccxt(),
                  {{"responses",
                    {{"fetchTickers", {{"BTC/USDT", {{"baseVolume", nullptr}, {"ask", nullptr}, {"bid", 99},
                                                     {"last", 100.5}, {"timestamp", exchange.clock->nowMs()}}}}},
                     {"fetchOHLCVBatch", Json::object()}}}});
    int stats = 0;
    auto subscription = connector.subscribeToTickerStatsUpdates(btc, [&](const auto&) { ++stats; });
    ASSERT_TRUE(pumpUntil([&] { return exchange.clock->nextDueIn().has_value(); }));
    exchange.clock->advance(100ms);
    ASSERT_TRUE(pumpUntil([&] { return stats > 0 && exchange.clock->hasPendingSleep(); }, 10000));

    // A null ask and a null baseVolume become NaN, not 0; bid and last, which are given, are kept.
    EXPECT_TRUE(std::isnan(btc->stats.ask));
    EXPECT_TRUE(std::isnan(btc->stats.volume24h));
    EXPECT_DOUBLE_EQ(btc->stats.bid, 99);
    EXPECT_DOUBLE_EQ(btc->stats.current.close, 100.5);
    EXPECT_TRUE(std::isnan(btc->stats.priceChange)) << btc->stats.priceChange;
    EXPECT_TRUE(std::isnan(btc->stats.priceChangeRatio));
    subscription.cancel();
}

TEST(CcxtBrokerConnector, OrdersHistoryPositionsAndTransfersAreConverted) {
    ConnectedExchange exchange;
    CcxtBrokerConnector& connector = *exchange.connector;
    awaitTask(connector.initialize());
    configureStub(exchange.ccxt(),
                  {{"responses",
                    {{"fetchOrders", Json::array({{{"id", "1"}, {"symbol", "BTC/USDT"}, {"type", "limit"}, {"side", "buy"},
                                                   {"amount", 2}, {"filled", 1}, {"price", 0}, {"triggerPrice", 95},
                                                   {"status", "held"}, {"timestamp", 1000}},
                                                  {{"id", "2"}, {"symbol", "XRP/USDT"}, {"type", "market"}, {"side", "sell"},
                                                   {"status", "open"}, {"timestamp", 900}},
                                                  {{"id", "3"}, {"symbol", "ETH/USDT"}, {"type", "trigger"}, {"side", "sell"},
                                                   {"status", "weird"}, {"average", 7}}})},
                     {"fetchPositions", Json::array({{{"symbol", "BTC/USDT"}, {"contracts", -2}, {"entryPrice", 50}},
                                                     {{"symbol", "BTC/USDT:USDT"}, {"contracts", 1}},
                                                     {{"symbol", "ETH/USDT"}, {"contracts", 2}, {"side", "short"},
                                                      {"entryPrice", 110}},
                                                     {{"symbol", "ETH/USDT"}, {"contracts", 3}, {"side", "long"}},
                                                     {{"id", "p7"}, {"symbol", "BTC/USDT"}, {"contracts", -1}},
                                                     {{"id", nullptr}, {"symbol", "BTC/USDT"}, {"contracts", 1}},
                                                     "unreadable"})},
                     {"fetchDeposits", Json::array({{{"id", "d"}, {"type", "deposit"}, {"status", "ok"}, {"currency", "USDT"},
                                                     {"amount", 10}, {"timestamp", 5000}}})},
                     {"fetchWithdrawals", Json::array({{{"id", "w"}, {"type", "withdrawal"}, {"status", "ok"},
                                                        {"currency", "BTC"}, {"amount", 1}}})},
                     {"fetchMyTrades", Json::array({{{"id", "t1"}, {"symbol", "BTC/USDT"}, {"side", "buy"}, {"cost", 10},
                                                     {"fee", {{"cost", 0.1}, {"currency", "USDT"}}}, {"timestamp", 7000}},
                                                    {{"id", "t2"}, {"symbol", "BTC/USDT"}, {"side", "buy"}, {"cost", 10},
                                                     {"fee", {{"cost", 0}, {"currency", "USDT"}}}}})}}}});

    const auto orders = awaitTask(connector.fetchOrdersHistoric());
    ASSERT_EQ(orders.size(), 2u);  // XRP is not an instrument
    EXPECT_EQ(orders[0]->orderId(), "3");  // no time: first
    // The library type trigger is read as market, and the unknown status weird as undefined.
    EXPECT_EQ(orders[0]->orderType(), OrderType::market);
    EXPECT_EQ(orders[0]->status(), OrderStatus::undefined);
    const Order& limit = *orders[1];
    // A limit order with a triggerPrice becomes stop_limit, and the status held counts as working.
    EXPECT_EQ(limit.orderType(), OrderType::stop_limit);
    EXPECT_EQ(limit.status(), OrderStatus::working);
    EXPECT_EQ(limit.origBaseQty(), BigFloat::num(2));
    EXPECT_EQ(limit.filledBaseQty(), BigFloat::num(1));
    EXPECT_EQ(*limit.stopPrice(), BigFloat::num(95));
    EXPECT_EQ(*limit.limitPrice(), BigFloat::num(0));  // the library's price
    // The order gives no time in force, and GTC is used.
    EXPECT_EQ(limit.timeInForce(), OrderTimeInForce::GTC);
    EXPECT_EQ(limit.createdTime().toMSecsSinceEpoch(), 1000);

    const auto positions = awaitTask(connector.fetchPositions());
    // Seven entries come back; the plain string is the only one that is not an object.
    ASSERT_EQ(positions.size(), 6u);  // only the unreadable one is skipped
    // With no side, the sign of contracts decides: -2 is short, kept as a quantity of -2, and the
    // id is made from the symbol and the side.
    EXPECT_EQ(positions[0]->side, PositionSide::short_);
    EXPECT_EQ(positions[0]->qty, BigFloat::num(-2));
    EXPECT_EQ(positions[0]->avgEntryPrice, BigFloat::num(50));
    EXPECT_EQ(positions[0]->id, "BTC/USDT_short");
    EXPECT_EQ(positions[1]->ticker.symbol, "BTC/USDT:USDT");  // the swap's, shown too
    // The library's form: unsigned contracts and a side. A short of 2 entered at 110 and now at
    // 100 has gained 20.
    Position& eth = *positions[2];
    EXPECT_EQ(eth.side, PositionSide::short_);
    EXPECT_EQ(eth.qty, BigFloat::num(-2));
    eth.currentPrice = BigFloat::num(100);
    // (current 100 − entry 110) × quantity −2 = 20.
    EXPECT_EQ(eth.PnL(), BigFloat::num(20));
    EXPECT_EQ(positions[3]->side, PositionSide::long_);
    EXPECT_EQ(positions[3]->qty, BigFloat::num(3));
    // A hedged account's two sides of one symbol are two rows.
    EXPECT_EQ(eth.id, "ETH/USDT_short");
    EXPECT_EQ(positions[3]->id, "ETH/USDT_long");
    EXPECT_EQ(positions[4]->id, "p7");  // the exchange's own id when it gives one
    // A null id falls back to symbol and side, just like a missing one.
    EXPECT_EQ(positions[5]->id, "BTC/USDT_long");
    // Ids stay from one fetch to the next, so the rows keep their selection.
    exchange.clock->advance(std::chrono::seconds(5));
    const auto again = awaitTask(connector.fetchPositions());
    ASSERT_EQ(again.size(), positions.size());
    for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i]->id, positions[i]->id) << i;

    const auto transactions = awaitTask(connector.getTransactions());
    ASSERT_EQ(transactions.size(), 2u);  // the withdrawal has no time; the second trade no fee
    EXPECT_EQ(transactions[0].type, TransactionType::deposit);
    EXPECT_EQ(transactions[0].amount, BigFloat::num(10));
    EXPECT_EQ(transactions[0].amountCurrency, "USDT");
    EXPECT_EQ(transactions[1].type, TransactionType::feeOrCommission);
    // The fee of t1, 0.1 USDT, is booked as a negative amount with the trade id in the notes; the
    // trades add no transactions of their own.
    EXPECT_EQ(transactions[1].amount, BigFloat::num(-0.1));
    EXPECT_EQ(transactions[1].notes, "Fees for the trade: t1");

    // Replacing an order throws a ServerException.
    EXPECT_THROW(awaitTask(connector.replaceOrderRequest(orders[1], nullptr)), ServerException);
}

// What ccxt gives for derivatives (okx's reading of its account): unsigned contracts of a
// contract size, a side, the mark price and the unrealised P&L in the settlement currency.
Json derivativePositions() {
    return Json::array({
        // A perpetual swap, long 3 contracts of 0.01 BTC.
        {{"symbol", "BTC/USDT:USDT"}, {"contracts", 3}, {"contractSize", 0.01}, {"side", "long"},
         {"entryPrice", 50000}, {"markPrice", 51000}, {"unrealizedPnl", 30}, {"marginMode", "cross"},
         {"hedged", false}, {"inverse", false}},
        // A dated future, short 4 contracts of 0.01 BTC, with a mark price and no P&L figure.
        {{"symbol", "BTC/USDT:USDT-250328"}, {"contracts", 4}, {"contractSize", 0.01}, {"side", "short"},
         {"entryPrice", 60000}, {"markPrice", 59000}, {"marginMode", "isolated"}, {"hedged", false}},
        // A swap the instrument list does not hold, without mark price or P&L.
        {{"symbol", "SOL/USDT:USDT"}, {"contracts", 10}, {"contractSize", 1}, {"side", "long"}, {"entryPrice", 150}},
        // An inverse swap: 2 contracts of 100 USD at 50000, P&L in BTC.
        {{"symbol", "BTC/USD:BTC"}, {"contracts", 2}, {"contractSize", 100}, {"side", "long"}, {"entryPrice", 50000},
         {"markPrice", 51000}, {"unrealizedPnl", 0.0000784}, {"inverse", true}},
    });
}

// exchangeStub with closePosition and createOrder turned on, linear swaps allowing IOC but not
// GTD, and markets for the swap, the dated future and the inverse swap with their contract sizes.
// SOL/USDT:USDT gets no market, so the position test meets a position outside the instrument list.
Json derivativesExchange() {
    Json stub = exchangeStub();
    stub["has"]["closePosition"] = true;
    stub["has"]["createOrder"] = true;
    stub["features"]["swap"] = {{"linear", {{"createOrder", {{"timeInForce", {{"IOC", true}, {"GTD", false}}}}}}},
                                {"inverse", nullptr}};
    Json& markets = stub["responses"]["loadMarkets"];
    markets["BTC/USDT:USDT"] = market("BTC/USDT:USDT", "swap", {{"contractSize", 0.01}});
    markets["BTC/USDT:USDT-250328"] = market("BTC/USDT:USDT-250328", "future", {{"contractSize", 0.01}});
    markets["BTC/USD:BTC"] = market("BTC/USD:BTC", "swap", {{"contractSize", 100}});
    stub["responses"]["fetchPositions"] = derivativePositions();
    return stub;
}

// Linear search by symbol, returning nullptr when none matches, which the tests use to check that
// a market is not listed.
InstrumentPtr instrumentOf(const InstrumentListPtr& list, const QString& symbol) {
    for (const InstrumentPtr& instrument : *list)
        if (instrument->ticker().symbol == symbol) return instrument;
    return nullptr;
}

// Prints the P&L, or none when there is no P&L, so expected figures compare as text.
QString pnlText(const Position& position) {
    const std::optional<BigFloat> pnl = position.PnL();
    return pnl ? QString::fromStdString(pnl->toString()) : QStringLiteral("none");
}

TEST(CcxtBrokerConnector, DerivativePositionsShowInTheBaseAssetWithTheExchangesFiguresUntilAPriceComes) {
    ConnectedExchange exchange(QStringLiteral("OKX"), derivativesExchange());
    CcxtBrokerConnector& connector = *exchange.connector;
    const InstrumentListPtr instruments = awaitTask(connector.initialize());
    ASSERT_TRUE(instruments);
    // A perpetual swap is an instrument, traded as a future, with its own time in force.
    const InstrumentPtr swap = instrumentOf(instruments, "BTC/USDT:USDT");
    ASSERT_TRUE(swap);
    EXPECT_EQ(swap->ticker().tradingClass, TickerTradingClass::future);
    EXPECT_EQ(swap->ticker().baseAsset, "BTC");
    // From features.swap.linear, IOC is true and GTD false, so IOC is the only time in force.
    EXPECT_EQ(swap->features().instrumentRule()->allowedTIFs, std::vector<OrderTimeInForce>{OrderTimeInForce::IOC});
    // SOL/USDT:USDT has no market, so it is not in the list before positions are fetched.
    EXPECT_FALSE(instrumentOf(instruments, "SOL/USDT:USDT"));

    const auto positions = awaitTask(connector.fetchPositions());
    ASSERT_EQ(positions.size(), 4u) << "every position the exchange reports";
    struct Shown {
        const char* symbol;
        PositionSide side;
        const char* qty;
        const char* price;  // "none": no price yet
        const char* pnl;
    };
    // The swap: 3 × 0.01 long, the exchange's P&L. The future: 4 × 0.01 short at the mark
    // price, P&L -0.04 × (59000 - 60000). The unlisted swap: no price, no P&L. The inverse
    // swap: 200 USD at 50000 is 0.004 BTC, its P&L from the mark price in USD.
    const Shown expected[] = {{"BTC/USDT:USDT", PositionSide::long_, "0.03", "51000", "30"},
                              {"BTC/USDT:USDT-250328", PositionSide::short_, "-0.04", "59000", "40"},
                              {"SOL/USDT:USDT", PositionSide::long_, "10", "none", "none"},
                              {"BTC/USD:BTC", PositionSide::long_, "0.004", "51000", "4"}};
    // The inverse swap's P&L is worked out, 0.004 × (51000 − 50000) = 4, instead of taking the
    // exchange's 0.0000784 in BTC.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Position& p = *positions[i];
        const Shown& e = expected[i];
        EXPECT_EQ(p.ticker.symbol, e.symbol) << i;
        EXPECT_EQ(p.side, e.side) << i;
        EXPECT_EQ(p.qty, BigFloat::parse(e.qty)) << i;
        EXPECT_EQ(p.currentPrice ? QString::fromStdString(p.currentPrice->toString()) : QStringLiteral("none"),
                  e.price) << i;
        EXPECT_EQ(pnlText(p), e.pnl) << i;
    }
    // The unlisted market got an instrument, so its live price can be followed.
    const InstrumentPtr sol = instrumentOf(instruments, "SOL/USDT:USDT");
    ASSERT_TRUE(sol);
    EXPECT_EQ(sol->ticker().quoteAsset, "USDT");
    EXPECT_EQ(sol->ticker().tradingClass, TickerTradingClass::future);
    EXPECT_EQ(positions[2]->ticker, sol->ticker());

    // A live price replaces the exchange's figures.
    positions[0]->setLivePrice(BigFloat::num(52000));
    // 0.03 × (52000 − 50000) = 60 takes the place of the exchange's 30.
    EXPECT_EQ(pnlText(*positions[0]), "60");
}

TEST(CcxtBrokerConnector, ClosingSendsThePositionsOwnSideOnlyInHedgeModeOrAReduceOnlyOrderOfItsContracts) {
    // OKX: the library's closePosition, in the position's margin mode.
    {
        ConnectedExchange exchange(QStringLiteral("OKX"), derivativesExchange());
        CcxtBrokerConnector& connector = *exchange.connector;
        awaitTask(connector.initialize());
        auto positions = awaitTask(connector.fetchPositions());
        ASSERT_EQ(positions.size(), 4u);
        clearCalls(exchange.ccxt());
        // positions[1] is the dated future, reported with hedged false, so it is in one-way mode.
        awaitTask(connector.closePosition(positions[1]));
        Json hedged = derivativePositions();
        hedged[0]["hedged"] = true;
        // The positions are fetched again at close time: this later answer marks the swap hedged,
        // and that is what makes its long side go with the close.
        configureStub(exchange.ccxt(), {{"responses", {{"fetchPositions", hedged}}}});
        awaitTask(connector.closePosition(positions[0]));
        const Json closes = callsOf(exchange.ccxt(), "closePosition");
        ASSERT_EQ(closes.size(), 2u);
        // One-way mode: no side, the exchange closes the symbol's position.
        EXPECT_EQ(closes[0], Json({"closePosition", "BTC/USDT:USDT-250328", "$undefined", {{"marginMode", "isolated"}}}));
        EXPECT_EQ(closes[1], Json({"closePosition", "BTC/USDT:USDT", "long", {{"marginMode", "cross"}}}));
        // When the library has closePosition, no order is created.
        EXPECT_TRUE(callsOf(exchange.ccxt(), "createOrder").empty());

        // Gone since: nothing is sent. A refusal reads in the exchange's words.
        configureStub(exchange.ccxt(), {{"responses", {{"fetchPositions", Json::array()}}}});
        // Nothing is sent here; the count of three below is the two closes above and the refused
        // one.
        EXPECT_EQ(failureOnClock(connector.closePosition(positions[1]), *exchange.clock, 60000),
                  "No open position of BTC/USDT:USDT-250328");
        configureStub(exchange.ccxt(),
                      {{"responses", {{"fetchPositions", derivativePositions()},
                                      {"closePosition", {{"$error", R"(okx {"code":"51000","data":[],"msg":"Parameter posSide error "})"},
                                                         {"$class", "BadRequest"}}}}}});
        // The message is the msg of the JSON that follows the exchange name, with its trailing
        // space trimmed.
        EXPECT_EQ(failureOnClock(connector.closePosition(positions[1]), *exchange.clock, 60000),
                  "Failed to close the position: Parameter posSide error");
        EXPECT_EQ(callsOf(exchange.ccxt(), "closePosition").size(), 3u);
    }
    // Bybit's library has no closePosition: a reduce-only market order of the position's
    // contracts (4, not the 0.04 BTC shown), on the opposite side.
    Json bybit = derivativesExchange();
    bybit["has"]["closePosition"] = false;
    ConnectedExchange exchange(QStringLiteral("Bybit"), bybit);
    CcxtBrokerConnector& connector = *exchange.connector;
    awaitTask(connector.initialize());
    auto positions = awaitTask(connector.fetchPositions());
    ASSERT_EQ(positions.size(), 4u);
    // The position shows 4 × 0.01 = 0.04 of the base asset, but the close below sends the 4
    // contracts.
    EXPECT_EQ(positions[1]->qty, BigFloat::parse("-0.04"));
    clearCalls(exchange.ccxt());
    awaitTask(connector.closePosition(positions[1]));
    Json hedged = derivativePositions();
    hedged[0]["hedged"] = true;
    configureStub(exchange.ccxt(), {{"responses", {{"fetchPositions", hedged}}}});
    awaitTask(connector.closePosition(positions[0]));
    const Json orders = callsOf(exchange.ccxt(), "createOrder");
    ASSERT_EQ(orders.size(), 2u);
    // The short future is closed with a buy and the long swap with a sell; the swap, marked hedged
    // in the fresh answer, also gets hedged true beside reduceOnly.
    EXPECT_EQ(orders[0], Json({"createOrder", "BTC/USDT:USDT-250328", "market", "buy", 4, "$undefined", {{"reduceOnly", true}}}));
    EXPECT_EQ(orders[1], Json({"createOrder", "BTC/USDT:USDT", "market", "sell", 3, "$undefined",
                               {{"reduceOnly", true}, {"hedged", true}}}));
    EXPECT_TRUE(callsOf(exchange.ccxt(), "closePosition").empty());
}

// Bitfinex's library gives a position's size, signed, as its notional and no contracts.
TEST(CcxtBrokerConnector, BitfinexPositionsTakeTheirSizeFromTheNotional) {
    Json bitfinex = derivativesExchange();
    bitfinex["has"]["closePosition"] = false;
    bitfinex["responses"]["fetchPositions"] = Json::array(
        {{{"id", "142"}, {"symbol", "BTC/USD"}, {"notional", -0.25}, {"contracts", nullptr}, {"side", "short"},
          {"entryPrice", 30000}, {"unrealizedPnl", 125}, {"marginMode", "isolated"}}});
    ConnectedExchange exchange(QStringLiteral("Bitfinex"), bitfinex);
    CcxtBrokerConnector& connector = *exchange.connector;
    awaitTask(connector.initialize());
    const auto positions = awaitTask(connector.fetchPositions());
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0]->qty, BigFloat::parse("-0.25"));
    EXPECT_EQ(pnlText(*positions[0]), "125");
    clearCalls(exchange.ccxt());
    awaitTask(connector.closePosition(positions[0]));
    // With closePosition turned off, the close is a reduce-only market buy of 0.25, the size of
    // the short notional.
    EXPECT_EQ(callsOf(exchange.ccxt(), "createOrder"),
              Json::array({{"createOrder", "BTC/USD", "market", "buy", 0.25, "$undefined", {{"reduceOnly", true}}}}));
}

TEST(CcxtBrokerConnector, ARefusedOrderReadsInTheExchangesWordsAndLogsTheLibrarysClass) {
    // The log text checked at the end is read from this folder.
    test::TempSupportFolder folder;
    ConnectedExchange exchange;
    CcxtBrokerConnector& connector = *exchange.connector;
    const InstrumentListPtr instruments = awaitTask(connector.initialize());
    configureStub(exchange.ccxt(),
                  {{"responses",
                    {{"createOrder",
                      {{"$error", R"(okx {"code":"1","data":[{"clOrdId":"c1","ordId":"","sCode":"51008","sMsg":"Order failed. Insufficient USDT balance in account.","tag":""}],"msg":"All operations failed"})"},
                       {"$class", "InsufficientFunds"}}}}}});
    OrderRequestFields fields;
    fields.instrument = instrumentOf(instruments, "BTC/USDT");
    fields.side = OrderSide::buy;
    fields.baseQuantity = BigFloat::parse("0.001");
    // The message comes from sMsg in the data array, not from the outer msg All operations failed.
    EXPECT_EQ(failureOnClock(connector.executeOrderRequest(std::make_shared<OrderRequestMarket>(fields)), *exchange.clock,
                             60000),
              "Failed to create the order: Order failed. Insufficient USDT balance in account.");
    // The log keeps the library's error class and the raw error text, which the message shown to
    // the user leaves out.
    EXPECT_TRUE(folder.logText().contains("InsufficientFunds: Eval failed: okx {")) << folder.logText().toStdString();
    EXPECT_TRUE(folder.logText().contains("okx refused an order")) << folder.logText().toStdString();
}

}  // namespace
