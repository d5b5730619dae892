/*
 * Tests SubWindowSnapshot's mapping between time/price and pixels, and ChartingSnapshot's action
 * queue. Actions are listed at once, but the stream delivers them only when the event loop runs.
 * The tests also cover DrawingCommand's flags and how it binds to one chart and one sub-window. A
 * drawing with no chart still changes its flags but queues nothing, and persisting it only logs.
 */
#include <gtest/gtest.h>

#include "models/addin/AddinTestSupport.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

using test::DrawingCommandTestLine;
using Type = DrawingCommandActionType;

TEST(SubWindowSnapshot, MapsTimeAndPriceToPixels) {
    // The left time is 1.7e12 ms at 60000 ms per pixel, so 10 px is 600000 ms.
    const SubWindowSnapshot s = test::subWindow(1'700'000'000'000, 60'000);
    EXPECT_EQ(s.computeX(1'700'000'000'000), 0);
    EXPECT_EQ(s.computeX(1'700'000'000'000 + 10 * 60'000), 10);
    EXPECT_EQ(s.computeTime(10), 1'700'000'000'000 + 600'000);
    // Price low maps to the bottom (y = height). low + 200 × 0.5 = 200 maps to y = 0.
    EXPECT_EQ(s.computeY(s.low), s.height);
    EXPECT_EQ(s.computeY(s.low + s.height * s.pricePerPixel), 0);
    EXPECT_EQ(s.computePrice(0), 200);

    // Truncated towards zero, not floored.
    const SubWindowSnapshot origin = test::subWindow(0, 1000);
    // -0.5 px × 1000 = -500 ms. -0.0005 px gives -0.5 ms, which truncates to 0, where flooring
    // would give -1.
    EXPECT_EQ(origin.computeTime(-0.5), -500);
    EXPECT_EQ(origin.computeTime(-0.0005), 0);
    EXPECT_EQ(origin.computeTime(0.0009), 0);

    // Before the chart has a mapping, times are the left time.
    SubWindowSnapshot unmapped;
    EXPECT_EQ(unmapped.computeTime(25), 0);

    SubWindowSnapshot placed = origin;
    placed.globalOffset = QPointF(30, 40);
    // localToScreen adds the global offset and screenToLocal subtracts it.
    EXPECT_EQ(placed.localToScreen(QPointF(1, 2)), QPointF(31, 42));
    ChartingSnapshot chart;
    chart.globalOffset = QPointF(30, 40);
    EXPECT_EQ(chart.screenToLocal(chart.globalOffset), QPointF(0, 0));
}

TEST(ChartingSnapshot, ActionsQueuedInOneTurnArriveAfterTheQueuingCodeTogetherInOrder) {
    auto chart = std::make_shared<ChartingSnapshot>();
    auto line = std::make_shared<DrawingCommandTestLine>();
    line->setup(chart);

    std::vector<Type> delivered;
    std::vector<std::vector<Type>> pendingAtDelivery;
    // The listener records what is still pending at each delivery and then clears the list.
    auto subscription = chart->actionStream().listen([&](const DrawingCommandAction& action) {
        delivered.push_back(action.type);
        std::vector<Type> pending;
        for (const auto& a : chart->actions) pending.push_back(a.type);
        pendingAtDelivery.push_back(pending);
        chart->clearActions();  // as the engine does after its pass
    });

    // Three changes queue three actions at once; none is delivered until the event loop runs.
    line->setVisible(false);
    line->setLocked(true);
    line->persist();
    EXPECT_TRUE(delivered.empty()) << "nothing arrives while the queuing code runs";
    ASSERT_EQ(chart->actions.size(), 3u);
    // Each action carries the drawing that raised it, as the same shared pointer.
    EXPECT_EQ(chart->actions[2].command, line);

    test::deliverQueuedEvents();
    EXPECT_EQ(delivered, (std::vector<Type>{Type::visible_off, Type::locked_on, Type::persist}));
    ASSERT_EQ(pendingAtDelivery.size(), 3u);
    // All three actions are still pending at the first delivery. That delivery's clearActions
    // empties the list before the second and third arrive.
    EXPECT_EQ(pendingAtDelivery[0], (std::vector<Type>{Type::visible_off, Type::locked_on, Type::persist}));
    EXPECT_TRUE(pendingAtDelivery[1].empty()) << "later deliveries find the list empty";
}

TEST(DrawingCommand, FlagsQueueANoticeOnlyWhenTheyChange) {
    auto chart = std::make_shared<ChartingSnapshot>();
    auto line = std::make_shared<DrawingCommandTestLine>();
    line->setup(chart);
    // These match the initial flags (visible, unlocked), so no action is queued.
    line->setVisible(true);
    line->setLocked(false);
    EXPECT_TRUE(chart->actions.empty());
    // Each swap changes a flag and queues one action: visible_off, then locked_on, then
    // locked_off.
    line->swapVisibility();
    line->swapLock();
    line->swapLock();
    ASSERT_EQ(chart->actions.size(), 3u);
    EXPECT_EQ(chart->actions[0].type, Type::visible_off);
    EXPECT_EQ(chart->actions[1].type, Type::locked_on);
    EXPECT_EQ(chart->actions[2].type, Type::locked_off);
    EXPECT_FALSE(line->isVisible());
}

TEST(DrawingCommand, ADrawingOnNoChartChangesItsFlagsSilentlyAndCannotBeStored) {
    test::TempSupportFolder folder;
    auto line = std::make_shared<DrawingCommandTestLine>();
    // With no chart, flags still change. persist only logs that the drawing is on no chart.
    line->setVisible(false);
    line->setLocked(true);
    EXPECT_FALSE(line->isVisible());
    EXPECT_TRUE(line->isLocked());
    line->persist();
    EXPECT_TRUE(folder.logText().contains(QStringLiteral("DrawingCommandTestLine is on no chart")));

    // Once its chart is gone, it is on no chart again.
    auto chart = std::make_shared<ChartingSnapshot>();
    line->setup(chart);
    EXPECT_EQ(line->snapshot(), chart);
    // The drawing does not keep its chart alive. Once the last owner resets it, snapshot() returns
    // nullptr.
    chart.reset();
    EXPECT_EQ(line->snapshot(), nullptr);
}

TEST(DrawingCommand, BindsToTheFirstChartAndSubWindowOnly) {
    auto first = std::make_shared<ChartingSnapshot>();
    auto second = std::make_shared<ChartingSnapshot>();
    auto line = std::make_shared<DrawingCommandTestLine>();
    line->internalSetup(first);
    // The second setup is ignored, so the drawing stays on the first chart.
    line->internalSetup(second);
    EXPECT_EQ(line->snapshot(), first);

    const SubWindowSnapshot price = test::subWindow();
    const SubWindowSnapshot rsi = test::subWindow(0, 1000, QStringLiteral("rsi"));
    EXPECT_TRUE(line->isAssociateSubWindow(price));
    EXPECT_TRUE(line->isAssociateSubWindow(rsi)) << "not bound yet: every sub-window";
    // The first association binds the drawing to rsi's indicator key. The later one to the price
    // window is ignored, and only rsi then matches.
    line->associateSubWindow(rsi);
    line->associateSubWindow(price);
    EXPECT_EQ(line->indicatorKey, std::optional<QString>(QStringLiteral("rsi")));
    EXPECT_TRUE(line->subWindowAssociated());
    EXPECT_TRUE(line->isAssociateSubWindow(rsi));
    EXPECT_FALSE(line->isAssociateSubWindow(price));
}

}  // namespace
}  // namespace zt
