/*
 * Checks a replay engine that steps a chart through its bars on timer ticks. It uses a fake clock,
 * so a tick fires only when a test advances time, and pending timers can be counted exactly. Each
 * test builds a ReplayFixture: a chart of daily bars whose controller has the engine attached,
 * plus a list of every time the engine reports through onTimeChanged. The tests cover the tick
 * period for a speed, rejection of bad speeds, clamping of seeks and steps to the set range,
 * pausing on the newest bar, mode changes that stop playback, and picking a time with the pointer.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "presentation/widgets/tradingwidget/replayengine/ReplayEngine.h"
#include "support/FakeClock.h"
#include "ChartTestSupport.h"

namespace zt {
namespace {

using test::dayMs;
using test::fixtureNewest;

// Members are built in declaration order. So clock exists before engine is given it, and engine
// exists before the constructor body attaches it to the chart's controller; moving clock below
// engine would hand the engine a pointer not yet constructed.
struct ReplayFixture {
    // The count sets how many daily bars the chart holds, one day apart and ending at
    // fixtureNewest(), as the 60-bar test below relies on.
    explicit ReplayFixture(size_t bars = 300) : chart(test::flatBars(bars)) {
        chart.controller->attach(&engine);
        // Every reported time is appended in order; tests clear the list before the step whose
        // reports they compare.
        engine.onTimeChanged = [this](qint64 t) { reported.push_back(t); };
    }
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    ReplayEngine engine{clock};
    test::ChartFixture chart;
    std::vector<qint64> reported;
};

// At speed s a tick is due every 1000 / s milliseconds, truncated (speed 3 gives 333), and each
// tick moves the current time one daily bar. Changing the speed while playing reschedules the
// pending tick at once, as nextDueIn shows right after each setSpeed.
TEST(ReplayEngine, PlaybackPeriodFollowsTheSpeed) {
    ReplayFixture f;
    f.engine.setRange(fixtureNewest() - 200 * dayMs, fixtureNewest());
    f.engine.seekTo(fixtureNewest() - 100 * dayMs);
    f.engine.play();
    for (auto [speed, period] : std::vector<std::pair<double, qint64>>{{1, 1000}, {2, 500}, {3, 333}, {4, 250}}) {
        f.engine.setSpeed(speed);
        EXPECT_EQ(f.clock->nextDueIn(), period) << speed;
        const qint64 before = *f.engine.currentTime();
        f.clock->advance(std::chrono::milliseconds(period));
        EXPECT_EQ(*f.engine.currentTime(), before + dayMs) << speed;
    }
    // The period stays at the last speed's value, 1000 / 4 = 250.
    EXPECT_EQ(f.engine.periodMs(), 250);
}

TEST(ReplayEngine, SpeedMustBePositive) {
    ReplayFixture f;
    f.engine.setSpeed(2);
    for (double bad : {0.0, -1.0}) {
        try {
            // ADD_FAILURE runs only if setSpeed returned instead of throwing
            // std::invalid_argument.
            f.engine.setSpeed(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Speed must be greater than 0");
        }
    }
    // A rejected speed leaves the last accepted one, 2, in place.
    EXPECT_EQ(f.engine.speed(), 2);
    // While paused a new speed is only stored.
    EXPECT_EQ(f.clock->pendingCount(), 0);
}

// With 60 bars the range runs from 59 days before the newest to the newest; a seek outside it is
// clamped to the nearer end, not refused.
TEST(ReplayEngine, SeekAndStepsStayWithinTheRange) {
    ReplayFixture f(60);
    const qint64 oldest = fixtureNewest() - 59 * dayMs;
    f.engine.setRange(oldest, fixtureNewest());
    f.engine.seekTo(oldest - 5 * dayMs);
    EXPECT_EQ(f.engine.currentTime(), oldest);
    f.engine.seekTo(fixtureNewest() + dayMs);
    EXPECT_EQ(f.engine.currentTime(), fixtureNewest());
    f.engine.backward(100);  // 60 bars loaded: lands on the oldest
    EXPECT_EQ(f.engine.currentTime(), oldest);
    // forward() with no count steps one bar.
    f.engine.forward();
    EXPECT_EQ(f.engine.currentTime(), oldest + dayMs);
}

// Starting one bar short of the newest, the single tick lands on the newest, stops playback within
// that same tick and leaves no timer pending, so exactly one time is reported.
TEST(ReplayEngine, PlayingToTheNewestBarPausesOnThatTick) {
    ReplayFixture f;
    f.engine.setRange(fixtureNewest() - 200 * dayMs, fixtureNewest());
    f.engine.seekTo(fixtureNewest() - dayMs);
    // Whatever the seek reported is dropped, so only the tick's reports are compared.
    f.reported.clear();
    f.engine.play();
    f.clock->advance(std::chrono::milliseconds(1000));
    EXPECT_FALSE(f.engine.isPlaying());
    EXPECT_EQ(f.engine.currentTime(), fixtureNewest());
    EXPECT_EQ(f.reported, std::vector<qint64>{fixtureNewest()});
    EXPECT_EQ(f.clock->pendingCount(), 0);
    // From further back each tick reports its time twice (the step, then the tick).
    f.engine.seekTo(fixtureNewest() - 3 * dayMs);
    f.reported.clear();
    f.engine.play();
    f.clock->advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(f.reported, (std::vector<qint64>{fixtureNewest() - 2 * dayMs, fixtureNewest() - 2 * dayMs}));
}

// At speed 1, two seconds are two ticks, so 50 days back becomes 48 days back.
TEST(ReplayEngine, AModeChangeStopsPlaybackAndClearsTheTime) {
    ReplayFixture f;
    f.engine.setEnabled(true);
    f.engine.setRange(fixtureNewest() - 200 * dayMs, fixtureNewest());
    f.engine.seekTo(fixtureNewest() - 50 * dayMs);
    f.engine.play();
    f.clock->advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(f.engine.currentTime(), fixtureNewest() - 48 * dayMs);
    // Changing the mode while playing stops the timer and clears the current time; only selectDate
    // mode makes isSelectingDate true.
    f.engine.setMode(ReplayMode::random);
    EXPECT_FALSE(f.engine.isPlaying());
    EXPECT_EQ(f.engine.currentTime(), std::nullopt);
    EXPECT_FALSE(f.engine.isSelectingDate());
    EXPECT_EQ(f.clock->pendingCount(), 0);
    f.engine.setMode(ReplayMode::selectDate);
    EXPECT_TRUE(f.engine.isSelectingDate());
    // Switching off stops playback too.
    f.engine.seekTo(fixtureNewest() - 10 * dayMs);
    f.engine.play();
    f.engine.setEnabled(false);
    EXPECT_FALSE(f.engine.isPlaying());
    EXPECT_EQ(f.clock->pendingCount(), 0);
}

// By the hover expectation below, updateTimeRatio(600, 6) puts x 300 fifty daily bars right of
// leftTime, six pixels a bar.
TEST(ReplayEngine, PickingTakesTheTimeUnderThePointer) {
    ReplayFixture f;
    auto& c = *f.chart.controller;
    c.updateTimeRatio(600, 6);
    f.engine.setEnabled(true);
    f.engine.setRange(fixtureNewest() - 200 * dayMs, fixtureNewest());
    // Not picking: hover and tap do nothing.
    f.engine.onHover(300);
    f.engine.onTapDown(300);
    EXPECT_EQ(f.engine.hoverTime(), std::nullopt);
    EXPECT_EQ(f.engine.currentTime(), std::nullopt);
    f.engine.setMode(ReplayMode::selectDate);
    // Hovering in selectDate mode only previews a time: hoverTime is set but nothing is reported.
    f.engine.onHover(300);
    EXPECT_EQ(f.engine.hoverTime(), c.leftTime() + 50 * dayMs);
    EXPECT_TRUE(f.reported.empty());
    // A tap right of the newest bar is taken as it is; the first step brings it back.
    f.engine.onTapDown(590);
    EXPECT_FALSE(f.engine.isSelectingDate());
    EXPECT_GT(*f.engine.currentTime(), fixtureNewest());
    // The tap reports its time once and ends date selection; only the later step clamps the time
    // to the newest bar.
    EXPECT_EQ(f.reported.size(), 1u);
    f.engine.forward();
    EXPECT_EQ(f.engine.currentTime(), fixtureNewest());
}

}  // namespace
}  // namespace zt
