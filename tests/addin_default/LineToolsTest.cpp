/*
 * Drives each line tool (line, horizontal, vertical, path, parallels, arrow) on a ToolBench with
 * presses, hovers, pans, double taps and handle drags given in pane pixels, then checks the stored
 * points, the anchor handles, the hit tests and the actions posted to the chart. Each test builds
 * its own bench and tools, so no state carries from one test to the next. Expected points come
 * from ToolBench::point on the same pixel pairs, so a test passes only when a tool maps its pixels
 * back exactly. The Shift tests hold the modifier inside a scope.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "addin_default/commands/DrawingCommandArrow.h"
#include "addin_default/commands/DrawingCommandLine.h"
#include "addin_default/commands/DrawingCommandLineHorizontal.h"
#include "addin_default/commands/DrawingCommandParallels.h"
#include "addin_default/commands/DrawingCommandPath.h"
#include "ToolTestSupport.h"

namespace zt::test {

namespace {

// True when any action the tools posted to the chart has the given type; an empty list gives
// false.
bool hasAction(const ChartingSnapshot& chart, DrawingCommandActionType type) {
    for (const auto& a : chart.actions)
        if (a.type == type) return true;
    return false;
}

}  // namespace

// The three two-point tools share one first-press rule: the pressed point is stored twice so that
// point 1 can trail the pointer, but only one handle exists yet.
TEST(LineToolsTest, FirstPressLeavesTwoEqualPointsAndOneAnchor) {
    ToolBench bench;
    auto line = bench.tool<DrawingCommandLine>();
    auto parallels = bench.tool<DrawingCommandParallels>();
    auto arrow = bench.tool<DrawingCommandArrow>();
    // Raw pointers are enough here, because the shared pointers above keep each tool alive for the
    // whole loop.
    for (DrawingCommand* tool : std::initializer_list<DrawingCommand*>{line.get(), parallels.get(), arrow.get()}) {
        bench.presses(*tool, {{100, 150}});
        ASSERT_EQ(tool->points.size(), 2u) << tool->className().toStdString();
        EXPECT_EQ(tool->points[0], ToolBench::point(100, 150));
        EXPECT_EQ(tool->points[1], tool->points[0]);
        EXPECT_EQ(tool->anchorPath().points.size(), 1u);
        EXPECT_TRUE(tool->subWindowAssociated());
        EXPECT_EQ(bench.chart->mouseCursor, Qt::CrossCursor);
    }
}

TEST(LineToolsTest, LineFollowsThePointerAndPersistsAtItsSecondPress) {
    ToolBench bench;
    auto line = bench.tool<DrawingCommandLine>();
    bench.presses(*line, {{100, 150}});
    line->onHover(bench.pane, 220, 90);
    EXPECT_EQ(line->points[1], ToolBench::point(220, 90));
    bench.presses(*line, {{250, 80}});
    EXPECT_EQ(line->interactionStatus, DrawingCommandInteractionStatus::done);
    EXPECT_EQ(bench.anchorPoints(*line), (std::vector<DrawingPoint>{ToolBench::point(100, 150), ToolBench::point(250, 80)}));
    // Exactly one action, so the press that finishes the line posts persist once and nothing else.
    ASSERT_EQ(bench.chart->actions.size(), 1u);
    EXPECT_EQ(bench.chart->actions[0].type, DrawingCommandActionType::persist);
    EXPECT_EQ(bench.chart->actions[0].command, line);
    // A finished line ignores presses and hovers.
    bench.presses(*line, {{10, 10}});
    line->onHover(bench.pane, 10, 10);
    EXPECT_EQ(line->points[1], ToolBench::point(250, 80));
}

TEST(LineToolsTest, ShiftSnapsTheSecondPointHorizontalOrVertical) {
    struct Case {
        double dx, dy;
        bool horizontal;
    };
    // dx 30 and dy 10 lean horizontal, so y returns to 200; dx 10 and dy 30 keep x at 100; the 20
    // by 20 tie falls to vertical, giving (100, 220).
    for (const Case& c : {Case{30, 10, true}, Case{10, 30, false}, Case{20, 20, false}}) {
        ToolBench bench;
        auto line = bench.tool<DrawingCommandLine>();
        bench.presses(*line, {{100, 200}});
        {
            // The assertion checks that the modifier is seen while this object lives, and the
            // block limits it to the second press.
            ShiftHeld shift;
            ASSERT_TRUE(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
            bench.presses(*line, {{100 + c.dx, 200 + c.dy}});
        }
        const DrawingPoint expected = c.horizontal ? ToolBench::point(100 + c.dx, 200) : ToolBench::point(100, 200 + c.dy);
        EXPECT_EQ(line->points[1], expected) << c.dx << " right, " << c.dy << " below";
    }
}

// A 45° tie snaps vertical also where point 0's stored time and price map back a hair off the
// pixel it was clicked on (a fractional time ratio, prices that a double does not hold exactly).
TEST(LineToolsTest, AShiftTieSnapsVerticalWhateverTheRoundingOfPointZero) {
    // A time axis of one day per 7 pixels, so the pixel-to-time ratio is not a whole number and
    // point 0's time need not map back to exactly x = 100.
    class DailyAtSevenPixels final : public ChartTimeMapping {
    public:
        qint64 leftTime() const override { return 1'700'000'000'000; }
        double pixelToTimeRatio() const override { return 86'400'000.0 / 7; }
    };
    struct Scale {
        double low, pricePerPixel;
    };
    // The price scales run from a zero low with a third per pixel to a large low with tiny steps,
    // so row 200's price carries rounding in some cases.
    for (const Scale& scale : {Scale{0, 1.0 / 3}, Scale{27013.37, 1e-5}, Scale{27013.37, 0.07}, Scale{0.1, 0.013}}) {
        // With dx 20, each dy of 20 up or down is an exact 45° tie, which must snap vertical: the
        // same time, a different price.
        for (const double dy : {20.0, -20.0}) {
            ToolBench bench;
            bench.pane.controller = std::make_shared<DailyAtSevenPixels>();
            bench.pane.low = scale.low;
            bench.pane.pricePerPixel = scale.pricePerPixel;
            auto line = bench.tool<DrawingCommandLine>();
            bench.presses(*line, {{100, 200}});
            {
                ShiftHeld shift;
                bench.presses(*line, {{120, 200 + dy}});
            }
            EXPECT_EQ(line->points[1].time, line->points[0].time) << scale.low << " " << scale.pricePerPixel << " " << dy;
            EXPECT_NE(line->points[1].price, line->points[0].price);
        }
    }
}

TEST(LineToolsTest, ShiftPlaysNoPartInAnAnchorMove) {
    ToolBench bench;
    auto line = bench.tool<DrawingCommandLine>();
    bench.presses(*line, {{100, 200}, {300, 250}});
    ShiftHeld shift;
    // Unsnapped, a move from (100, 200) to (330, 210) leans horizontal and would land on y 200 if
    // Shift applied; the expected 210 shows that the drag ignores Shift.
    line->onAnchorPointMoved(bench.pane, *line->anchorPath().points[1], 330, 210);
    EXPECT_EQ(line->points[1], ToolBench::point(330, 210));
    EXPECT_EQ(bench.anchorPoints(*line)[1], ToolBench::point(330, 210));
}

TEST(LineToolsTest, HorizontalLineIsHitAlongItsPriceAndItsHandleSlides) {
    ToolBench bench;
    auto line = bench.tool<DrawingCommandLineHorizontal>();
    // A single press finishes a horizontal line and persists it at once.
    bench.presses(*line, {{100, 200}});
    EXPECT_EQ(line->interactionStatus, DrawingCommandInteractionStatus::done);
    EXPECT_TRUE(hasAction(*bench.chart, DrawingCommandActionType::persist));
    struct Hit {
        double x, y;
        bool hit;
    };
    // Hits 4 px above or below row 200 anywhere along x; misses 5 px below and 5.5 px above.
    for (const Hit& h : {Hit{0, 200, true}, Hit{590, 204, true}, Hit{350, 196, true}, Hit{100, 205, false},
                         Hit{100, 194.5, false}}) {
        EXPECT_EQ(line->anchorPath().pointNearPath(bench.pane, h.x, h.y), h.hit) << h.x << ", " << h.y;
    }
    // Hovering a finished line slides its handle along x to time 420'000, while the price stays
    // 200 and the stored point does not move.
    line->onHover(bench.pane, 420, 50);
    EXPECT_EQ(line->anchorPath().points[0]->time, 420'000);
    EXPECT_EQ(line->anchorPath().points[0]->price, 200);
    EXPECT_EQ(line->points[0], ToolBench::point(100, 200));
    // Dragging its handle changes its price (and the stored time).
    line->onAnchorPointMoved(bench.pane, *line->anchorPath().points[0], 250, 120);
    EXPECT_EQ(line->points[0], ToolBench::point(250, 120));
}

TEST(LineToolsTest, VerticalLineIsHitAlongItsTime) {
    ToolBench bench;
    auto line = bench.tool<DrawingCommandLineVertical>();
    bench.presses(*line, {{100, 200}});
    // Hits 3 and 4 px either side of x 100 at any height, a miss at 5 px.
    EXPECT_TRUE(line->anchorPath().pointNearPath(bench.pane, 103, 5));
    EXPECT_TRUE(line->anchorPath().pointNearPath(bench.pane, 96, 390));
    EXPECT_FALSE(line->anchorPath().pointNearPath(bench.pane, 95, 200));
    // After the hover at (10, 300) the handle still reads time 100'000 and price 100.
    line->onHover(bench.pane, 10, 300);
    EXPECT_EQ(line->anchorPath().points[0]->price, 100);
    EXPECT_EQ(line->anchorPath().points[0]->time, 100'000);
}

TEST(LineToolsTest, PathOfThreePressesAndADoubleTapHasAsManyPointsAsAnchors) {
    ToolBench bench;
    auto path = bench.tool<DrawingCommandPath>();
    // Three presses give three anchors plus a fourth point that trails the pointer, and the path
    // stays in progress.
    bench.presses(*path, {{50, 100}, {150, 200}, {250, 120}});
    EXPECT_EQ(path->points.size(), 4u);
    EXPECT_EQ(path->anchorPath().points.size(), 3u);
    EXPECT_EQ(path->interactionStatus, DrawingCommandInteractionStatus::inprogress);
    path->onHover(bench.pane, 300, 300);
    EXPECT_EQ(path->points.back(), ToolBench::point(300, 300));
    // The double tap's own press comes first, as the gestures deliver it.
    bench.presses(*path, {{350, 60}});
    path->onDoubleTapDown(bench.pane, 350, 60);
    EXPECT_EQ(path->interactionStatus, DrawingCommandInteractionStatus::done);
    // Finishing drops the trailing point, so points and anchors match one for one and the double
    // tap's position is the last point.
    EXPECT_EQ(path->points.size(), path->anchorPath().points.size());
    EXPECT_EQ(path->points.back(), ToolBench::point(350, 60));
    EXPECT_EQ(bench.anchorPoints(*path), path->points);
    EXPECT_TRUE(hasAction(*bench.chart, DrawingCommandActionType::persist));
}

// Shared by the two channel tests below; SetUp can be called again to rebuild the channel on the
// same bench.
class ParallelsAnchorTest : public ::testing::Test {
protected:
    // First line from (100, 100) to (300, 100); the second 50 px below (w = 50).
    void SetUp() override {
        channel = bench.tool<DrawingCommandParallels>();
        // The third press takes its price from row 150 but its time from point 1, which gives the
        // point 2 of (300, 150) checked below.
        bench.presses(*channel, {{100, 100}, {300, 100}, {180, 150}});
    }
    ToolBench bench;
    std::shared_ptr<DrawingCommandParallels> channel;
};

TEST_F(ParallelsAnchorTest, ThirdPressKeepsPointOnesTimeAndPlacesSixAnchors) {
    EXPECT_EQ(channel->interactionStatus, DrawingCommandInteractionStatus::done);
    EXPECT_EQ(channel->points[2], ToolBench::point(300, 150));
    const auto p = &ToolBench::point;
    // Handle order: both ends of the first line, the second line's end and then its start, then
    // the midpoints of the first and second lines.
    EXPECT_EQ(bench.anchorPoints(*channel), (std::vector<DrawingPoint>{p(100, 100), p(300, 100), p(300, 150), p(100, 150),
                                                                       p(200, 100), p(200, 150)}));
}

TEST_F(ParallelsAnchorTest, EachAnchorMovesWhatItStandsFor) {
    const auto p = &ToolBench::point;
    struct Row {
        int index;
        QPointF to;
        std::vector<DrawingPoint> points;  // after the move
    };
    // Traced: anchor 2 to (330, 170) sets point 2 and moves point 1 to x 330, y 170 - 50 = 120;
    // anchor 3 to (90, 160) sets point 0 to (90, 110); anchors 4 and 5 change only their own
    // line's price.
    const std::vector<Row> rows = {
        {0, {120, 90}, {p(120, 90), p(300, 100), p(300, 150)}},
        {1, {320, 80}, {p(100, 100), p(320, 80), p(320, 130)}},           // the width stays
        {2, {330, 170}, {p(100, 100), p(330, 120), p(330, 170)}},         // both right ends move
        {3, {90, 160}, {p(90, 110), p(300, 100), p(300, 150)}},           // both starts move
        {4, {200, 80}, {p(100, 80), p(300, 80), p(300, 150)}},            // the first line only
        {5, {200, 170}, {p(100, 100), p(300, 100), p(300, 170)}},         // the second line only
        {9, {10, 10}, {p(100, 100), p(300, 100), p(300, 150)}},           // no such anchor
    };
    for (const Row& row : rows) {
        // Rebuilds the channel so that each row starts from the fixture's three points and not
        // from the previous row's move.
        SetUp();
        AnchorPoint outsider;
        // Index 9 has no handle, so a default AnchorPoint from no path is moved, and the points
        // must stay as they were.
        AnchorPoint& anchor = row.index < 6 ? *channel->anchorPath().points[static_cast<size_t>(row.index)] : outsider;
        channel->onAnchorPointMoved(bench.pane, anchor, row.to.x(), row.to.y());
        EXPECT_EQ(channel->points, row.points) << "anchor " << row.index;
        const auto anchors = bench.anchorPoints(*channel);
        // Whichever handle moved, handle 2 sits on point 2.
        EXPECT_EQ(anchors[2], channel->points[2]) << "anchor " << row.index;
    }
}

TEST(LineToolsTest, ArrowInProgressIgnoresHoverWithOnePointAndDragsBetweenClicks) {
    ToolBench bench;
    auto arrow = bench.tool<DrawingCommandArrow>();
    arrow->onHover(bench.pane, 50, 50);
    // Before the first press the single default point ignores hovers.
    EXPECT_EQ(arrow->points, std::vector<DrawingPoint>{DrawingPoint{}});
    bench.presses(*arrow, {{100, 100}});
    arrow->onHover(bench.pane, 200, 150);
    // Between clicks only hovers drag point 1; the pan update to (260, 180) leaves it at (200,
    // 150).
    arrow->onPanUpdate(bench.pane, 260, 180);
    EXPECT_EQ(arrow->points[1], ToolBench::point(200, 150));
    bench.presses(*arrow, {{220, 160}});
    EXPECT_EQ(arrow->interactionStatus, DrawingCommandInteractionStatus::done);
    EXPECT_EQ(bench.anchorPoints(*arrow), (std::vector<DrawingPoint>{ToolBench::point(100, 100), ToolBench::point(220, 160)}));
}

TEST(LineToolsTest, ConstructorsGiveTheDocumentedProperties) {
    DrawingCommandLine line;
    // Defaults: a 1 px line in ToolSupport::blue(), the text grouped under "style", and a single
    // default point until the first press.
    const auto lineValue = line.findValue<LineValue>(QStringLiteral("line"));
    ASSERT_TRUE(lineValue);
    EXPECT_EQ(lineValue->thickness, 1);
    EXPECT_EQ(lineValue->color, ToolSupport::blue());
    EXPECT_EQ(line.findProperty(QStringLiteral("Text"))->group, QStringLiteral("style"));
    EXPECT_EQ(line.points, std::vector<DrawingPoint>{DrawingPoint{}});
    DrawingCommandPath path;
    EXPECT_TRUE(path.findValue<LineValue>(QStringLiteral("Line")));
    DrawingCommandLineVertical vertical;
    EXPECT_TRUE(vertical.findValue<BorderValue>(QStringLiteral("Line")));
    EXPECT_EQ(vertical.anchorPath().type, AnchorPathType::custom);
    DrawingCommandParallels parallels;
    // The channel's fill is ToolSupport::blue(0.5), not the plain blue of the line.
    EXPECT_EQ(parallels.findValue<RGBAColorValue>(QStringLiteral("background"))->color, ToolSupport::blue(0.5));
    EXPECT_TRUE(parallels.findValue<BorderValue>(QStringLiteral("middle line")));
    DrawingCommandArrow arrow;
    EXPECT_TRUE(arrow.findValue<BorderValue>(QStringLiteral("Arrow")));
}

}  // namespace zt::test
