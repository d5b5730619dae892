/*
 * Tests the paging candle iterator through the scripted-pages subclass. It checks how text and
 * integer end markers stop paging, how a failed page is asked for again on the next call, how an
 * empty first page ends the iteration, and that the invalid iterator yields a single filler at the
 * clock's time.
 */
#include "models/candles/CandleSticksIterator.h"

#include "models/candles/CandleTestSupport.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

using test::bar;
using Iterator = test::ScriptedPagesIterator;

// Runs the task without pumping the event loop and expects it to be done already.
template <typename T>
T await(QCoro::Task<T> task) {
    auto outcome = test::startTask(std::move(task));
    EXPECT_TRUE(outcome->done);  // the scripted pages answer at once
    return outcome->get();
}

std::vector<qint64> times(const std::vector<CandleStick>& bars) {
    std::vector<qint64> out;
    for (const auto& b : bars) out.push_back(b.time);
    return out;
}

TEST(CandleSticksIteratorTest, EndMarkersStopAfterTheirPageWithoutAnotherRequest) {
    struct Case {
        const char* name;
        CandlePageToken second;
        CandlePageToken end;
    };
    for (const Case& c : {Case{"text", QString("p2"), QString("")},
                          Case{"integer", qint64(42), BaseCandleSticksIterator::integerEndMarker}}) {
        SCOPED_TRACE(c.name);
        Iterator it(Ticker{}, InstrumentTimeframe::h1);
        it.pages[""] = {{bar(5), bar(4)}, c.second};
        it.pages[Iterator::keyOf(c.second)] = {{bar(3)}, c.end};

        // take(10) reads across both pages.
        EXPECT_EQ(times(await(it.take(10))), std::vector<qint64>({5, 4, 3}));
        EXPECT_FALSE(await(it.moveNext()));
        EXPECT_FALSE(it.current().has_value());
        // No third request is made for the end marker.
        ASSERT_EQ(it.asked.size(), 2u);
        EXPECT_FALSE(it.asked[0].has_value());
        EXPECT_EQ(it.asked[1], c.second);
        // Each page is requested with a limit of 200, whatever count take() was given.
        EXPECT_EQ(it.limits, std::vector<int>({200, 200}));
    }
}

TEST(CandleSticksIteratorTest, FailedPageEndsThisCallAndIsAskedAgain) {
    test::TempSupportFolder support;
    Iterator it(Ticker{}, InstrumentTimeframe::h1);
    it.pages[""] = {{bar(5)}, QString("p2")};
    it.pages["text:p2"] = {{bar(4)}, QString("")};

    EXPECT_TRUE(await(it.moveNext()));
    // Makes the next fetch throw.
    it.failuresLeft = 1;
    // The failure ends this call and clears current.
    EXPECT_FALSE(await(it.moveNext()));
    EXPECT_FALSE(it.current().has_value());
    EXPECT_TRUE(await(it.moveNext()));
    EXPECT_EQ(it.current()->time, 4);
    EXPECT_EQ(it.asked.size(), 3u);
    // The failed token is requested again, so the retry continues where it stopped.
    EXPECT_EQ(it.asked[1], it.asked[2]);
    EXPECT_TRUE(support.logText().contains("Unable to retreive the bars"));
}

TEST(CandleSticksIteratorTest, EmptyFirstPageEndsTheIteration) {
    Iterator it(Ticker{}, InstrumentTimeframe::h1);
    // No page is scripted, so the first fetch returns an empty response.
    EXPECT_TRUE(await(it.take(3)).empty());
}

TEST(CandleSticksIteratorTest, InvalidIteratorGivesOneFillerAtTheCurrentTime) {
    auto clock = std::make_shared<test::FakeClock>(1'700'000'000'123);
    InvalidCandleSticksIterator it(Ticker{}, InstrumentTimeframe::h1, clock);
    EXPECT_TRUE(await(it.moveNext()));
    EXPECT_FALSE(await(it.moveNext()));
    EXPECT_FALSE(await(it.moveNext()));
    // count() is 3 after three calls, though only the first yielded a bar.
    EXPECT_EQ(it.count(), 3);
    // Unlike the scripted iterator, current still holds the filler after the iteration ends.
    EXPECT_EQ(it.current(), CandleStick::filler(1'700'000'000'123));
}

}  // namespace
}  // namespace zt
