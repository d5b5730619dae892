/*
 * Tests the Fibonacci, pitchfork and Gann drawing commands without painting them. They cover
 * default property lists and values, how presses, hovers and handle drags build and move points,
 * which chart actions each step queues, and hit tests against painted geometry. Most tests drive a
 * tool through a ToolBench, then read back its points, its anchor handles and the chart's queued
 * actions. Hit tests set rayEnds or segments by hand, as painting would leave them, so a hit
 * depends only on that geometry.
 */
#include <gtest/gtest.h>

#include "ToolTestSupport.h"
#include "addin_default/commands/DrawingCommandFibonacciChannel.h"
#include "addin_default/commands/DrawingCommandFibonacciExtension.h"
#include "addin_default/commands/DrawingCommandFibonacciRetracement.h"
#include "addin_default/commands/DrawingCommandGannBox.h"
#include "addin_default/commands/DrawingCommandGannFan.h"
#include "addin_default/commands/DrawingCommandPitchfork.h"
#include "core/drawing/ColorExtensions.h"

namespace zt::test {

namespace {

// Property names in declaration order, so an equality check also checks the order.
QStringList names(const DrawingCommand& d) {
    QStringList out;
    for (const auto& p : d.properties) out << p->name;
    return out;
}

// Expected names for slots from to from+count-1, grouped per slot as IsActive, Level (only when
// withLevel is set), Color; slotNames(0, 2, false) gives IsActive0, Color0, IsActive1, Color1.
QStringList slotNames(int from, int count, bool withLevel) {
    QStringList out;
    for (int i = from; i < from + count; ++i) {
        out << QStringLiteral("IsActive%1").arg(i);
        if (withLevel) out << QStringLiteral("Level%1").arg(i);
        out << QStringLiteral("Color%1").arg(i);
    }
    return out;
}

// The lookup uses lower-case names; the tests also look up "LEVEL4" and "level9", so they rely on
// findValue matching names whatever their case.
std::vector<int> activeSlots(const DrawingCommand& d, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        if (d.findValue<BoolValue>(QStringLiteral("isactive%1").arg(i))->value) out.push_back(i);
    return out;
}

// Counts only repaint actions and ignores persist and any other queued type.
size_t repaints(const ChartingSnapshot& chart) {
    return static_cast<size_t>(std::count_if(chart.actions.begin(), chart.actions.end(), [](const auto& a) {
        return a.type == DrawingCommandActionType::repaint;
    }));
}

}  // namespace

// The three Fibonacci tools share one property list: six style properties followed by 15 slots
// with levels.
TEST(FibonacciGannToolsTest, NewDrawingsHaveTheirPropertiesInOrder) {
    const QStringList fibonacciStyle{"Line", "Opacity", "Text style", "Display prices", "Display levels", "Levels format"};
    for (const DrawingCommandPtr& d : std::initializer_list<DrawingCommandPtr>{
             std::make_shared<DrawingCommandFibonacciRetracement>(), std::make_shared<DrawingCommandFibonacciExtension>(),
             std::make_shared<DrawingCommandFibonacciChannel>()}) {
        SCOPED_TRACE(d->className().toStdString());
        EXPECT_EQ(names(*d), fibonacciStyle + slotNames(0, 15, true));
        // By default slots 0 to 6 are active and 7 to 14 are not.
        EXPECT_EQ(activeSlots(*d, 15), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
        // A new drawing holds one point, and presses add the rest.
        EXPECT_EQ(d->points.size(), 1u);
        EXPECT_EQ(d->findValue<StringValue>("levels format")->text, "percent");
        EXPECT_EQ(d->findValue<StringValue>("LEVEL4")->text, "0.618");
        EXPECT_EQ(d->findValue<StringValue>("level9")->text, "0.0");
        // Colours are compared as packed integers, so alpha is checked as well.
        EXPECT_EQ(ColorExtensions::toIntValue(d->findValue<RGBColorValue>("color4")->color), 0xFF0004FFu);
        EXPECT_EQ(ColorExtensions::toIntValue(d->findValue<RGBColorValue>("color12")->color), 0xFF9E9E9Eu);
        EXPECT_DOUBLE_EQ(d->findValue<OpacityValue>("opacity")->opacity, 0.3);
        const auto style = d->findValue<TextStyleValue>("text style");
        EXPECT_EQ(style->alignH, TextHAlignValue::left);
        EXPECT_EQ(style->fontSize, 12);
        // No Fibonacci property has a group, unlike the pitchfork's properties below.
        for (const auto& p : d->properties) EXPECT_EQ(p->group, "");
    }

    DrawingCommandPitchfork pitchfork;
    EXPECT_EQ(names(pitchfork), QStringList({"Show Background", "Use One Color", "Median Line", "Opacity"}) +
                                    slotNames(0, 15, true));
    // The pitchfork starts with only slots 3 and 6 active.
    EXPECT_EQ(activeSlots(pitchfork, 15), (std::vector<int>{3, 6}));
    EXPECT_EQ(pitchfork.properties[0]->group, "options");
    EXPECT_EQ(pitchfork.properties[2]->group, "style");
    EXPECT_EQ(ColorExtensions::toIntValue(pitchfork.findValue<BorderValue>("median line")->color), 0xFFF44336u);

    DrawingCommandGannFan fan;
    // The fan's nine slots have no Level property, and all nine start active.
    EXPECT_EQ(names(fan), QStringList({"Text style", "Line", "Opacity", "Display ratios", "Levels format"}) +
                              slotNames(0, 9, false));
    EXPECT_EQ(activeSlots(fan, 9).size(), 9u);
    EXPECT_EQ(ColorExtensions::toIntValue(fan.findValue<RGBColorValue>("color8")->color), 0xFFFF5252u);
    EXPECT_EQ(fan.anchorPath().type, AnchorPathType::custom);

    DrawingCommandGannBox box;
    // The box has no slots, only four plain properties.
    EXPECT_EQ(names(box), QStringList({"Text style", "Grid Lines", "Opacity", "Display Labels"}));
    EXPECT_DOUBLE_EQ(box.findValue<OpacityValue>("opacity")->opacity, 0.2);
    EXPECT_EQ(box.anchorPath().type, AnchorPathType::custom);
}

TEST(FibonacciGannToolsTest, TheRetracementIsPlacedByTwoPressesAndIgnoresAThird) {
    ToolBench bench;
    auto fib = bench.tool<DrawingCommandFibonacciRetracement>();
    bench.presses(*fib, {{100, 300}});
    // The first press adds a second point on top of the first; that point then follows the
    // pointer.
    ASSERT_EQ(fib->points.size(), 2u);
    EXPECT_EQ(fib->points[1], fib->points[0]);
    // Handles lag the points: one handle while two points exist.
    EXPECT_EQ(fib->anchorPath().points.size(), 1u);
    // Its hover moves point 1 and queues nothing.
    fib->onHover(bench.pane, 200, 100);
    EXPECT_EQ(fib->points[1], ToolBench::point(200, 100));
    EXPECT_TRUE(bench.chart->actions.empty());
    bench.presses(*fib, {{250, 80}});
    EXPECT_EQ(fib->interactionStatus, DrawingCommandInteractionStatus::done);
    EXPECT_EQ(bench.anchorPoints(*fib), (std::vector<DrawingPoint>{ToolBench::point(100, 300), ToolBench::point(250, 80)}));
    // Finishing queues exactly one action, a persist.
    ASSERT_EQ(bench.chart->actions.size(), 1u);
    EXPECT_EQ(bench.chart->actions[0].type, DrawingCommandActionType::persist);
    // A press after the drawing is done neither adds nor moves a point.
    bench.presses(*fib, {{10, 10}});
    EXPECT_EQ(fib->points.size(), 2u);
    EXPECT_EQ(fib->points[1], ToolBench::point(250, 80));
    // Its handles move their own points.
    fib->onAnchorPointMoved(bench.pane, *fib->anchorPath().points[0], 120, 310);
    EXPECT_EQ(bench.anchorPoints(*fib), (std::vector<DrawingPoint>{ToolBench::point(120, 310), ToolBench::point(250, 80)}));
}

TEST(FibonacciGannToolsTest, ThreePointToolsGrowOnePointPerPressAndFollowThePointer) {
    ToolBench bench;
    std::vector<DrawingCommandPtr> tools{bench.tool<DrawingCommandFibonacciExtension>(),
                                         bench.tool<DrawingCommandFibonacciChannel>(),
                                         bench.tool<DrawingCommandPitchfork>()};
    for (const DrawingCommandPtr& tool : tools) {
        SCOPED_TRACE(tool->className().toStdString());
        // Actions are cleared per tool so each count covers only that tool.
        bench.chart->clearActions();
        bench.presses(*tool, {{100, 300}});
        ASSERT_EQ(tool->points.size(), 2u);
        EXPECT_EQ(tool->points[1], tool->points[0]);
        EXPECT_EQ(tool->anchorPath().points.size(), 1u);
        tool->onHover(bench.pane, 150, 200);
        EXPECT_EQ(tool->points[1], ToolBench::point(150, 200));
        bench.presses(*tool, {{160, 100}});
        ASSERT_EQ(tool->points.size(), 3u);
        EXPECT_EQ(tool->points[2], ToolBench::point(160, 100));
        // Two handles while three points exist; the third handle appears only once the tool is
        // done.
        EXPECT_EQ(tool->anchorPath().points.size(), 2u);
        tool->onHover(bench.pane, 300, 250);
        bench.presses(*tool, {{300, 260}});
        EXPECT_EQ(tool->interactionStatus, DrawingCommandInteractionStatus::done);
        EXPECT_EQ(bench.anchorPoints(*tool), (std::vector<DrawingPoint>{ToolBench::point(100, 300),
                                                                         ToolBench::point(160, 100),
                                                                         ToolBench::point(300, 260)}));
        EXPECT_EQ(bench.chart->actions.back().type, DrawingCommandActionType::persist);
        // The Fibonacci tools queue a repaint at each of the first two presses and each move;
        // the pitchfork's chart repaints on hover by itself.
        const bool fork = tool->className() == QLatin1String(DrawingCommandPitchfork::name);
        // For the Fibonacci tools, 2 presses plus 2 hovers give 4 repaints; the final press queues
        // the persist instead.
        EXPECT_EQ(repaints(*bench.chart), fork ? 0u : 4u);
        // A fourth press changes nothing.
        bench.presses(*tool, {{5, 5}});
        EXPECT_EQ(tool->points.size(), 3u);
        // After done there are three handles, one for each point.
        EXPECT_EQ(tool->anchorPath().points.size(), 3u);
    }
}

TEST(FibonacciGannToolsTest, MovingTheExtensionsThirdHandleMovesOnlyPointTwo) {
    ToolBench bench;
    auto fib = bench.tool<DrawingCommandFibonacciExtension>();
    bench.presses(*fib, {{100, 300}, {200, 100}, {300, 200}});
    fib->onAnchorPointMoved(bench.pane, *fib->anchorPath().points[2], 350, 150);
    EXPECT_EQ(fib->points, (std::vector<DrawingPoint>{ToolBench::point(100, 300), ToolBench::point(200, 100),
                                                      ToolBench::point(350, 150)}));
    // The handles are moved along with the points.
    EXPECT_EQ(bench.anchorPoints(*fib), fib->points);
    // A handle that is not the drawing's changes nothing.
    AnchorPoint stranger;
    // A default-constructed AnchorPoint is not one of the drawing's handles.
    fib->onAnchorPointMoved(bench.pane, stranger, 1, 1);
    EXPECT_EQ(fib->points[0], ToolBench::point(100, 300));
}

TEST(FibonacciGannToolsTest, UpdateGraphQueuesARepaintOnlyOnAChart) {
    auto loose = std::make_shared<DrawingCommandFibonacciRetracement>();
    loose->updateGraph();  // nothing to queue it on
    auto fork = std::make_shared<DrawingCommandPitchfork>();
    // This pitchfork is on no chart either, so it adds nothing to the count below.
    fork->updateGraph();
    ToolBench bench;
    auto fib = bench.tool<DrawingCommandFibonacciChannel>();
    fib->updateGraph();
    // Only the channel, created on the bench's chart, queues a repaint, so the count is exactly 1.
    ASSERT_EQ(repaints(*bench.chart), 1u);
    EXPECT_EQ(bench.chart->actions[0].command, fib);
}

// Unlike the retracement, whose hover queues nothing, the Gann tools queue a repaint at the first
// press and at each hover.
TEST(FibonacciGannToolsTest, GannToolsArePlacedByTwoPresses) {
    ToolBench bench;
    std::vector<DrawingCommandPtr> tools{bench.tool<DrawingCommandGannFan>(), bench.tool<DrawingCommandGannBox>()};
    for (const DrawingCommandPtr& tool : tools) {
        SCOPED_TRACE(tool->className().toStdString());
        bench.chart->clearActions();
        bench.presses(*tool, {{100, 300}});
        EXPECT_EQ(tool->points.size(), 2u);
        EXPECT_EQ(repaints(*bench.chart), 1u);
        tool->onHover(bench.pane, 180, 250);
        EXPECT_EQ(tool->points[1], ToolBench::point(180, 250));
        EXPECT_EQ(repaints(*bench.chart), 2u);
        bench.presses(*tool, {{200, 200}});
        EXPECT_EQ(tool->interactionStatus, DrawingCommandInteractionStatus::done);
        EXPECT_EQ(bench.anchorPoints(*tool), (std::vector<DrawingPoint>{ToolBench::point(100, 300), ToolBench::point(200, 200)}));
        EXPECT_EQ(bench.chart->actions.back().type, DrawingCommandActionType::persist);
        // Once done, a further press and hover leave point 1 where the second press put it.
        bench.presses(*tool, {{5, 5}});
        tool->onHover(bench.pane, 5, 5);
        EXPECT_EQ(tool->points[1], ToolBench::point(200, 200));
        // Handle 1 still moves point 1 after placing.
        tool->onAnchorPointMoved(bench.pane, *tool->anchorPath().points[1], 220, 210);
        EXPECT_EQ(bench.anchorPoints(*tool), (std::vector<DrawingPoint>{ToolBench::point(100, 300), ToolBench::point(220, 210)}));
    }
}

TEST(FibonacciGannToolsTest, TheFanIsHitWithinFourPixelsOfAPaintedRayInsideItsWidenedBox) {
    ToolBench bench;
    auto fan = bench.tool<DrawingCommandGannFan>();
    // With a single point there is no fan to hit.
    EXPECT_FALSE(fan->isPathSelectedAt(bench.pane, 100, 300));  // one point: nothing to hit
    bench.presses(*fan, {{100, 300}, {200, 300}});
    // Until painted, nothing is hit.
    EXPECT_FALSE(fan->isPathSelectedAt(bench.pane, 150, 300));
    // A horizontal ray from the origin to x = 200 and a vertical one up to y = 100.
    fan->rayEnds = {QPointF(200, 300), QPointF(100, 100)};
    struct Case {
        double x, y;
        bool hit;
    };
    // Hits must be strictly under 4 px from a ray: 3.9 hits and 4 misses. The horizontal ray's
    // box, widened by 4, spans x 96 to 204, so 204 hits and 204.5 misses. The vertical ray's box
    // ends at y 96, so 95.5 misses.
    for (const Case& c : {Case{150, 303.9, true}, Case{150, 304, false}, Case{150, 296.1, true},
                          Case{103.9, 200, true}, Case{104, 200, false},
                          // Beyond the ray's end, on its line, outside its box widened by 4 px.
                          Case{204, 300, true}, Case{204.5, 300, false}, Case{100, 95.5, false}})
        EXPECT_EQ(fan->isPathSelectedAt(bench.pane, c.x, c.y), c.hit) << c.x << ", " << c.y;
}

// The box has no segments before painting, so nothing is hit.
TEST(FibonacciGannToolsTest, TheBoxIsHitNearAnyPaintedSegment) {
    ToolBench bench;
    auto box = bench.tool<DrawingCommandGannBox>();
    EXPECT_FALSE(box->isPathSelectedAt(bench.pane, 10, 10));
    box->segments = {{QPointF(0, 0), QPointF(100, 0)}, {QPointF(0, 0), QPointF(100, 100)}};
    // 3.9 px from the horizontal segment hits, and 4 px misses.
    EXPECT_TRUE(box->isPathSelectedAt(bench.pane, 50, 3.9));
    EXPECT_FALSE(box->isPathSelectedAt(bench.pane, 50, 4));
    // (50, 52) is about 1.4 px from the diagonal y = x, so it hits.
    EXPECT_TRUE(box->isPathSelectedAt(bench.pane, 50, 52));
    // (106, 106) lies on the diagonal's line but 6 px past its end on each axis, and it is not
    // hit.
    EXPECT_FALSE(box->isPathSelectedAt(bench.pane, 106, 106));
}

}  // namespace zt::test
