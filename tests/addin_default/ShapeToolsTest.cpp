/*
 * Checks how the rectangle, circle, triangle and quad tools turn presses, hovers and drags on a
 * ToolBench into points and anchors, where pixel (x, y) maps to time x × 1000 ms and price 400 −
 * y. Each test makes a tool bound to the bench's chart and feeds it onPanDown presses. It then
 * compares the tool's points and its anchors' times and prices with values built by at. Drags go
 * through onAnchorPointMoved with anchors taken from the path. The last tests check that finished
 * shapes ignore presses, persist once, and carry ordered style properties with their defaults.
 */
#include <gtest/gtest.h>

#include "ToolTestSupport.h"
#include "addin_default/commands/DrawingCommandCircle.h"
#include "addin_default/commands/DrawingCommandPolygons.h"
#include "addin_default/commands/DrawingCommandRectangle.h"

namespace zt::test {

namespace {

using P = DrawingPoint;
// Lets expectations be written in pixels. For example, (100, 300) becomes time 100 000 ms and
// price 100.
P at(double x, double y) { return ToolBench::point(x, y); }

// Lists each anchor's type in path order, so a test can tell corner anchors from those that slide
// along one axis.
std::vector<AnchorPointType> anchorTypes(const DrawingCommand& command) {
    std::vector<AnchorPointType> out;
    for (const auto& a : command.anchorPath().points) out.push_back(a->type);
    return out;
}

}  // namespace

TEST(ShapeToolsTest, TheRectanglePlacesItsEightAnchorsClockwiseFromPointZero) {
    ToolBench bench;
    auto box = bench.tool<DrawingCommandRectangle>();
    // The first press places both points at the press. Point 1 is the band, which the hover then
    // moves.
    bench.presses(*box, {{100, 300}});
    EXPECT_EQ(box->points, (std::vector<P>{at(100, 300), at(100, 300)}));
    box->onHover(bench.pane, 301, 100);
    EXPECT_EQ(box->points[1], at(301, 100));
    bench.presses(*box, {{301, 100}});
    ASSERT_EQ(box->interactionStatus, DrawingCommandInteractionStatus::done);
    // tm is the truncated mean of 100 000 and 301 000 ms; pm the mean of 300 and 100.
    const qint64 tm = 200500;
    EXPECT_EQ(bench.anchorPoints(*box), (std::vector<P>{{100000, 100}, {tm, 100}, {301000, 100}, {301000, 200},
                                                        {301000, 300}, {tm, 300}, {100000, 300}, {100000, 200}}));
    using T = AnchorPointType;
    // Corners carry no type. The middles of the fixed-price edges are horizontal, and the middles
    // of the fixed-time edges are vertical.
    EXPECT_EQ(anchorTypes(*box), (std::vector<T>{T::none, T::horizontal, T::none, T::vertical, T::none, T::horizontal,
                                                 T::none, T::vertical}));
    // Finishing the rectangle queues exactly one action on the chart, and it is a persist.
    ASSERT_EQ(bench.chart->actions.size(), 1u);
    EXPECT_EQ(bench.chart->actions[0].type, DrawingCommandActionType::persist);
}

TEST(ShapeToolsTest, EachRectangleAnchorMovesItsCornerOrEdgeOnly) {
    // Corners at (100, 300) and (300, 100): p0 = (100 s, 100), p1 = (300 s, 300). Every anchor
    // is dragged to (150, 250): time 150 s, price 150.
    struct Case {
        int anchor;
        P p0, p1;
    };
    // Horizontal anchors move only a price and vertical anchors only a time. Anchor 1 sets p0's
    // price to 150, and anchor 3 sets p1's time to 150 000. Corner anchor 2 takes both p1's time
    // and p0's price, giving (100 000, 150) and (150 000, 300).
    const Case cases[] = {
        {0, {150000, 150}, {300000, 300}}, {1, {100000, 150}, {300000, 300}}, {2, {100000, 150}, {150000, 300}},
        {3, {100000, 100}, {150000, 300}}, {4, {100000, 100}, {150000, 150}}, {5, {100000, 100}, {300000, 150}},
        {6, {150000, 100}, {300000, 150}}, {7, {150000, 100}, {300000, 300}},
    };
    for (const Case& c : cases) {
        // A fresh bench and rectangle for each case, so each drag starts from the same two
        // corners.
        ToolBench bench;
        auto box = bench.tool<DrawingCommandRectangle>();
        bench.presses(*box, {{100, 300}, {300, 100}});
        box->onAnchorPointMoved(bench.pane, *box->anchorPath().points[static_cast<size_t>(c.anchor)], 150, 250);
        EXPECT_EQ(box->points, (std::vector<P>{c.p0, c.p1})) << "anchor " << c.anchor;
        // The anchors follow: anchor 0 at point 0, anchor 4 at point 1.
        EXPECT_EQ(bench.anchorPoints(*box)[0], c.p0) << "anchor " << c.anchor;
        EXPECT_EQ(bench.anchorPoints(*box)[4], c.p1) << "anchor " << c.anchor;
    }
    // A handle that is not the rectangle's moves nothing; dragging past the opposite corner
    // keeps the points' order.
    ToolBench bench;
    auto box = bench.tool<DrawingCommandRectangle>();
    bench.presses(*box, {{100, 300}, {300, 100}});
    // A default-constructed anchor that is not in the rectangle's path.
    AnchorPoint stranger;
    box->onAnchorPointMoved(bench.pane, stranger, 10, 10);
    EXPECT_EQ(box->points, (std::vector<P>{at(100, 300), at(300, 100)}));
    // Anchor 0 lands right of and above point 1, yet it stays point 0 and the two points are not
    // swapped.
    box->onAnchorPointMoved(bench.pane, *box->anchorPath().points[0], 400, 50);
    EXPECT_EQ(box->points, (std::vector<P>{at(400, 50), at(300, 100)}));
}

TEST(ShapeToolsTest, ARectangleOfZeroWidthHasItsEdgeMiddlesAtTheCornersTime) {
    ToolBench bench;
    auto box = bench.tool<DrawingCommandRectangle>();
    // Both presses at x 200 give equal times, so the edge-middle time, their mean, is also 200
    // 000.
    bench.presses(*box, {{200, 300}, {200, 100}});
    EXPECT_EQ(box->interactionStatus, DrawingCommandInteractionStatus::done);
    for (const auto& anchor : box->anchorPath().points) EXPECT_EQ(anchor->time, 200000);
}

TEST(ShapeToolsTest, TheCircleMovesWholeByItsCentreAndChangesItsRadiusByItsOtherAnchor) {
    ToolBench bench;
    auto circle = bench.tool<DrawingCommandCircle>();
    EXPECT_EQ(circle->anchorPath().type, AnchorPathType::circle);
    bench.presses(*circle, {{200, 200}});
    // A pan update during placement moves point 1 as a hover would. The second press then sets it
    // to (260, 200).
    circle->onPanUpdate(bench.pane, 250, 200);
    EXPECT_EQ(circle->points[1], at(250, 200));
    bench.presses(*circle, {{260, 200}});
    ASSERT_EQ(circle->interactionStatus, DrawingCommandInteractionStatus::done);
    EXPECT_EQ(bench.anchorPoints(*circle), (std::vector<P>{at(200, 200), at(260, 200)}));

    // Dragging the centre translates both points by (-100, -50). Point 1 goes from (260, 200) to
    // (160, 150), and the radius stays 60 px.
    circle->onAnchorPointMoved(bench.pane, *circle->anchorPath().points[0], 100, 150);
    EXPECT_EQ(circle->points, (std::vector<P>{at(100, 150), at(160, 150)}));
    EXPECT_EQ(bench.anchorPoints(*circle), circle->points);
    // The other anchor moves only point 1, here making the radius 50 px straight up.
    circle->onAnchorPointMoved(bench.pane, *circle->anchorPath().points[1], 100, 100);
    EXPECT_EQ(circle->points, (std::vector<P>{at(100, 150), at(100, 100)}));
}

TEST(ShapeToolsTest, TheTriangleFollowsItsNewestCornerUntilItsThirdPress) {
    ToolBench bench;
    auto triangle = bench.tool<DrawingCommandTriangle>();
    triangle->onHover(bench.pane, 50, 50);  // one point: ignored
    EXPECT_EQ(triangle->points, std::vector<P>{P{}});
    bench.presses(*triangle, {{100, 300}});
    // After one press, the hover shows up as point 1 while point 0 stays where it was pressed.
    triangle->onHover(bench.pane, 200, 100);
    EXPECT_EQ(triangle->points, (std::vector<P>{at(100, 300), at(200, 100)}));
    bench.presses(*triangle, {{200, 100}});
    triangle->onHover(bench.pane, 300, 250);
    EXPECT_EQ(triangle->points, (std::vector<P>{at(100, 300), at(200, 100), at(300, 250)}));
    // Only the two pressed corners have anchors; the hovered third point has none yet.
    EXPECT_EQ(triangle->anchorPath().points.size(), 2u);
    // The third press at (310, 260) replaces the hovered (300, 250) and finishes the triangle.
    bench.presses(*triangle, {{310, 260}});
    EXPECT_EQ(triangle->interactionStatus, DrawingCommandInteractionStatus::done);
    EXPECT_EQ(bench.anchorPoints(*triangle), (std::vector<P>{at(100, 300), at(200, 100), at(310, 260)}));
    triangle->onAnchorPointMoved(bench.pane, *triangle->anchorPath().points[1], 220, 90);
    EXPECT_EQ(triangle->points[1], at(220, 90));
    EXPECT_EQ(bench.anchorPoints(*triangle)[1], at(220, 90));
}

TEST(ShapeToolsTest, TheQuadHoversItsLastPointAndStopsAtItsFourthPress) {
    ToolBench bench;
    auto quad = bench.tool<DrawingCommandQuad>();
    bench.presses(*quad, {{100, 100}, {200, 100}});
    quad->onHover(bench.pane, 220, 220);
    // After the second press the band is point 2.
    EXPECT_EQ(quad->points, (std::vector<P>{at(100, 100), at(200, 100), at(220, 220)}));
    // The last two presses complete the square from (100, 100) to (200, 200). The first of them
    // replaces the hovered (220, 220).
    bench.presses(*quad, {{200, 200}, {100, 200}});
    ASSERT_EQ(quad->interactionStatus, DrawingCommandInteractionStatus::done);
    const std::vector<P> corners{at(100, 100), at(200, 100), at(200, 200), at(100, 200)};
    EXPECT_EQ(quad->points, corners);
    EXPECT_EQ(bench.anchorPoints(*quad), corners);
    // Once the quad is done, a hover no longer moves any point.
    quad->onHover(bench.pane, 10, 10);
    EXPECT_EQ(quad->points, corners);
    quad->onAnchorPointMoved(bench.pane, *quad->anchorPath().points[3], 90, 210);
    EXPECT_EQ(quad->points[3], at(90, 210));
    EXPECT_EQ(bench.anchorPoints(*quad)[3], at(90, 210));
}

TEST(ShapeToolsTest, FinishedShapesIgnorePressesAndPersistOnce) {
    ToolBench bench;
    std::vector<std::pair<DrawingCommandPtr, int>> shapes{{bench.tool<DrawingCommandRectangle>(), 2},
                                                          {bench.tool<DrawingCommandCircle>(), 2},
                                                          {bench.tool<DrawingCommandTriangle>(), 3},
                                                          {bench.tool<DrawingCommandQuad>(), 4}};
    for (auto& [shape, presses] : shapes) {
        // Presses run along y 60 at x 50, 90, 130 and so on, one for each point the shape needs:
        // two for the rectangle and circle, three for the triangle, four for the quad.
        for (int i = 0; i < presses; ++i) bench.presses(*shape, {{50.0 + 40 * i, 60}});
        const auto points = shape->points;
        const size_t anchors = shape->anchorPath().points.size();
        // One press more than the shape needs; its points and anchors must stay as they were.
        bench.presses(*shape, {{300, 300}});
        EXPECT_EQ(shape->points, points) << shape->className().toStdString();
        EXPECT_EQ(shape->anchorPath().points.size(), anchors) << shape->className().toStdString();
        EXPECT_EQ(static_cast<int>(points.size()), presses);
        EXPECT_TRUE(shape->subWindowAssociated());
    }
    // All four shapes share the bench's chart, so one action each adds up to four.
    EXPECT_EQ(bench.chart->actions.size(), 4u);
}

TEST(ShapeToolsTest, ShapesCarryTheirPropertiesInOrder) {
    struct Case {
        DrawingCommandPtr shape;
        QStringList names;
        QString backgroundDescription;
    };
    // The rectangle, circle and triangle share these names; the quad names its outline "Line".
    const QStringList border{"Background", "Border", "Text"};
    const Case cases[] = {
        {std::make_shared<DrawingCommandRectangle>(), border, "The rectangle's background color & opacity."},
        {std::make_shared<DrawingCommandCircle>(), border, "The circle's background color & opacity."},
        {std::make_shared<DrawingCommandTriangle>(), border, "The rectangle's background color & opacity."},
        {std::make_shared<DrawingCommandQuad>(), {"Background", "Line", "Text"},
         "The rectangle's background color & opacity."},
    };
    for (const Case& c : cases) {
        QStringList names;
        for (const auto& p : c.shape->properties) {
            names << p->name;
            EXPECT_EQ(p->group, "style");
        }
        EXPECT_EQ(names, c.names) << c.shape->className().toStdString();
        EXPECT_EQ(c.shape->properties[0]->description, c.backgroundDescription);
        // These lookups use lower-case names against properties named "Background" and "Text", so
        // they expect names to match regardless of case.
        const auto background = c.shape->findValue<RGBAColorValue>("background");
        ASSERT_TRUE(background);
        EXPECT_DOUBLE_EQ(background->color.a, 0.5);
        const auto outline = c.shape->findValue<BorderValue>(c.names[1]);
        ASSERT_TRUE(outline);
        EXPECT_EQ(outline->thickness, 1);
        const auto text = c.shape->findValue<TextValue>("text");
        ASSERT_TRUE(text);
        EXPECT_EQ(text->alignH, TextHAlignValue::center);
        EXPECT_EQ(text->text, QString());
        // A shape made without setup or presses holds a single default point.
        EXPECT_EQ(c.shape->points, std::vector<P>{P{}});
    }
}

}  // namespace zt::test
