/*
 * Tests the controller that edits a list owned by its host. addItem places a new item in the first
 * free zone that fits, freeZones cuts the free area along item edges, and list edits and mode
 * changes emit changed. Each test hands the controller a local vector and then inspects that
 * vector directly, since the controller writes through to it. The last test checks that the zones
 * the controller keeps between adds place items exactly as placementFor does on the current list,
 * even after random edits, removals and a reset.
 */
#include "presentation/widgets/editable_layout/EditableLayoutController.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "presentation/widgets/editable_layout/EditableLayoutTestSupport.h"
#include "support/QtPrinters.h"

using namespace zt;
using zt::test::gridItem;
using Zone = EditableLayoutController::Zone;

TEST(EditableLayoutController, AddItemPlacesInTheFirstFreeZoneThatFits) {
    struct Case {
        const char* name;
        std::vector<EditableLayoutItemPtr> items;
        int width, height;
        QPoint expected;
    };
    // Read from the cases, the free area reaches ten cells past the items. A 10 x 10 item fits at
    // the origin of an empty grid, but an 11-wide or 11-tall one goes to (0, 1). An item too tall
    // for every zone goes one row below the lowest item bottom, at the least x of any item:
    // bottoms 2 and 5 give y 3 and 6, and x -3 wins.
    const std::vector<Case> cases{
        {"empty grid, 10 x 10", {}, 10, 10, {0, 0}},
        {"empty grid, 11 wide", {}, 11, 1, {0, 1}},
        {"empty grid, 11 tall", {}, 1, 11, {0, 1}},
        {"below a 4 x 3, not beside it", {gridItem(0, 0, 4, 3)}, 4, 3, {0, 3}},
        {"below before the gap on the left", {gridItem(3, 0, 2, 2)}, 3, 2, {0, 2}},
        // The zones above the item come first.
        {"an item not at the origin", {gridItem(2, 3, 2, 2)}, 2, 3, {0, 0}},
        {"too tall for every zone", {gridItem(2, 0, 3, 2)}, 1, 11, {0, 3}},
        {"too tall, from the least x", {gridItem(-3, 0, 2, 2), gridItem(4, 1, 2, 4)}, 1, 11, {-3, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<EditableLayoutItemPtr> list = c.items;
        EditableLayoutController controller(list);
        QSignalSpy changed(&controller, &EditableLayoutController::changed);
        // The item starts at (99, 99), so the expected position can only come from addItem's
        // placement.
        auto added = gridItem(99, 99, c.width, c.height);
        controller.addItem(added);
        EXPECT_EQ(QPoint(added->x, added->y), c.expected);
        ASSERT_EQ(list.size(), c.items.size() + 1) << "the host's own list grows";
        EXPECT_EQ(list.back(), added);
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST(EditableLayoutController, ZonesAreCutAlongTheItemsEdgesInTheirOrder) {
    // Zones read as left, top, right, bottom. For the 4 x 3 item the area ends ten cells past its
    // far edges (4 + 10 = 14, 3 + 10 = 13), and the zone below is cut before the zone to the
    // right.
    EXPECT_EQ(EditableLayoutController::freeZones({gridItem(0, 0, 4, 3)}),
              (std::vector<Zone>{{0, 3, 14, 13}, {4, 0, 14, 3}}));
    // An item inside the area: above, below, left, right; a second item cuts only the zones it meets.
    EXPECT_EQ(EditableLayoutController::freeZones({gridItem(2, 2, 2, 2), gridItem(0, 5, 1, 1)}),
              (std::vector<Zone>{{0, 0, 14, 2}, {0, 4, 14, 5}, {0, 6, 14, 16}, {1, 5, 14, 6}, {0, 2, 2, 4},
                                 {4, 2, 14, 4}}));
}

TEST(EditableLayoutController, ListEditingAndModeNotifyAsThePartSays) {
    // Two equal items in separate shared pointers, so removal must find the item by pointer, not
    // by value.
    std::vector<EditableLayoutItemPtr> list{gridItem(0, 0, 2, 2), gridItem(0, 0, 2, 2)};
    const auto second = list[1];
    EditableLayoutController controller(list);
    QSignalSpy changed(&controller, &EditableLayoutController::changed);

    // setEditing(false) matches the current mode, so nothing is emitted. Of the two true calls
    // only the first changes the mode.
    controller.setEditing(false);
    EXPECT_EQ(changed.count(), 0) << "the current value notifies nobody";
    controller.setEditing(true);
    controller.setEditing(true);
    EXPECT_EQ(changed.count(), 1);

    // The very item goes, not its equal twin.
    controller.removeItem(second.get());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NE(list[0], second);
    controller.removeItem(second.get());
    EXPECT_EQ(list.size(), 1u);
    // The running count is one from setEditing(true), one from the real removal and one from the
    // absent removal.
    EXPECT_EQ(changed.count(), 3) << "removing an absent item notifies too";

    controller.setItems({gridItem(5, 5, 1, 1)});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->x, 5) << "the host's list holds the new items";
    EXPECT_EQ(changed.count(), 4);
    // toJson wraps the JSON of every item in an array under "items".
    const Json expected{{"items", Json::array({list[0]->toJson()})}};
    EXPECT_EQ(controller.toJson().dump(), expected.dump());
}

TEST(EditableLayoutController, ZonesKeptBetweenAddsPlaceAsZonesCutAfresh) {
    std::vector<EditableLayoutItemPtr> list;
    EditableLayoutController controller(list);
    // A fixed seed makes the 400 steps the same on every run, so a failing step number can be
    // reproduced.
    QRandomGenerator random(7);
    for (int step = 0; step < 400; ++step) {
        const int width = 1 + static_cast<int>(random.bounded(12u));
        const int height = 1 + static_cast<int>(random.bounded(12u));
        // The reference placement is computed from the whole current list before the add. The
        // controller's own zones must agree with it.
        const QPoint expected = EditableLayoutController::placementFor(list, width, height);
        auto item = gridItem(0, 0, width, height);
        controller.addItem(item);
        ASSERT_EQ(QPoint(item->x, item->y), expected) << "step " << step;
        // Drags change items in place, removals and resets change the list.
        const auto pick = [&] { return list[random.bounded(static_cast<quint32>(list.size()))]; };
        // These edits change items directly, bypassing the controller, while removeItem and the
        // reset at step 300 go through it. Every following placement must still match placementFor
        // on the list as it stands.
        if (step % 37 == 5) pick()->x += 3;
        if (step % 41 == 7) pick()->height += 1;
        if (step % 53 == 9) controller.removeItem(pick().get());
        if (step == 300) controller.setItems({gridItem(-4, -2, 3, 3)});
    }
}
