/*
 * Checks how Binance symbol entries become tickers and per-order-type feature rules, how the
 * connector loads instruments from exchangeInfo, and how the candle iterator pages history
 * backwards. The history tests replace the fixture's klines handler with a lambda that serves
 * `pages` in order and records each query in `asked`. Then they check which queries went out,
 * which bars came back, and which `problem()` the iterator reports. Clock, breaker and
 * cancellation behaviour is driven through the fixture's `clock` and `exchange`, so each test can
 * advance time or cut the exchange off without real waiting.
 */
#include <QUrlQuery>

#include "BinanceTestSupport.h"
#include "core/async/Cancellation.h"
#include "core/http/HttpErrors.h"
#include "services/brokers/binance/BinanceCandleSticksIterator.h"
#include "core/json/JsonRead.h"
#include "services/brokers/binance/BinanceTickerFeaturesRule.h"

namespace zt {
namespace {

using Action = InstrumentFeaturesAction;
using test::BinanceStandIn;
using test::symbolEntry;

// Linear search. The action lists are short and the tests only care about presence, not position.
bool has(const std::vector<Action>& actions, Action action) {
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

// The trading class is read from "permissions" when that array holds a known class. When it is
// empty, the nested "permissionSets" arrays are searched. The last step shows that without a
// "permissions" key the result is undefined, even though a set still holds SPOT.
TEST(BinanceSymbols, TradingClassComesFromPermissionsOrTheirSets) {
    Json entry = symbolEntry("BTCUSDT", "BTC", "USDT");
    EXPECT_EQ(BinanceTickerFeaturesRule::tradingClassOf(entry), TickerTradingClass::spot);
    entry["permissions"] = Json::array();
    EXPECT_EQ(BinanceTickerFeaturesRule::tradingClassOf(entry), TickerTradingClass::undefined);
    entry["permissionSets"] = Json::array({Json::array({"MARGIN", "TRD_GRP_004"})});
    EXPECT_EQ(BinanceTickerFeaturesRule::tradingClassOf(entry), TickerTradingClass::margin);
    entry["permissionSets"] = Json::array({Json::array({"TRD_GRP_002"}), Json::array({"SPOT"})});
    EXPECT_EQ(BinanceTickerFeaturesRule::tradingClassOf(entry), TickerTradingClass::spot);
    entry.erase("permissions");
    EXPECT_EQ(BinanceTickerFeaturesRule::tradingClassOf(entry), TickerTradingClass::undefined);

    // A ticker built from an entry takes its symbol's base and quote for fullName, as "ETH/BTC".
    // Broker id, exchange and market are the same for every entry.
    const Ticker ticker = BinanceTickerFeaturesRule::tickerFromSymbolEntry(symbolEntry("ETHBTC", "ETH", "BTC"));
    EXPECT_EQ(ticker.brokerId, QStringLiteral("Binance"));
    EXPECT_EQ(ticker.exchange, QStringLiteral("BINANCE"));
    EXPECT_EQ(ticker.fullName, QStringLiteral("ETH/BTC"));
    EXPECT_EQ(ticker.market, TickerMarket::crypto);
}

// The rule takes tick size from the first filter and the lot step from the second. It also fills
// the allowed order types and the full action list from the entry's flags.
TEST(BinanceSymbols, RuleReadsFiltersAndFlags) {
    Json entry = symbolEntry("BTCUSDT", "BTC", "USDT");
    auto rule = BinanceTickerFeaturesRule::fromSymbolEntry(entry);
    EXPECT_EQ(rule->tickSize, 0.01);
    EXPECT_EQ(rule->quoteMaxSize, 1000000.0);
    EXPECT_EQ(rule->baseMinSize, 0.00001);
    EXPECT_EQ(rule->allowedOrderTypes, (std::vector<OrderType>{OrderType::market, OrderType::limit, OrderType::stop,
                                                                OrderType::stop_limit, OrderType::trailing_stop}));
    EXPECT_TRUE(rule->allowedOrderClasses.empty());  // "ocoAllowed" adds nothing
    EXPECT_EQ(rule->allowedActionsList,
              (std::vector<Action>{Action::supportMarginTrading, Action::supportSL, Action::supportTP,
                                   Action::supportOfflineMarketData, Action::supportTicks, Action::supportFractionable,
                                   Action::useBaseQuantity, Action::useQuoteQuantity}));

    // A whole-number step ("1.00000000") means the base quantity cannot be split, so
    // supportFractionable is dropped.
    entry["filters"][1]["stepSize"] = "1.00000000";
    entry["isMarginTradingAllowed"] = false;  // its presence counts
    EXPECT_FALSE(has(BinanceTickerFeaturesRule::fromSymbolEntry(entry)->allowedActionsList, Action::supportFractionable));
    EXPECT_TRUE(has(BinanceTickerFeaturesRule::fromSymbolEntry(entry)->allowedActionsList, Action::supportMarginTrading));
    entry.erase("isMarginTradingAllowed");
    EXPECT_FALSE(has(BinanceTickerFeaturesRule::fromSymbolEntry(entry)->allowedActionsList, Action::supportMarginTrading));

    // A filter value that does not parse as a number fails the whole rule. The inner catch checks
    // the message and rethrows, so EXPECT_THROW still sees the exception type.
    entry["filters"][0]["tickSize"] = "abc";
    EXPECT_THROW(
        {
            try {
                BinanceTickerFeaturesRule::fromSymbolEntry(entry);
            } catch (const JsonFieldError& e) {
                EXPECT_STREQ(e.what(), "Invalid double");
                throw;
            }
        },
        JsonFieldError);
}

// `allowedActions` with no context returns the full list; with an order type it narrows it. Market
// orders keep quote quantity but lose SL/TP, limit orders keep SL/TP but lose quote quantity, and
// stop orders lose all three.
TEST(BinanceSymbols, RuleNarrowsActionsAndTimesInForcePerOrderType) {
    auto rule = BinanceTickerFeaturesRule::fromSymbolEntry(symbolEntry("BTCUSDT", "BTC", "USDT"));
    auto actionsFor = [&](OrderType type) { return rule->allowedActions(InstrumentFeaturesContext{type}); };
    EXPECT_EQ(rule->allowedActions(std::nullopt), rule->allowedActionsList);
    const auto market = actionsFor(OrderType::market);
    EXPECT_TRUE(has(market, Action::useQuoteQuantity));
    EXPECT_FALSE(has(market, Action::supportSL) || has(market, Action::supportTP));
    const auto limit = actionsFor(OrderType::limit);
    EXPECT_TRUE(has(limit, Action::supportSL) && has(limit, Action::supportTP));
    EXPECT_FALSE(has(limit, Action::useQuoteQuantity));
    const auto stop = actionsFor(OrderType::stop);
    EXPECT_FALSE(has(stop, Action::supportSL) || has(stop, Action::supportTP) || has(stop, Action::useQuoteQuantity));

    // Time in force: a stop order allows none, while stop-limit and the no-context case allow all
    // three.
    EXPECT_TRUE(rule->allowedTimeInForces(InstrumentFeaturesContext{OrderType::stop}).empty());
    const std::vector<OrderTimeInForce> all{OrderTimeInForce::GTC, OrderTimeInForce::FOK, OrderTimeInForce::IOC};
    EXPECT_EQ(rule->allowedTimeInForces(InstrumentFeaturesContext{OrderType::stop_limit}), all);
    EXPECT_EQ(rule->allowedTimeInForces(std::nullopt), all);
}

class BinanceInstruments : public test::BinanceFixture {};

// Creates an instrument from a restored ticker before connecting. Asking again returns the same
// pointer, which the load must keep rather than replace.
TEST_F(BinanceInstruments, LoadAddsEverySymbolInOneNotificationAndKeepsKnownInstruments) {
    exchange.exchangeInfo["symbols"] = Json::array({symbolEntry("BTCUSDT", "BTC", "USDT"), symbolEntry("ETHBTC", "ETH", "BTC")});
    BinanceBrokerConnector connector(dependencies());
    Ticker restored;
    restored.brokerId = QStringLiteral("Binance");
    restored.symbol = QStringLiteral("ETHBTC");
    const InstrumentPtr known = connector.findOrCreateInstrument(restored);
    EXPECT_EQ(connector.findOrCreateInstrument(restored), known);

    run(connector.connect());
    int events = 0;
    auto subscription = connector.spotApi().instruments()->listen([&](const auto&) { ++events; });
    const InstrumentListPtr list = run(connector.initialize());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0], known);  // kept, with the new rules
    EXPECT_TRUE(known->features().allows(Action::supportTicks));
    // The list's change notification is delivered later through the event loop, so the test pumps
    // it. Two symbols must still raise exactly one event.
    test::pumpUntil([&] { return events > 0; }, 500);
    EXPECT_EQ(events, 1);
    const auto call = exchange.callsTo(QStringLiteral("/api/v3/exchangeInfo")).at(0);
    // The exchangeInfo query is compared as raw text, so parameter order and values are part of
    // the contract.
    EXPECT_EQ(call.rawQuery, QStringLiteral("showPermissionSets=false&permissions=SPOT&symbolStatus=TRADING"));

    // After the load: known tickers are still served (a workspace read later keeps its charts).
    EXPECT_EQ(connector.findOrCreateInstrument(restored), known);
    Ticker unknown = restored;
    unknown.symbol = QStringLiteral("NEWCOIN");
    // One the exchange does not list keeps an unavailable instrument outside the list.
    const qsizetype listed = connector.spotApi().instruments()->size();
    // A ticker absent from the loaded symbols still gets an instrument, marked unavailable. It is
    // reused on the next call and never added to the listed instruments.
    const InstrumentPtr kept = connector.findOrCreateInstrument(unknown);
    EXPECT_FALSE(kept->isAvailable());
    EXPECT_EQ(connector.findOrCreateInstrument(unknown), kept);
    EXPECT_EQ(connector.spotApi().instruments()->size(), listed);
    EXPECT_FALSE(run(connector.initialize()));  // handed out once
}

// `initialize` before `connect` returns null without asking the exchange. After connecting, one
// entry missing a required key fails the load. Even so, the connector counts as loaded and both
// engines are started.
TEST_F(BinanceInstruments, AnEntryWithoutItsRequiredKeysFailsTheLoadButStillStartsTheEngines) {
    Json entry = symbolEntry("BTCUSDT", "BTC", "USDT");
    entry.erase("quoteOrderQtyMarketAllowed");
    exchange.exchangeInfo["symbols"] = Json::array({entry});
    BinanceBrokerConnector connector(dependencies());
    EXPECT_FALSE(run(connector.initialize()));  // not connected: nothing loaded
    EXPECT_TRUE(exchange.callsTo(QStringLiteral("/api/v3/exchangeInfo")).empty());
    run(connector.connect());
    EXPECT_FALSE(failureOf(connector.initialize()).isEmpty());
    EXPECT_TRUE(connector.isLoaded());
    EXPECT_TRUE(ordersEngine->isRunning());
    EXPECT_TRUE(transactionsEngine->isRunning());
}

// Builds one kline row with open time `time`, the given close as the fifth field and close time
// `time + 1`. The iterator reads the row's time and close from these positions.
Json kline(qint64 time, const char* close) {
    return Json::array({time, "1.0", "2.0", "0.5", close, "10.0", time + 1, "0", 1, "0", "0", "0"});
}

// `asked` records every klines query in order, and the Nth query gets `pages[N-1]`. Once the pages
// run out, the handler answers 400 with code -1121, which the iterator treats as an unknown
// symbol.
class BinanceHistory : public test::BinanceFixture {
protected:
    std::vector<QUrlQuery> asked;
    std::vector<Json> pages;

    void SetUp() override {
        exchange.klines = [this](const QUrlQuery& query) {
            asked.push_back(query);
            if (asked.size() > pages.size()) return BinanceStandIn::json(400, {{"code", -1121}, {"msg", "Invalid symbol."}});
            return BinanceStandIn::json(200, pages[asked.size() - 1]);
        };
    }
    // Each call builds a fresh connector that is destroyed on return. The returned iterator must
    // therefore keep working without it.
    std::shared_ptr<AbstractCandleStickIterator> iterator(InstrumentTimeframe timeframe) {
        BinanceBrokerConnector connector(dependencies());
        Ticker ticker;
        ticker.brokerId = QStringLiteral("Binance");
        ticker.symbol = QStringLiteral("BTCUSDT");
        return connector.createCandlesIterator(ticker, timeframe);
    }
};

// With t0 = 1700000000000 rounded down to a whole hour (1699999200000), the first page holds bars
// t0-1h and t0. The iterator hands them out newest first, then the second page's t0-5h bar.
TEST_F(BinanceHistory, PagesGoBackwardsFromOneMillisecondBeforeTheOldestBar) {
    const qint64 hour = 3600000;
    const qint64 t0 = 1700000000000 / hour * hour;
    pages = {Json::array({kline(t0 - hour, "1"), kline(t0, "2")}), Json::array({kline(t0 - 5 * hour, "3")})};
    auto it = iterator(InstrumentTimeframe::h1);
    std::vector<qint64> times;
    while (run(it->moveNext())) times.push_back(it->current()->time);
    EXPECT_EQ(times, (std::vector<qint64>{t0, t0 - hour, t0 - 5 * hour}));
    ASSERT_EQ(asked.size(), 3u);  // the third page failed: the end
    // The first request carries no time window or limit, so the exchange answers with its latest
    // bars.
    EXPECT_FALSE(asked[0].hasQueryItem(QStringLiteral("startTime")));
    EXPECT_FALSE(asked[0].hasQueryItem(QStringLiteral("endTime")));
    EXPECT_FALSE(asked[0].hasQueryItem(QStringLiteral("limit")));
    EXPECT_EQ(asked[0].queryItemValue(QStringLiteral("interval")), QStringLiteral("1h"));
    // The next window ends 1 ms before the oldest bar seen. It starts 200 hours earlier: endTime =
    // t0-1h-1 and startTime = t0-1h-200h.
    EXPECT_EQ(asked[1].queryItemValue(QStringLiteral("endTime")).toLongLong(), t0 - hour - 1);
    EXPECT_EQ(asked[1].queryItemValue(QStringLiteral("startTime")).toLongLong(), t0 - hour - 200 * hour);
    EXPECT_FALSE(run(it->moveNext()));  // never a bar twice
}

// The history tells why it ended early: a symbol the exchange does not list, an exchange out of
// reach; a page that ends the data tells nothing.
TEST_F(BinanceHistory, AnEarlyEndTellsAnUnknownSymbolOrAnExchangeOutOfReach) {
    // No pages: the first request gets the -1121 refusal, reported as unknownSymbol.
    pages = {};
    auto unknown = iterator(InstrumentTimeframe::h1);
    EXPECT_FALSE(run(unknown->moveNext()));
    EXPECT_EQ(unknown->problem(), CandleHistoryProblem::unknownSymbol);

    // One empty page is a normal end of data and reports no problem.
    pages = {Json::array()};
    asked.clear();
    auto ended = iterator(InstrumentTimeframe::h1);
    EXPECT_FALSE(run(ended->moveNext()));
    EXPECT_EQ(ended->problem(), CandleHistoryProblem::none);

    // An exchange that stops answering is reported as unreachable. `answerAgain` must succeed so
    // later tests in the fixture can reach it.
    exchange.stopAnswering();
    auto down = iterator(InstrumentTimeframe::h1);
    EXPECT_FALSE(run(down->moveNext()));
    EXPECT_EQ(down->problem(), CandleHistoryProblem::unreachable);
    ASSERT_TRUE(exchange.answerAgain());
}

// An exchange that is out of service, rate-limits this address or is held back by the client's
// breaker leaves the chart out of reach, never "no data".
TEST_F(BinanceHistory, AnExchangeOutOfServiceOrHeldBackIsOutOfReach) {
    // Each refusal status, and whether it should open the client's breaker: 503 and 429 do, 418
    // does not.
    const struct {
        const char* name;
        int status;
        bool opensTheBreaker;
    } refusals[] = {{"server errors", 503, true}, {"rate limit", 429, true}, {"banned address", 418, false}};
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        clock->advance(std::chrono::seconds(31));  // the breaker of the case before closes
        exchange.klines = [&refusal](const QUrlQuery&) {
            return BinanceStandIn::json(refusal.status, {{"code", -1003}, {"msg", "Too much request weight used."}});
        };
        auto refused = iterator(InstrumentTimeframe::h1);
        EXPECT_FALSE(run(refused->moveNext()));
        EXPECT_EQ(refused->problem(), CandleHistoryProblem::unreachable);
        // A 418 opens no breaker, so there is nothing more to check for it.
        if (!refusal.opensTheBreaker) continue;
        // The breaker is open now: the next chart is refused without a call, for the same reason.
        const size_t calls = exchange.callsTo(QStringLiteral("/api/v3/klines")).size();
        // A different timeframe is used, so the refusal cannot come from a cached answer for the
        // first chart.
        auto held = iterator(InstrumentTimeframe::d1);
        EXPECT_FALSE(run(held->moveNext()));
        EXPECT_EQ(held->problem(), CandleHistoryProblem::unreachable);
        EXPECT_EQ(exchange.callsTo(QStringLiteral("/api/v3/klines")).size(), calls);
    }
}

TEST_F(BinanceHistory, MonthlyWindowsFollowTheCalendar) {
    const qint64 march2024 = 1709251200000;  // 2024-03-01T00:00:00Z
    // The second page is empty, so the history ends after the single monthly bar.
    pages = {Json::array({kline(march2024, "1")}), Json::array()};
    auto it = iterator(InstrumentTimeframe::M1);
    EXPECT_TRUE(run(it->moveNext()));
    EXPECT_FALSE(run(it->moveNext()));  // an empty window ends the history
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].queryItemValue(QStringLiteral("interval")), QStringLiteral("1M"));
    // As with hourly bars, the next window ends 1 ms before the oldest bar.
    EXPECT_EQ(asked[1].queryItemValue(QStringLiteral("endTime")).toLongLong(), march2024 - 1);
    // 200 calendar months before March 2024: July 2007.
    EXPECT_EQ(asked[1].queryItemValue(QStringLiteral("startTime")).toLongLong(), 1183248000000);
}

// A reader that goes cancels its read: the page request waiting between two attempts ends at
// once, the read raises the cancellation rather than handing a short history, and nothing is
// told of the exchange.
TEST_F(BinanceHistory, ACancelledReadEndsItsRequestAtOnceAndRaisesTheCancellation) {
    const qint64 hour = 3600000;
    const qint64 t0 = 1700000000000 / hour * hour;
    // The first request returns one bar; every later one fails with 503. The client is left
    // waiting to retry, which is the state the cancellation must cut short.
    exchange.klines = [&](const QUrlQuery& query) {
        asked.push_back(query);
        if (asked.size() == 1) return BinanceStandIn::json(200, Json::array({kline(t0, "1")}));
        return BinanceStandIn::json(503, {{"code", -1001}, {"msg", "Internal error; unable to process your request."}});
    };
    auto it = iterator(InstrumentTimeframe::h1);
    const auto cancellation = std::make_shared<Cancellation>();
    it->setCancellation(cancellation);
    // `take(500)` runs as a task so the test can pump events and cancel it while it is suspended.
    auto read = test::startTask(it->take(500));
    // Waits until the second request has failed and a retry sleep is pending on the clock.
    ASSERT_TRUE(test::pumpUntil([&] { return asked.size() == 2 && clock->hasPendingSleep(); }));
    cancellation->cancel();
    // The cancellation must end the task right away, without advancing the clock.
    ASSERT_TRUE(read->done);
    EXPECT_THROW(read->get(), HttpCancelledError);
    // The pending retry sleep is removed, and the iterator reports no problem, since cancellation
    // is not a fault of the exchange.
    EXPECT_FALSE(clock->hasPendingSleep());
    EXPECT_EQ(it->problem(), CandleHistoryProblem::none);
    EXPECT_FALSE(run(it->moveNext()));  // a cancelled reader asks nothing more
    EXPECT_EQ(asked.size(), 2u);
}

// An object where an array of rows is expected ends iteration quietly instead of throwing.
TEST_F(BinanceHistory, AMalformedPageEndsTheHistoryWithoutRaising) {
    pages = {Json{{"unexpected", "object"}}};
    auto it = iterator(InstrumentTimeframe::d1);
    EXPECT_FALSE(run(it->moveNext()));
}

}  // namespace
}  // namespace zt
