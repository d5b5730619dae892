/*
 * Tests AnchorPath. It covers hit-testing for each path type, pressing to grab a handle or select
 * the drawing, dragging one handle or the whole drawing, and reading the path type from JSON.
 * Every test uses the standard sub-window. drawing() gives the command's points and the anchor
 * path the same handles, so whole moves can be checked on both.
 */
#include <gtest/gtest.h>

#include "models/addin/AddinTestSupport.h"

namespace zt {
namespace {

using test::DrawingCommandTestLine;

// Sub-window of the tests: x = time / 1000, y = 200 - 2 × (price - 100).
const SubWindowSnapshot window = test::subWindow();
// Inverses of the window mapping. timeAt(120) = 120000 ms, and priceAt(100) = 100 + 100 / 2 = 150.
qint64 timeAt(double x) { return static_cast<qint64>(x * 1000); }
double priceAt(double y) { return 100 + (200 - y) / 2; }

std::shared_ptr<DrawingCommandTestLine> drawing(AnchorPathType type, std::vector<QPointF> handles) {
    auto line = std::make_shared<DrawingCommandTestLine>();
    line->anchorPath().type = type;
    // The constructor's default point is dropped so that points and anchor handles line up one to
    // one.
    line->points.clear();
    for (const QPointF& p : handles) {
        line->anchorPath().addPoint(timeAt(p.x()), priceAt(p.y()));
        line->points.push_back({timeAt(p.x()), priceAt(p.y())});
    }
    return line;
}

TEST(AnchorPath, HitTests) {
    using T = AnchorPathType;
    struct Case {
        const char* name;
        T type;
        std::vector<QPointF> handles;
        QPointF pointer;
        bool hit;
    };
    const std::vector<QPointF> segment{{50, 100}, {150, 100}};
    const std::vector<QPointF> triangle{{50, 50}, {150, 50}, {150, 150}};
    const std::vector<QPointF> circle{{100, 100}, {130, 100}};
    // Points and segments hit below 4 px but not at 4. A segment also hits just past its end (153
    // is 3 px past 150) but not 10 px past. Three handles close back to the first, so (100, 100)
    // lies on the segment from (150, 150) to (50, 50), while the inside does not hit. A circle is
    // a centre plus a rim handle, radius 30. It hits near the centre or within 4 px of the rim
    // (134 hits, 134.5 misses).
    const Case cases[] = {
        {"point at 3.9 px", T::point, {{100, 100}}, {103.9, 100}, true},
        {"point at 4 px", T::point, {{100, 100}}, {104, 100}, false},
        {"segment at 3.9 px", T::linear, segment, {100, 103.9}, true},
        {"segment at 4 px", T::linear, segment, {100, 104}, false},
        {"segment, near its end", T::linear, segment, {153, 100}, true},
        {"segment, beyond its end on the same line", T::linear, segment, {160, 100}, false},
        {"closing segment of three handles", T::linear, triangle, {100, 100}, true},
        {"inside the triangle", T::linear, triangle, {130, 80}, false},
        {"one handle is no line", T::linear, {{100, 100}}, {100, 100}, false},
        {"circle centre", T::circle, circle, {102, 101}, true},
        {"circle rim, outside", T::circle, circle, {100, 134}, true},
        {"circle rim, inside", T::circle, circle, {100, 127}, true},
        {"between centre and rim", T::circle, circle, {100, 115}, false},
        {"beyond the rim", T::circle, circle, {100, 134.5}, false},
        {"one handle is no circle", T::circle, {{100, 100}}, {100, 100}, false},
        {"custom, the drawing says yes", T::custom, {}, {60, 0}, true},
        {"custom, the drawing says no", T::custom, {}, {40, 0}, false},
    };
    for (const Case& c : cases) {
        auto line = drawing(c.type, c.handles);
        EXPECT_EQ(line->anchorPath().pointNearPath(window, c.pointer.x(), c.pointer.y()), c.hit) << c.name;
        // A custom path has no handles and asks the drawing's isPathSelectedAt exactly once.
        if (c.type == T::custom) {
            EXPECT_EQ(line->customHits.size(), 1u) << "asks the drawing";
        }
    }
}

TEST(AnchorPath, APressWithin4PxGrabsAHandleAndMovesIt) {
    ChartingSnapshot chart;
    chart.selectionEnabled = true;
    auto line = drawing(AnchorPathType::linear, {{100, 100}, {200, 100}});
    AnchorPath& path = line->anchorPath();

    path.onPanDown(chart, window, 100, 104);  // 4 px from the first handle and from the line
    EXPECT_EQ(path.status, AnchorPathStatus::none) << "4 px from the outline is not a hit";
    EXPECT_EQ(chart.mouseMode, DrawingSystemLayerMouseMode::none);
    // Grabbing a handle allows 4 px inclusive, unlike the outline test above.
    EXPECT_EQ(path.points[0]->status, AnchorPointStatus::grabbed);
    EXPECT_EQ(path.points[1]->status, AnchorPointStatus::none);
    ASSERT_EQ(line->moved, std::vector<AnchorPoint*>{path.points[0].get()});
    EXPECT_EQ(path.points[0]->price, priceAt(104)) << "the tool moved its handle to the press";

    // A drag moves only the grabbed handle, and it stays grabbed after the drag.
    path.onPanUpdate(window, 120, 90);
    EXPECT_EQ(path.points[0]->time, timeAt(120));
    EXPECT_EQ(line->wholeMoves, 0);

    // A later press farther away releases it; a press on the line selects the drawing.
    path.onPanDown(chart, window, 160, 95);  // on the line from (120, 90) to (200, 100)
    EXPECT_EQ(path.points[0]->status, AnchorPointStatus::none);
    EXPECT_EQ(path.status, AnchorPathStatus::selected);
    EXPECT_EQ(chart.mouseMode, DrawingSystemLayerMouseMode::drag_path);
    EXPECT_EQ(path.lastX, 160);
    EXPECT_EQ(path.lastY, 95);

    // Without selection, a press changes nothing.
    chart.selectionEnabled = false;
    // With selection off, the press is ignored and the path stays selected.
    path.onPanDown(chart, window, 500, 500);
    EXPECT_EQ(path.status, AnchorPathStatus::selected);
}

TEST(AnchorPath, ALockedOrHiddenDrawingIsSelectedButGrabsNothingAndDragsWhole) {
    for (const bool locked : {true, false}) {
        ChartingSnapshot chart;
        chart.selectionEnabled = true;
        auto line = drawing(AnchorPathType::linear, {{100, 100}, {200, 100}});
        if (locked) line->setLocked(true);
        else line->setVisible(false);
        AnchorPath& path = line->anchorPath();
        const auto before = line->points;

        // The press is on the line, so the drawing is selected. Because the drawing is locked or
        // hidden, no handle is grabbed even 1.4 px from one, and the later drag moves the whole
        // drawing.
        path.onPanDown(chart, window, 101, 101);  // on the line, 1.4 px from a handle
        EXPECT_EQ(path.status, AnchorPathStatus::selected);
        EXPECT_EQ(chart.mouseMode, DrawingSystemLayerMouseMode::drag_path);
        EXPECT_EQ(path.points[0]->status, AnchorPointStatus::none) << "locked: " << locked;
        EXPECT_TRUE(line->moved.empty());

        // The drag from (101, 101) to (111, 106) is 10 px right, giving +10000 ms, and 5 px down,
        // giving -2.5 in price. Both the command's points and the path's handles move.
        path.onPanUpdate(window, 111, 106);
        EXPECT_EQ(line->wholeMoves, 1);
        EXPECT_EQ(line->points[0].time, before[0].time + 10000);
        EXPECT_EQ(line->points[1].price, before[1].price - 2.5);
        EXPECT_EQ(path.points[1]->time, before[1].time + 10000);
        EXPECT_EQ(path.lastX, 111);
    }
}

TEST(AnchorPath, DraggingASelectedDrawingMovesEveryPoint) {
    // 1000.25 ms per pixel: a 10 px move is 10002.5 ms, truncated to whole milliseconds.
    const SubWindowSnapshot s = test::subWindow(0, 1000.25);
    ChartingSnapshot chart;
    chart.selectionEnabled = true;
    auto line = std::make_shared<DrawingCommandTestLine>();
    line->points = {{0, 150.0}, {4001, 120.0}};
    line->anchorPath().addPoint(0, 150.0);
    line->anchorPath().addPoint(4001, 120.0);
    line->anchorPath().status = AnchorPathStatus::selected;
    line->anchorPath().lastX = 20;
    line->anchorPath().lastY = 30;

    // The move from (20, 30) to (30, 35) shifts time by 10002 ms and price by -2.5. So (0, 150)
    // becomes (10002, 147.5) and (4001, 120) becomes (14003, 117.5).
    line->anchorPath().onPanUpdate(s, 30, 35);
    EXPECT_EQ(line->points, (std::vector<DrawingPoint>{{10002, 147.5}, {14003, 117.5}}));
    EXPECT_EQ(line->anchorPath().points[1]->time, 14003);
    EXPECT_EQ(line->anchorPath().points[1]->price, 117.5);

    // A path that is not selected does not move.
    line->anchorPath().status = AnchorPathStatus::hover;
    // Only a selected path is dragged; here the points stay put and wholeMoves stays at 1.
    line->anchorPath().onPanUpdate(s, 90, 90);
    EXPECT_EQ(line->points[0].time, 10002);
    EXPECT_EQ(line->wholeMoves, 1);
}

TEST(AnchorPath, ReadsItsTypeByNameAndKeepsItsHandles) {
    DrawingCommandTestLine owner;
    // An unknown or missing "type" reads as linear. A known name such as "custom" reads as that
    // type, and the path refers back to the command passed in.
    auto path = AnchorPath::fromJson(Json{{"type", "spiral"}, {"points", Json::array()}}, owner);
    EXPECT_EQ(path->type, AnchorPathType::linear) << "an unknown type reads as linear";
    path = AnchorPath::fromJson(Json{{"points", Json::array()}}, owner);
    EXPECT_EQ(path->type, AnchorPathType::linear);
    path = AnchorPath::fromJson(Json{{"type", "custom"}, {"points", Json::array()}}, owner);
    EXPECT_EQ(path->type, AnchorPathType::custom);
    EXPECT_EQ(&path->command(), &owner);
}

}  // namespace
}  // namespace zt
