#include <QElapsedTimer>

#include "../background_sync/InstantClock.h"
#include "BinanceHistoryStandIn.h"
#include "BinanceTestSupport.h"
#include "services/brokers/binance/background_engine/BinanceBackgroundEngineSpotOrders.h"
#include "support/TestSupport.h"

namespace zt::test {
namespace {

using namespace std::chrono_literals;

// 20 August 2017, noon: the history reaches back two 30-day windows to 14 July 2017.
const QDateTime startTime(QDate(2017, 8, 20), QTime(12, 0));
// Ten days before startTime, so these records fall inside the newer of the two history windows.
const qint64 t0 = QDateTime(QDate(2017, 8, 10), QTime(9, 30)).toMSecsSinceEpoch();

Json ordersOf(const std::string& symbol, int count) {
    Json list = Json::array();
    for (int id = 1; id <= count; ++id) list.push_back(orderRecord(symbol, id, "LIMIT"));
    return list;
}

class BinanceHistoryTest : public ::testing::Test {
protected:
    TempSupportFolder home;
    // The clock starts at startTime, so the history windows are measured back from 20 August 2017.
    std::shared_ptr<InstantClock> clock = std::make_shared<InstantClock>(startTime.toMSecsSinceEpoch());
    BinanceStandIn exchange{*clock};
    BinanceHistoryStandIn history{exchange};
    UserTradingContext tradingContext;
    TestWorkspace workspace{&tradingContext};
    std::shared_ptr<FakeKeyPrompt> prompt = std::make_shared<FakeKeyPrompt>();
    std::unique_ptr<BinanceBrokerConnector> connector;

    void SetUp() override {
        exchange.exchangeInfo = Json{{"symbols", Json::array({symbolEntry("BTCUSDT", "BTC", "USDT"),
                                                              symbolEntry("ETHUSDT", "ETH", "USDT")})}};
    }
    void TearDown() override {
        // Disconnecting before the reset ends the workers while the connector still exists; the
        // log check then covers the whole session.
        if (connector) await(connector->disconnect());
        connector.reset();
        const QString log = home.logText();
        EXPECT_FALSE(log.contains(QString::fromLatin1(BinanceStandIn::apiKey)));
        EXPECT_FALSE(log.contains(QString::fromLatin1(BinanceStandIn::apiSecret)));
    }

    template <typename T>
    T await(QCoro::Task<T> task) {
        auto outcome = startTask(std::move(task));
        // Pumps the event loop, since the task's steps and replies arrive through it; a task that
        // never ends fails this expectation.
        EXPECT_TRUE(pumpUntil([&] { return outcome->done; }));
        return outcome->get();
    }
    void await(QCoro::Task<> task) {
        auto outcome = startTask(std::move(task));
        EXPECT_TRUE(pumpUntil([&] { return outcome->done; }));
        outcome->get();
    }

    // Signs in on the stand-in and loads the instruments, which starts the jobs asked for.
    void startJobs(bool orders, bool transactions) {
        BinanceBrokerConnector::Dependencies d;
        d.settings = std::make_shared<BinanceBrokerSettings>();
        d.settings->restUrl = exchange.restUrl();
        d.settings->wsUrl = exchange.wsUrl();
        d.settings->wsApiUrl = exchange.wsApiUrl();
        d.clock = clock;
        SmartHttpClient::Options options;
        options.clock = clock;
        d.httpClient = std::make_shared<SmartHttpClient>(QStringLiteral("binance"), nullptr, options);
        d.historyClient = d.httpClient;
        d.keyPrompt = prompt;
        d.workspace = &workspace;
        if (!orders) d.spotOrdersEngine = std::make_shared<IdleBinanceBackgroundEngine>();
        if (!transactions) d.transactionsEngine = std::make_shared<IdleBinanceBackgroundEngine>();
        // 5h is the long pause that these tests count and hold, and the 250 ms value reappears
        // among the delays checked in the first test.
        d.historyPacing = BinanceHistoryPacing{clock, 250ms, 500ms, 5h};
        connector = std::make_unique<BinanceBrokerConnector>(std::move(d));
        ASSERT_TRUE(await(connector->connect()));
        // The account stream's timers would fire at once on this clock: these tests do without it.
        await(connector->spotWs().stopUserDataStream());
        await(connector->initialize());
    }

    Portfolio portfolio() const { return *connector->spotApi().portfolio(); }
    std::vector<OrderPtr> storedOrders() const { return *tradingContext.findOrders(QStringLiteral("Binance"), portfolio()); }
    std::vector<Transaction> storedTransactions() const {
        return *tradingContext.transactions.find(QStringLiteral("Binance"), portfolio());
    }
    // Long pauses asked for so far (one per finished cycle and job).
    int longPauses() const {
        const auto delays = clock->requestedDelays();
        // 5 h is 18 000 000 ms; each finished cycle of each job asks for one such delay.
        return int(std::count(delays.begin(), delays.end(), qint64(5 * 3600 * 1000)));
    }
    // Waits until the only job has ended its count-th cycle and is held in its long pause, and the
    // main side has handled every message of the cycle: the job posts them all before it asks for
    // the pause.
    bool waitForCycleEnd(int count) {
        // heldCount(5h) == 1 confirms the pause is actually held rather than let through, before
        // the posted events are drained.
        return pumpUntil([&] { return longPauses() == count && clock->heldCount(5h) == 1; }) && pumpPostedEvents();
    }
    std::vector<BinanceStandIn::Call> callsTo(const char* path, const char* name = nullptr, const char* value = nullptr) const {
        std::vector<BinanceStandIn::Call> out;
        for (const auto& call : exchange.callsTo(QString::fromLatin1(path)))
            if (!name || param(call, QString::fromLatin1(name)) == QString::fromLatin1(value)) out.push_back(call);
        return out;
    }
};

TEST_F(BinanceHistoryTest, OrdersOfEverySymbolAreStoredUnderSymbolAndIdAndASecondPassAddsNothing) {
    history.orders["BTCUSDT"] = ordersOf("BTCUSDT", 1300);
    history.orders["ETHUSDT"] = ordersOf("ETHUSDT", 5);
    // Holding from 30 min catches every 5 h pause. The single pass lets the first pause fire at
    // once, so a second pass runs and its pause is the one held.
    clock->holdLongTimers(30min);
    clock->passTimers(5h, 1);
    startJobs(true, false);
    // 1305 is 1300 BTC plus 5 ETH orders; the second pass must store none again, and up to 30 s is
    // allowed.
    ASSERT_TRUE(pumpUntil([&] { return clock->heldCount(5h) == 1 && storedOrders().size() == 1305; }, 30000))
        << storedOrders().size();

    const auto btc = callsTo("/api/v3/allOrders", "symbol", "BTCUSDT");
    // 1300 orders with limit 1000: the first page returns ids 1..1000 and is full, so the next
    // page starts from orderId 1000 and returns 301 records, which ends the symbol.
    ASSERT_EQ(btc.size(), 4u);  // two pages in each of two passes
    EXPECT_EQ(paramNames(btc[0]), (QStringList{"timestamp", "recvWindow", "symbol", "limit", "signature"}));
    EXPECT_EQ(param(btc[0], "limit"), "1000");
    EXPECT_EQ(paramNames(btc[1]), (QStringList{"timestamp", "recvWindow", "symbol", "limit", "orderId", "signature"}));
    // The next page starts at the last id seen, not one past it, so order 1000 comes twice and is
    // stored once, under symbol and id.
    EXPECT_EQ(param(btc[1], "orderId"), "1000");
    EXPECT_EQ(paramNames(btc[2]), paramNames(btc[0]));  // each pass starts without an id
    // 5 ETH orders fill no page, so each of the two passes makes one call.
    EXPECT_EQ(callsTo("/api/v3/allOrders", "symbol", "ETHUSDT").size(), 2u);

    int ethOrders = 0;
    for (const OrderPtr& order : storedOrders()) ethOrders += order->ticker().symbol == QLatin1String("ETHUSDT");
    EXPECT_EQ(ethOrders, 5);
    const auto delays = clock->requestedDelays();
    // The 250 ms pacing delay was asked for at least as many times as there were BTC calls.
    EXPECT_GE(std::count(delays.begin(), delays.end(), 250), 4);
}

TEST_F(BinanceHistoryTest, AnUnreadableOrderPageEndsItsSymbolWithAnErrorAndTheNextSymbolIsStillFetched) {
    history.orders["BTCUSDT"] = ordersOf("BTCUSDT", 3);
    history.orders["ETHUSDT"] = ordersOf("ETHUSDT", 2);
    ScriptedReply notJson;
    notJson.body = "<html>maintenance</html>";
    // Only BTC fails: the two stored orders are ETH's, fetched with a single call after BTC ended
    // with the error.
    exchange.inject(QStringLiteral("GET /api/v3/allOrders"), notJson);
    clock->holdLongTimers(30min);
    startJobs(true, false);
    ASSERT_TRUE(pumpUntil([&] { return clock->heldCount(5h) == 1 && storedOrders().size() == 2; }));
    EXPECT_EQ(callsTo("/api/v3/allOrders", "symbol", "ETHUSDT").size(), 1u);
    EXPECT_TRUE(home.logText().contains(QStringLiteral("Binance order history of BTCUSDT: ") +
                                        BinanceRestApi::malformedReplyMessage));
}

TEST_F(BinanceHistoryTest, ARetryAfterHoldsTheNextRequestBackByThatTime) {
    struct Case {
        int status;
        int seconds;
    };
    // A 429 is waited out by the HTTP client; a ban (418) ends the symbol and the job waits.
    for (const Case c : {Case{429, 7}, Case{418, 120}}) {
        SCOPED_TRACE(c.status);
        history.orders["BTCUSDT"] = ordersOf("BTCUSDT", 1);
        history.orders["ETHUSDT"] = ordersOf("ETHUSDT", 1);
        exchange.inject(QStringLiteral("GET /api/v3/allOrders"),
                        BinanceStandIn::json(c.status, Json{{"code", -1003}, {"msg", "Too much request weight used"}},
                                             {{"Retry-After", QByteArray::number(c.seconds)}}));
        clock->holdLongTimers(30min);
        const size_t before = exchange.callsTo(QStringLiteral("/api/v3/allOrders")).size();
        startJobs(true, false);
        ASSERT_TRUE(pumpUntil([&] { return clock->heldCount(5h) == 1; }));
        const auto calls = exchange.callsTo(QStringLiteral("/api/v3/allOrders"));
        ASSERT_GE(calls.size(), before + 2);
        // The gap between the refused call and the next one must span at least the Retry-After,
        // e.g. 7 s gives 7000 ms or more.
        EXPECT_GE(calls[before + 1].receivedMs - calls[before].receivedMs, c.seconds * 1000LL);
        // Each case ends with its own connector gone, so the next case starts fresh; before
        // offsets the calls counted from earlier cases.
        await(connector->disconnect());
        connector.reset();
    }
}

struct Expected {
    TransactionType type;
    const char* amount;
    const char* currency;
    const char* notes;
};

TEST_F(BinanceHistoryTest, EveryKindOfRecordBecomesItsTransactions) {
    history.deposits = Json::array({depositRecord("d1", t0, "100.5")});
    history.withdrawals = Json::array({{{"id", "w1"}, {"amount", "20"}, {"asset", "BTC"}, {"status", 6},
                                        {"applyTime", QDateTime::fromMSecsSinceEpoch(t0, Qt::UTC)
                                                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                          .toStdString()}}});
    Json fiatDeposit = fiatRecord("f1", t0, "250.00");
    // Without totalFee, the fee transaction has amount 0 and notes "Fiat deposit fee: null".
    fiatDeposit.erase("totalFee");
    history.fiatOrders["0"] = Json::array({fiatDeposit});
    history.fiatOrders["1"] = Json::array({fiatRecord("f2", t0 + 1, "80.00")});
    history.conversions = Json::array({{{"quoteId", "q1"}, {"orderId", 940708407462087195LL}, {"orderStatus", "SUCCESS"},
                                        {"fromAsset", "USDT"}, {"fromAmount", "20"}, {"toAsset", "BNB"},
                                        {"toAmount", "0.06154036"}, {"createTime", t0 + 2}}});
    history.fiatPayments["0"] = Json::array({{{"orderNo", "p1"}, {"fiatCurrency", "EUR"}, {"obtainAmount", "4.4"},
                                              {"cryptoCurrency", "ETH"}, {"createTime", t0 + 3}}});
    history.fiatPayments["1"] = Json::array({{{"orderNo", "p2"}, {"fiatCurrency", "EUR"}, {"obtainAmount", "0.5"},
                                              {"cryptoCurrency", "BTC"}, {"createTime", t0 + 3}}});
    history.trades["BTCUSDT"] = Json::array({tradeRecord("BTCUSDT", 7, t0 + 4, "0.001"),
                                             tradeRecord("BTCUSDT", 8, t0 + 4, "0.001")});
    clock->holdLongTimers(30min);
    startJobs(false, true);
    // 12 transactions: 1 deposit, 1 withdrawal, 2 each for the two fiat orders and the conversion,
    // 1 per fiat payment and 1 fee per trade.
    ASSERT_TRUE(pumpUntil([&] { return clock->heldCount(5h) == 1 && storedTransactions().size() == 12; }))
        << storedTransactions().size();

    using T = TransactionType;
    // Listed in the order in which the transactions are stored, which this loop compares index by
    // index.
    const Expected expected[] = {
        {T::deposit, "100.5", "USDT", "Deposit status: 1"},
        {T::deposit, "250.00", "EUR", "Fiat deposit"},
        {T::feeOrCommission, "0", "EUR", "Fiat deposit fee: null"},
        {T::deposit, "0.06154036", "BNB", "Convert from 20 USDT to 0.06154036 BNB"},
        {T::withdrawal, "20", "BTC", "Withdrawal status: 6"},
        {T::withdrawal, "80.00", "EUR", "Fiat withdrawal"},
        {T::feeOrCommission, "1.50", "EUR", "Fiat withdrawal fee: 1.50"},
        {T::withdrawal, "20", "USDT", "Convert withdrawal from 20 USDT to 0.06154036 BNB"},
        {T::deposit, "4.4", "ETH", "Crypto deposit via fiat payment"},
        {T::withdrawal, "-0.5", "BTC", "Crypto withdrawal via fiat sale"},
        {T::feeOrCommission, "0.001", "BNB", "Trade fee for trade ID: 7"},
        {T::feeOrCommission, "0.001", "BNB", "Trade fee for trade ID: 8"},
    };
    const auto stored = storedTransactions();
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const Transaction& t = stored[i];
        EXPECT_EQ(t.type, expected[i].type);
        EXPECT_EQ(t.amount, BigFloat::parse(expected[i].amount)) << t.amount.toString();
        EXPECT_EQ(t.amountCurrency, QString::fromLatin1(expected[i].currency));
        EXPECT_EQ(t.notes, QString::fromLatin1(expected[i].notes));
        EXPECT_EQ(t.quantity, BigFloat::zero());
    }
    EXPECT_EQ(stored[0].datetime.toMSecsSinceEpoch(), t0);
    EXPECT_EQ(stored[4].datetime.toMSecsSinceEpoch(), t0 / 1000 * 1000);  // the text time has whole seconds
    EXPECT_EQ(stored[10].symbol, QStringLiteral("BTCUSDT"));
    EXPECT_EQ(stored[10].datetime, stored[11].datetime);

    // Two windows back to 14 July 2017, adjacent ones sharing their boundary.
    const auto deposits = callsTo("/sapi/v1/capital/deposit/hisrec");
    // Two windows reach back to 14 July 2017, and the deposits sit in the newer one; each window's
    // call returns less than a full page.
    ASSERT_EQ(deposits.size(), 2u);
    EXPECT_EQ(paramNames(deposits[0]),
              (QStringList{"timestamp", "recvWindow", "limit", "offset", "startTime", "endTime", "signature"}));
    EXPECT_GE(param(deposits[0], "endTime").toLongLong(), startTime.toMSecsSinceEpoch());
    EXPECT_EQ(param(deposits[1], "endTime"), param(deposits[0], "startTime"));
    // Fiat orders weigh half the account's minute each: they go 30 s apart, never refused.
    const auto fiatCalls = callsTo("/sapi/v1/fiat/orders");
    // Two transaction types times two windows. At 30 s spacing, calls at 0, 30 000 and 60 000
    // never find two earlier calls within 60 s, so none is refused.
    ASSERT_EQ(fiatCalls.size(), 4u);
    for (size_t i = 1; i < fiatCalls.size(); ++i) EXPECT_GE(fiatCalls[i].receivedMs - fiatCalls[i - 1].receivedMs, 30000);
    EXPECT_EQ(history.weightRefusals(), 0);
    EXPECT_EQ(paramNames(callsTo("/sapi/v1/fiat/orders")[0]),
              (QStringList{"timestamp", "recvWindow", "transactionType", "rows", "beginTime", "endTime", "page",
                           "signature"}));
}

TEST_F(BinanceHistoryTest, FullPagesAskForTheNextOne) {
    Json deposits = Json::array(), fiat = Json::array(), trades = Json::array();
    // 1000 deposits fill a page, so a second call follows at offset 1000 and finds nothing.
    for (int i = 0; i < 1000; ++i) deposits.push_back(depositRecord("d" + std::to_string(i), t0 + i, "1"));
    // 500 fiat orders: page 2 is asked for once and page 3 never.
    for (int i = 0; i < 500; ++i) fiat.push_back(fiatRecord("f" + std::to_string(i), t0 + i, "2"));
    // Trade ids run 100..1099.
    for (int i = 0; i < 1000; ++i) trades.push_back(tradeRecord("BTCUSDT", 100 + i, t0, "0.1"));
    history.deposits = deposits;
    history.fiatOrders["0"] = fiat;
    history.trades["BTCUSDT"] = trades;
    clock->holdLongTimers(30min);
    startJobs(false, true);
    // 3000 = 1000 deposits, 500 fiat orders giving an amount and a 1.50 fee each, and 1000 trade
    // fees.
    ASSERT_TRUE(pumpUntil([&] { return clock->heldCount(5h) == 1 && storedTransactions().size() == 3000; }, 60000))
        << storedTransactions().size();

    EXPECT_EQ(callsTo("/sapi/v1/capital/deposit/hisrec", "offset", "1000").size(), 1u);
    EXPECT_EQ(callsTo("/sapi/v1/fiat/orders", "page", "2").size(), 1u);
    EXPECT_EQ(callsTo("/sapi/v1/fiat/orders", "page", "3").size(), 0u);
    const auto btcTrades = callsTo("/api/v3/myTrades", "symbol", "BTCUSDT");
    ASSERT_EQ(btcTrades.size(), 2u);
    EXPECT_EQ(paramNames(btcTrades[1]),
              (QStringList{"timestamp", "recvWindow", "symbol", "limit", "fromId", "signature"}));
    // Trades page from one past the last id, 1099 + 1, unlike orders, which restart at the last
    // id.
    EXPECT_EQ(param(btcTrades[1], "fromId"), "1100");
    // An empty reply ends a symbol.
    EXPECT_EQ(callsTo("/api/v3/myTrades", "symbol", "ETHUSDT").size(), 1u);
}

TEST_F(BinanceHistoryTest, AFailedCycleIsReportedAndTheNextCycleReplacesARecordWhoseStatusChanged) {
    Json broken = depositRecord("d2", t0 + 5, "3");
    broken.erase("insertTime");
    // Status 0 first; the second cycle serves the same id with status 1.
    history.deposits = Json::array({depositRecord("d1", t0, "100", 0), broken});
    clock->holdLongTimers(30min);
    startJobs(false, true);
    ASSERT_TRUE(waitForCycleEnd(1));
    EXPECT_EQ(storedTransactions().size(), 1u);
    EXPECT_TRUE(home.logText().contains(QStringLiteral("Binance record: \"insertTime\" is missing")));
    // The cycle ended at the failing kind: no fiat request, no trade request.
    EXPECT_TRUE(callsTo("/sapi/v1/fiat/orders").empty());
    EXPECT_TRUE(callsTo("/api/v3/myTrades").empty());

    history.deposits = Json::array({depositRecord("d1", t0, "100", 1)});
    // Releasing the held pause starts the second cycle.
    clock->releaseHeld(5h);
    ASSERT_TRUE(waitForCycleEnd(2));
    const auto stored = storedTransactions();
    ASSERT_EQ(stored.size(), 1u);
    // The changed record replaced the old one rather than being added beside it.
    EXPECT_EQ(stored[0].notes, QStringLiteral("Deposit status: 1"));
    EXPECT_FALSE(callsTo("/api/v3/myTrades").empty());
}

TEST_F(BinanceHistoryTest, ADisconnectInTheLongPauseEndsBothWorkersPromptlyAndAReconnectStartsNewOnes) {
    clock->holdLongTimers(30min);
    startJobs(true, true);
    // One held pause for each job.
    ASSERT_TRUE(pumpUntil([&] { return clock->heldCount(5h) == 2; }));
    const size_t calls = exchange.calls().size();
    QElapsedTimer timer;
    timer.start();
    await(connector->disconnect());
    // Disconnecting must not wait out the held 5 h pause; both held timers are gone afterwards.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(clock->heldCount(5h), 0);

    ASSERT_TRUE(await(connector->connect()));
    await(connector->initialize());
    ASSERT_TRUE(pumpUntil([&] { return clock->heldCount(5h) == 2; }));
    // The first session made two allOrders calls, one empty one per symbol, so more than two
    // proves the new workers fetched again.
    EXPECT_GT(callsTo("/api/v3/allOrders").size(), 2u);
    EXPECT_GT(exchange.calls().size(), calls);
}

TEST(BinanceHistoryEngineTest, ConnectStartsOneWorkerUntilDisconnectAndAReconnectStartsANewOne) {
    TempSupportFolder home;
    auto clock = std::make_shared<InstantClock>();
    clock->holdLongTimers(30min);
    // The engine runs on its own with empty links, so only its worker and the held pause are
    // checked.
    BinanceBackgroundEngineSpotOrders engine(BinanceHistoryLinks{}, BinanceHistoryPacing{clock, 250ms, 500ms, 5h});
    // Before any connect, a disconnect does nothing.
    startTask(engine.disconnect());
    // Before the first connect the engine has no sync client.
    EXPECT_EQ(engine.syncClient(), nullptr);

    // A peer that answers anything with "ok": the server time stays unknown, the job goes on.
    LocalHttpServer peer;
    auto settings = std::make_shared<BinanceBrokerSettings>();
    settings->restUrl = peer.url(QString()).toString();
    startTask(engine.connect(settings));
    const BackgroundSyncClient* first = engine.syncClient();
    ASSERT_NE(first, nullptr);
    startTask(engine.connect(settings));
    // A second connect while connected keeps the same client and worker.
    EXPECT_EQ(engine.syncClient(), first);
    ASSERT_TRUE(pumpUntil([&] { return clock->heldCount(5h) == 1; }));

    startTask(engine.disconnect());
    // Disconnect ends the worker itself, not only the pause; a reconnect builds a new one.
    EXPECT_TRUE(first->worker()->isFinished());
    startTask(engine.connect(settings));
    ASSERT_NE(engine.syncClient(), nullptr);
    EXPECT_FALSE(engine.syncClient()->worker()->isFinished());
    ASSERT_TRUE(pumpUntil([&] { return clock->heldCount(5h) == 1; }));
    startTask(engine.disconnect());
}

}  // namespace
}  // namespace zt::test
