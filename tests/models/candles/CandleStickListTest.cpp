/*
 * Tests a candle series from CandleStickListFactory against a fake broker. The fixture scripts
 * pages of history, creates a series that records the type of every event it emits, and runs each
 * coroutine load until it finishes. Live bars go in through the callback the broker kept from the
 * last subscription. The tests cover paging with fillers, a broker that is absent or unreachable,
 * live merges and their per-frame throttling, refused prices, calendar months, the filler cap,
 * reading, factory sharing and serialised loads.
 */
#include "models/candles/CandleStickListFactory.h"

#include "models/candles/CandleTestSupport.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace zt {
namespace {

using test::bar;
using test::utc;
using TF = InstrumentTimeframe;
// One hour in milliseconds, the same unit as the epoch times from utc().
constexpr qint64 hour = 3'600'000;

// A series of Binance BTCUSDT over a scripted history, with a recording broker.
class CandleStickListTest : public ::testing::Test {
protected:
    // Shared with the factory, so a test can change its flags or counters after a series exists.
    std::shared_ptr<test::FakeCandleBroker> broker = std::make_shared<test::FakeCandleBroker>();
    CandleStickListFactory factory{broker};
    InstrumentPtr instrument = test::makeInstrument("Binance", "BTCUSDT");
    // Set by history() and handed out by the broker, and kept here so a test can read the tokens
    // and limits it was asked for.
    std::shared_ptr<test::ScriptedPagesIterator> iterator;
    // Event types in the order they were heard, from the series made by series().
    std::vector<CandlesStickListEventType> events;
    // Holds the listen subscription. Each series() call replaces it, so only the latest series is
    // recorded.
    StreamSubscription listening;

    // Keys the first page by an empty text and page i by "text:i", matching keyOf. Each page's
    // next token is the following index, and the last page gets an empty text as its end marker.
    // For example, three pages get the keys "", "text:1" and "text:2", with next tokens "1", "2"
    // and "".
    void history(TF timeframe, std::vector<std::vector<CandleStick>> pages) {
        iterator = std::make_shared<test::ScriptedPagesIterator>(instrument->ticker(), timeframe);
        for (size_t i = 0; i < pages.size(); ++i) {
            const QString key = i == 0 ? QString() : "text:" + QString::number(i);
            const QString next = i + 1 < pages.size() ? QString::number(i + 1) : QString();
            iterator->pages[key] = {pages[i], next};
        }
        // Captures this rather than the pointer, so a later history() call changes what the broker
        // hands out.
        broker->makeIterator = [this](const Ticker&, TF) { return iterator; };
    }
    std::shared_ptr<CandleStickList> series(TF timeframe) {
        auto list = factory.create(instrument, timeframe);
        listening = list->events().listen([this](const CandlesStickListEvent& e) { events.push_back(e.type); });
        return list;
    }
    // Pumps the event loop until the task reports done, and fails the test if it never does. get()
    // then gives the task's outcome to the test, and the final processEvents delivers any events
    // that were queued.
    void run(QCoro::Task<> task) {
        auto outcome = test::startTask(std::move(task));
        ASSERT_TRUE(test::pumpUntil([&] { return outcome->done; }));
        outcome->get();
        QCoreApplication::processEvents();  // deliver the events
    }
    // Calls whichever callback the broker stored last, for the fixture's instrument unless another
    // is given.
    void live(TF timeframe, CandleStick bar, InstrumentPtr of = nullptr) {
        broker->live(CandleNotificationEvent{{of ? of : instrument, timeframe}, bar});
        QCoreApplication::processEvents();
    }
    // Gives the time and filler flag of each bar from index 0, which is the newest bar.
    static std::vector<std::pair<qint64, bool>> shape(const CandleStickList& list) {
        std::vector<std::pair<qint64, bool>> out;
        for (size_t i = 0; i < list.length(); ++i) out.emplace_back(list[i].time, list[i].isFiller);
        return out;
    }
};

// Page one holds 10:00, 09:00 and 06:00, with fillers at 08:00 and 07:00. Page two starts at
// 04:00, leaving a filler at 05:00. A batch of 200 reads 3 bars from page one and 197 from page
// two.
TEST_F(CandleStickListTest, PagesLoadNewestFirstWithFillersInsideAndBetweenBatches) {
    const qint64 t10 = utc(2024, 5, 1, 10);
    // 200 passes take the first page (10:00, 09:00, 06:00) and stop inside the second one.
    std::vector<CandleStick> second;  // starts at 04:00, two periods below 06:00
    for (int i = 0; i < 299; ++i) second.push_back(bar(t10 - (6 + i) * hour));
    history(TF::h1, {{bar(t10), bar(t10 - hour), bar(t10 - 4 * hour)}, second});
    auto list = series(TF::h1);

    run(list->initialize());
    const std::vector<std::pair<qint64, bool>> firstFive = {
        {t10, false}, {t10 - hour, false}, {t10 - 2 * hour, true}, {t10 - 3 * hour, true}, {t10 - 4 * hour, false}};
    auto loaded = shape(*list);
    ASSERT_GE(loaded.size(), 6u);
    EXPECT_EQ(std::vector(loaded.begin(), loaded.begin() + 5), firstFive);
    // The gap between 06:00 and the next page's 04:00 holds one filler at 05:00.
    EXPECT_EQ(loaded[5], std::make_pair(t10 - 5 * hour, true));
    EXPECT_EQ(loaded[6], std::make_pair(t10 - 6 * hour, false));
    // 3 real bars + 3 fillers + 197 bars from page two gives 203.
    EXPECT_EQ(list->length(), 3u + 3u + 197u);  // 200 bars read, 3 fillers
    EXPECT_EQ(list->first().time, t10);
    EXPECT_TRUE(list->initialized());
    EXPECT_FALSE(list->noData());
    // Loaded bars are announced first and initialisation after.
    EXPECT_EQ(events, std::vector({CandlesStickListEventType::newCandlesAtStart, CandlesStickListEventType::initialized}));

    // The next batch continues where the iterator stands, without a gap.
    run(list->loadMore());
    // The 102 remaining bars of page two complete its 299; its last bar is 06:00 minus 298 hours,
    // which is t10 minus 304 hours.
    EXPECT_EQ(list->length(), 3u + 3u + 299u);
    EXPECT_EQ(list->last().time, t10 - 304 * hour);
    // Each neighbour is exactly one hour apart, so no gap is left once the fillers are in.
    for (size_t i = 1; i < list->length(); ++i) ASSERT_EQ((*list)[i - 1].time - (*list)[i].time, hour) << i;

    run(list->initialize());  // already initialised: no further load
    // Only the two pages were requested, because page two's empty next token ended the history
    // without a third request.
    EXPECT_EQ(iterator->asked.size(), 2u);
    EXPECT_EQ(broker->subscribeCalls, 1);
    // loadMore reused the iterator from the first load and did not subscribe again.
    EXPECT_EQ(broker->iteratorCalls, 1);
}

TEST_F(CandleStickListTest, NoConnectedBrokerMeansNoDataWithoutEventsUntilItConnects) {
    // The connected broker is either missing or a different one. Using it as the symbol gives each
    // pass its own series key, so the second pass starts from a fresh series.
    for (std::optional<QString> connected : {std::optional<QString>(), std::optional<QString>("Coinbase")}) {
        history(TF::h1, {{bar(utc(2024, 5, 1, 10))}});
        broker->connected = connected;
        auto list = factory.create(test::makeInstrument("Binance", connected.value_or("none")), TF::h1);
        std::vector<CandlesStickListEventType> seen;
        auto subscription = list->events().listen([&](const CandlesStickListEvent& e) { seen.push_back(e.type); });
        run(list->initialize());
        EXPECT_TRUE(list->noData());
        EXPECT_FALSE(list->initialized());
        EXPECT_TRUE(seen.empty());
        // With the wrong broker or none, the series neither subscribes nor reports anything.
        EXPECT_EQ(broker->subscribeCalls, 0);

        broker->connected = "Binance";  // a later initialize tries again
        run(list->initialize());
        EXPECT_TRUE(list->initialized());
        EXPECT_FALSE(list->noData());
        EXPECT_EQ(list->length(), 1u);
        // Reset so the next pass can again expect zero subscriptions before it connects.
        broker->subscribeCalls = 0;
    }
    // With offline market data the connection is not needed.
    broker->connected.reset();
    // The third argument grants supportOfflineMarketData, and a new symbol keeps this series apart
    // from the earlier ones.
    instrument = test::makeInstrument("Binance", "SOLUSDT", true);
    history(TF::h1, {{bar(utc(2024, 5, 1, 10))}});
    auto offline = series(TF::h1);
    run(offline->initialize());
    EXPECT_EQ(offline->length(), 1u);
}

TEST_F(CandleStickListTest, UnservedBrokerRecordsNoDataAndRetriesOnEachLoad) {
    // Subscription throws a ServerException, so the load stops before any iterator is made.
    broker->refuseSubscription = true;
    broker->connected = "Binance";
    auto list = series(TF::h1);

    run(list->initialize());
    EXPECT_TRUE(list->noData());
    EXPECT_TRUE(list->initialized());
    EXPECT_EQ(events, std::vector{CandlesStickListEventType::initialized});
    EXPECT_EQ(broker->iteratorCalls, 0);

    run(list->loadMore());
    // loadMore tries to subscribe again but emits no second initialized event.
    EXPECT_EQ(broker->subscribeCalls, 2);
    EXPECT_EQ(events.size(), 1u);
}

// A history whose broker is out of reach until the test says otherwise.
class OutOfReachIterator final : public AbstractCandleStickIterator {
public:
    using AbstractCandleStickIterator::AbstractCandleStickIterator;
    // While false, every moveNext records the unreachable problem and yields nothing.
    bool reachable = false;
    std::vector<CandleStick> bars;
    size_t read = 0;

    // Sets the problem on each call before reading, so a call made after reach returns clears it.
    // Bars come out in vector order until they run out.
    QCoro::Task<bool> moveNext() override {
        setProblem(reachable ? CandleHistoryProblem::none : CandleHistoryProblem::unreachable);
        if (!reachable || read >= bars.size()) co_return false;
        ++read;
        co_return true;
    }
    // Nothing before the first successful read; after that, the last bar read.
    std::optional<CandleStick> current() const override {
        return read ? std::optional(bars[read - 1]) : std::nullopt;
    }
};

// A series with no bar tells why: no instrument (at once, not waiting for ever) or a broker out
// of reach, which a retry asks again.
TEST_F(CandleStickListTest, ASeriesWithoutBarsTellsWhyAndRetriesABrokerOutOfReach) {
    // An invalid instrument settles at once as initialised with the noInstrument problem and one
    // initialized event.
    instrument = Instrument::invalid();
    auto unchosen = series(TF::h1);
    run(unchosen->initialize());
    EXPECT_TRUE(unchosen->initialized());
    EXPECT_TRUE(unchosen->noData());
    EXPECT_EQ(unchosen->problem(), CandleSeriesProblem::noInstrument);
    EXPECT_EQ(events, std::vector{CandlesStickListEventType::initialized});

    instrument = test::makeInstrument("Binance", "BTCUSDT");
    broker->connected = "Binance";
    auto history = std::make_shared<OutOfReachIterator>(QStringLiteral("Binance"), instrument->ticker(), TF::h1);
    history->bars = {bar(utc(2024, 5, 1, 11)), bar(utc(2024, 5, 1, 10))};
    // Captures the shared pointer, so the test can flip reachable on the same object the series
    // reads.
    broker->makeIterator = [history](const Ticker&, TF) { return history; };
    events.clear();
    auto list = series(TF::h1);
    run(list->initialize());
    EXPECT_TRUE(list->noData());
    EXPECT_EQ(list->problem(), CandleSeriesProblem::unreachable);
    run(list->retry());  // still out of reach: told again
    EXPECT_EQ(list->problem(), CandleSeriesProblem::unreachable);
    // Each retry that is still unreachable emits another initialized event.
    EXPECT_EQ(events, (std::vector{CandlesStickListEventType::initialized, CandlesStickListEventType::initialized}));
    history->reachable = true;
    run(list->retry());
    EXPECT_EQ(list->length(), 2u);
    EXPECT_FALSE(list->noData());
    EXPECT_EQ(list->problem(), CandleSeriesProblem::none);
    // The series already has bars, so this retry leaves the length unchanged.
    run(list->retry());  // bars already: nothing asked
    EXPECT_EQ(list->length(), 2u);
}

TEST_F(CandleStickListTest, AFailedHistoryLoadLeavesALogLineAndGoesNoFurther) {
    test::TempSupportFolder folder;
    broker->refuseSubscription = true;
    broker->connected = "Binance";
    auto list = series(TF::h1);
    // loadMore without a prior initialize must not throw when the subscription fails.
    EXPECT_NO_THROW(run(list->loadMore()));
    const QString log = folder.logText();
    // Two lines are expected: the broker's exception message and the failed-load line.
    EXPECT_EQ(log.count('\n'), 2) << log.toStdString();  // the error and the load it failed
    EXPECT_TRUE(log.contains("The broker Binance is not supported."));
    EXPECT_TRUE(log.contains("Unable to load the history of ")) << log.toStdString();
    EXPECT_TRUE(list->noData());
}

TEST_F(CandleStickListTest, LiveBarsMergeAppendWithFillersOrAreIgnored) {
    const qint64 n = utc(2024, 5, 1, 10);
    // open 100, close 101, high 105, low 99, volume 10.
    const CandleStick newest{n, false, 100, 101, 105, 99, 10.0};
    struct Case {
        const char* name;
        CandleStick live;
        std::vector<std::pair<qint64, bool>> head;  // the newest bars afterwards
        bool event;
    };
    // The far-ahead case lies 5 periods beyond maxFillersPerGap. It is dropped silently rather
    // than padded.
    const std::vector<Case> cases = {
        {"next period", bar(n + hour), {{n + hour, false}, {n, false}}, true},
        {"three periods on", bar(n + 3 * hour), {{n + 3 * hour, false}, {n + 2 * hour, true}, {n + hour, true}, {n, false}}, true},
        {"inside the newest", CandleStick{n + hour / 2, false, 1, 103, 107, 95, 12.0}, {{n, false}, {n - hour, false}}, true},
        {"older than the newest", bar(n - hour / 2), {{n, false}, {n - hour, false}}, true},
        {"far ahead", bar(n + (CandleStickList::maxFillersPerGap + 5) * hour), {{n, false}, {n - hour, false}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own symbol, SYM0 to SYM4 from its index, so the factory gives a fresh
        // series and not the previous case's.
        instrument = test::makeInstrument("Binance", QString("SYM%1").arg(&c - cases.data()));
        history(TF::h1, {{newest, bar(n - hour)}});
        auto list = series(TF::h1);
        run(list->initialize());
        events.clear();

        live(TF::h1, c.live);
        auto head = shape(*list);
        // Only the newest bars are compared, so the rest of the list is cut off.
        head.resize(c.head.size());
        EXPECT_EQ(head, c.head);
        EXPECT_EQ(events.size(), c.event ? 1u : 0u);
        // Merging keeps time n and open 100. It takes close 103, high max(105, 107) = 107, low
        // min(99, 95) = 95, and the live volume of 12.
        if (std::string(c.name) == "inside the newest") {
            EXPECT_EQ(list->first(), (CandleStick{n, false, 100, 103, 107, 95, 12.0}));
        }
    }
}

// A busy pair sends bars far faster than a screen shows frames: the listeners hear of the first
// bar after a quiet spell at the next turn, of those that follow within a frame once, when the
// frame's time is up, and read the newest close then.
TEST_F(CandleStickListTest, ABurstOfLiveBarsReachesTheListenersOncePerFrame) {
    using namespace std::chrono_literals;
    // The fake clock drives the frame timer, so time moves only when the test advances it.
    auto clock = std::make_shared<test::FakeClock>();
    CandleStickListFactory timed(broker, clock);
    const qint64 n = utc(2024, 5, 1, 10);
    history(TF::h1, {{bar(n)}});
    auto list = timed.create(instrument, TF::h1);
    std::vector<double> closesHeard;
    // Records the newest close at each event, which shows what a listener reads once the burst is
    // delivered.
    listening = list->events().listen([&](const CandlesStickListEvent&) { closesHeard.push_back(list->first().close); });
    run(list->initialize());
    closesHeard.clear();

    // After a quiet spell the first live bar is heard within live()'s processEvents.
    live(TF::h1, bar(n, 11));
    EXPECT_EQ(closesHeard, std::vector<double>{11}) << "the first bar is heard at the next turn";
    // Closes 12 to 39 arrive in the same hour, and none is heard yet.
    for (int i = 12; i < 40; ++i) live(TF::h1, bar(n, i));
    clock->advance(16ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(closesHeard.size(), 1u) << "nothing more within the frame";
    // 16 ms plus 1 ms reaches the timer's 17 ms. Advancing the clock fires it with no extra
    // event-loop turn, and the listener reads close 39.
    clock->advance(1ms);
    EXPECT_EQ(closesHeard, (std::vector<double>{11, 39}))
        << "the rest of the burst, once, with the newest close, in the timer's own turn";
    // One timer covers the whole burst, not one per bar.
    EXPECT_EQ(clock->requestedDelays(), std::vector<qint64>{17}) << "one timer started for the whole burst";
    QCoreApplication::processEvents();
    EXPECT_EQ(closesHeard.size(), 2u);
    clock->advance(40ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(closesHeard.size(), 2u) << "nothing new: nothing heard";

    // After a quiet spell the next bar is heard at once again, and a new period as well.
    live(TF::h1, bar(n + hour, 50));
    // The timer has fired and nothing is pending, so a bar for a new period is heard at once and
    // appended.
    EXPECT_EQ(closesHeard, (std::vector<double>{11, 39, 50}));
    EXPECT_EQ(list->length(), 2u);
}

// A live bar with a price that cannot be drawn is logged and left out, whether it would merge or
// open a new bar.
TEST_F(CandleStickListTest, LiveBarsWithUnpaintablePricesAreRefusedWithALogLine) {
    test::TempSupportFolder logs;
    const qint64 n = utc(2024, 5, 1, 10);
    const CandleStick newest{n, false, 100, 101, 105, 99, 10.0};
    history(TF::h1, {{newest}});
    auto list = series(TF::h1);
    run(list->initialize());
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Covers an open of zero, an infinite range, a NaN close on a new period and all-negative
    // prices. Both a merge and a new bar are refused.
    const std::vector<CandleStick> refused = {
        {n, false, 0, 102, 106, 98, std::nullopt},            // open 0
        {n, false, 100, 102, -inf, inf, std::nullopt},        // unbounded range
        {n + hour, false, 101, nan, 101, 101, std::nullopt},  // a new period
        {n + hour, false, -1, -1, -1, -1, std::nullopt},
    };
    for (const CandleStick& bad : refused) live(TF::h1, bad);
    EXPECT_EQ(list->length(), 1u);
    EXPECT_EQ(list->first(), newest);
    EXPECT_TRUE(logs.logText().contains("Live bar refused for")) << logs.logText().toStdString();

    live(TF::h1, CandleStick{n, false, 100, 104, 106, 98, std::nullopt});
    // A good bar still merges afterwards. The open stays 100, close becomes 104, high is max(105,
    // 106) = 106 and low is min(99, 98) = 98. The volume stays 10 because the live bar has none.
    EXPECT_EQ(list->first(), (CandleStick{n, false, 100, 104, 106, 98, 10.0}));
}

TEST_F(CandleStickListTest, LiveBarsOfAnotherInstrumentOrTimeframeAreIgnored) {
    const qint64 n = utc(2024, 5, 1, 10);
    history(TF::h1, {{bar(n)}});
    auto list = series(TF::h1);
    run(list->initialize());
    events.clear();

    // Another timeframe, another symbol and another broker are all ignored and emit no event.
    live(TF::h4, bar(n + hour));
    live(TF::h1, bar(n + hour), test::makeInstrument("Binance", "ETHUSDT"));
    live(TF::h1, bar(n + hour), test::makeInstrument("Coinbase", "BTCUSDT"));
    EXPECT_EQ(list->length(), 1u);
    EXPECT_TRUE(events.empty());
    // The ticker comparison treats BTC/USDT as equal to BTCUSDT, although the factory key keeps
    // them apart.
    live(TF::h1, bar(n + hour), test::makeInstrument("Binance", "BTC/USDT"));  // an equal ticker
    EXPECT_EQ(list->length(), 2u);
}

// Monthly bars step by calendar month: a March bar opens a new bar after February's.
TEST_F(CandleStickListTest, MonthlyBarsAcrossFebruary) {
    // February 2024 and November 2023 are three calendar months apart, so January and December
    // become fillers.
    history(TF::M1, {{bar(utc(2024, 2, 1)), bar(utc(2023, 11, 1))}});
    auto list = series(TF::M1);
    run(list->initialize());
    EXPECT_EQ(shape(*list), (std::vector<std::pair<qint64, bool>>{
                                {utc(2024, 2, 1), false}, {utc(2024, 1, 1), true}, {utc(2023, 12, 1), true},
                                {utc(2023, 11, 1), false}}));

    // 23:59 on 29 February is still inside February's period in a leap year.
    live(TF::M1, bar(utc(2024, 2, 29, 23, 59), 20));  // still February: merged
    EXPECT_EQ(list->first().time, utc(2024, 2, 1));
    EXPECT_EQ(list->first().close, 20);
    live(TF::M1, bar(utc(2024, 3, 1), 21));  // March: a new bar, no filler
    // June is three months after March, leaving April and May as fillers.
    live(TF::M1, bar(utc(2024, 6, 1), 22));  // June: fillers for April and May
    auto head = shape(*list);
    head.resize(5);
    EXPECT_EQ(head, (std::vector<std::pair<qint64, bool>>{{utc(2024, 6, 1), false}, {utc(2024, 5, 1), true},
                                                          {utc(2024, 4, 1), true}, {utc(2024, 3, 1), false},
                                                          {utc(2024, 2, 1), false}}));
}

TEST_F(CandleStickListTest, HistoryGapsHoldAtMostTheFillerCap) {
    const qint64 n = utc(2024, 5, 1, 10);
    // The gap is 100 periods wider than the cap allows.
    const qint64 farBack = n - (CandleStickList::maxFillersPerGap + 100) * hour;
    history(TF::h1, {{bar(n), bar(farBack)}});
    auto list = series(TF::h1);
    run(list->initialize());
    // Two real bars plus exactly maxFillersPerGap fillers. The gap is cut short rather than the
    // far bar being dropped, so the far bar follows a step wider than one period.
    EXPECT_EQ(list->length(), static_cast<size_t>(CandleStickList::maxFillersPerGap) + 2);
    EXPECT_EQ(list->last().time, farBack);
}

TEST_F(CandleStickListTest, ReadingTheBars) {
    const qint64 n = utc(2024, 5, 1, 10);
    history(TF::h1, {{bar(n, 3), bar(n - hour, 2), bar(n - 2 * hour, 1)}});
    auto list = series(TF::h1);
    run(list->initialize());

    struct Case {
        qint64 start, end;
        size_t size;
    };
    // getRange is half-open, from start up to but not including end. A negative start, an end past
    // the length, a reversed range or an empty range gives nothing, not a clamped slice.
    for (const Case& c : {Case{-1, 2, 0}, Case{0, 4, 0}, Case{2, 1, 0}, Case{0, 3, 3}, Case{1, 1, 0}, Case{1, 3, 2}})
        EXPECT_EQ(list->getRange(c.start, c.end).size(), c.size) << c.start << ".." << c.end;
    // Index 1 is the second-newest bar, which has close 2.
    EXPECT_EQ(list->getRange(1, 3).front().close, 2);
    std::vector<double> closes;
    // map yields newest first.
    for (double close : list->map([](const CandleStick& b) { return b.close; })) closes.push_back(close);
    EXPECT_EQ(closes, std::vector<double>({3, 2, 1}));
    EXPECT_EQ(list->first().close, 3);
    EXPECT_EQ(list->last().close, 1);
}

TEST_F(CandleStickListTest, FactorySharesOneSeriesPerBrokerSymbolAndTimeframe) {
    auto a = factory.create(instrument, TF::h1);
    // A different Instrument object with the same broker, symbol and timeframe gets the same
    // series.
    EXPECT_EQ(factory.create(test::makeInstrument("Binance", "BTCUSDT"), TF::h1), a);
    EXPECT_NE(factory.create(instrument, TF::h4), a);
    EXPECT_NE(factory.create(test::makeInstrument("Coinbase", "BTCUSDT"), TF::h1), a);
    // The key uses the symbol unchanged, so BTC/USDT is a series of its own.
    EXPECT_NE(factory.create(test::makeInstrument("Binance", "BTC/USDT"), TF::h1), a);
    // The key joins the broker id, the raw symbol and the timeframe text with underscores.
    EXPECT_EQ(CandleStickListFactory::key(test::makeInstrument("Binance", "BTC/USDT")->ticker(), TF::h1),
              "Binance_BTC/USDT_InstrumentTimeframe.h1");
    // Invalid instruments are never shared: each call makes a new series.
    EXPECT_NE(factory.create(Instrument::invalid(), TF::h1), factory.create(Instrument::invalid(), TF::h1));

    // The invalid instrument's series never loads.
    auto invalid = factory.create(Instrument::invalid(), TF::h1);
    run(invalid->loadMore());
    // loadMore on the invalid series leaves it uninitialised and never subscribes, unlike
    // initialize, which settles it with noInstrument.
    EXPECT_FALSE(invalid->initialized());
    EXPECT_EQ(broker->subscribeCalls, 0);
}

// A load waits for the one running; two first loads that overlap read one batch.
TEST_F(CandleStickListTest, LoadsAreSerialised) {
    const qint64 n = utc(2024, 5, 1, 10);
    // Three one-bar pages chained by next tokens.
    history(TF::h1, {{bar(n)}, {bar(n - hour)}, {bar(n - 2 * hour)}});
    auto list = series(TF::h1);
    // All three loads start before the event loop is pumped, so they overlap.
    auto first = test::startTask(list->initialize());
    auto second = test::startTask(list->initialize());
    auto third = test::startTask(list->loadMore());
    ASSERT_TRUE(test::pumpUntil([&] { return first->done && second->done && third->done; }));
    // Each bar appears once and in order, with no duplicates from the overlapping loads.
    EXPECT_EQ(shape(*list), (std::vector<std::pair<qint64, bool>>{{n, false}, {n - hour, false}, {n - 2 * hour, false}}));
}

}  // namespace
}  // namespace zt
