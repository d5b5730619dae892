/*
 * Drives TabsAreaLayout and FlowLayout with fixed-size boxes and checks the positions, sizes and
 * visibility they write into parentData. In the tabs area the last child is the corner box. Tabs
 * that do not fit are hidden from the end, sparing the selected one. HiddenTabs receives the
 * hidden indices and signals a change only after the pass. Other tests cover equal heights, the
 * border under the gaps, and paint and hit order of the selected tab. They also check which
 * setters dirty the layout and how a tab's flow narrows or hides its icon.
 */
#include "presentation/widgets/tabbed_view/tabs_area/FlowLayout.h"
#include "presentation/widgets/tabbed_view/tabs_area/HiddenTabs.h"
#include "presentation/widgets/tabbed_view/tabs_area/TabsAreaLayout.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zt;

namespace {

// A box of a natural size that takes what the constraints allow.
class FixedLayoutChild : public LayoutChild {
public:
    // Reports its natural size clamped by the constraints, so a narrow or tight constraint shrinks
    // it.
    FixedLayoutChild(double w, double h) : natural_(w, h) {}
    QSizeF layout(const BoxConstraints& c) override { return c.constrain(natural_); }

private:
    QSizeF natural_;
};

// Owns the boxes; children() hands out pointers into the vector, which stay valid only while it is
// not resized, so add every box before calling it.
struct LayoutRow {
    std::vector<FixedLayoutChild> boxes;
    std::vector<LayoutChild*> children() {
        std::vector<LayoutChild*> out;
        for (FixedLayoutChild& b : boxes) out.push_back(&b);
        return out;
    }
};

// Theme with only the gap and the height mode set; every other field keeps its default.
TabsAreaThemeData areaTheme(double gap, EqualHeights heights = EqualHeights::none) {
    TabsAreaThemeData t;
    t.tabsGap = gap;
    t.equalHeights = heights;
    return t;
}

}  // namespace

TEST(TabsAreaLayout, HidesFromTheEndSparingTheSelectedTabAndPlacesTheCorner) {
    struct Case {
        const char* name;
        std::vector<QSizeF> tabs;
        QSizeF corner;
        // Width of the loose constraint; the returned size must have exactly this width.
        double width;
        std::optional<int> selected;
        std::vector<int> hidden;
        std::vector<double> xs;   // x of each tab, -1 when hidden
        std::vector<double> widths;
        // Corner x and width, then the area height shared by the corner and the result.
        double cornerX, cornerWidth, height;
    } cases[] = {
        {"three 100 px tabs, third selected", {{100, 20}, {100, 20}, {100, 20}}, {40, 10}, 300, 2,
         {1}, {0, -1, 102}, {100, 100, 100}, 202, 98, 20},
        {"three 100 px tabs, first selected", {{100, 20}, {100, 20}, {100, 20}}, {40, 10}, 300, 0,
         {2}, {0, 102, -1}, {100, 100, 100}, 202, 98, 20},
        {"a wide tab narrowed beside the corner", {{250, 20}}, {60, 10}, 200, 0, {}, {0}, {140}, 140, 60, 20},
        {"no room beside the corner", {{250, 20}}, {200, 10}, 200, 0, {0}, {-1}, {250}, 0, 200, 20},
        {"no tabs: the corner spans the width", {}, {40, 12}, 300, std::nullopt, {}, {}, {}, 0, 300, 12},
        {"no tabs: a wider corner keeps its width", {}, {400, 12}, 300, std::nullopt, {}, {}, {}, -100, 400, 12},
    };
    // Case three narrows the 250 px tab to 200 - 60 = 140. In case four a 200 px corner leaves no
    // room, so the tab is hidden at its natural width. Without tabs, the corner either spans the
    // width or keeps a wider 400 at x = 300 - 400 = -100.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutRow row;
        for (QSizeF s : c.tabs) row.boxes.emplace_back(s.width(), s.height());
        // The corner box goes last, after every tab, as the layout expects.
        row.boxes.emplace_back(c.corner.width(), c.corner.height());
        HiddenTabs hidden;
        TabsAreaLayout layout;
        layout.setTabsAreaTheme(areaTheme(2));
        layout.setHiddenTabs(&hidden);
        layout.setSelectedTabIndex(c.selected);
        // Height 500 only bounds; the area takes its height from the tallest tab, 20, or from the
        // corner when there are no tabs.
        const QSizeF size = layout.perform(row.children(), BoxConstraints::loose(c.width, 500));
        EXPECT_EQ(hidden.indices(), c.hidden);
        for (size_t i = 0; i < c.tabs.size(); ++i) {
            const auto& d = layout.parentData()[i];
            EXPECT_EQ(d.visible, c.xs[i] >= 0) << "tab " << i;
            if (c.xs[i] >= 0) {
                // A hidden tab's offset is not checked, only its visibility and width.
                EXPECT_EQ(d.offset.x(), c.xs[i]) << "tab " << i;
            }
            EXPECT_EQ(d.size.width(), c.widths[i]) << "tab " << i;
        }
        // back() is the corner's entry, since it was added last.
        const auto& corner = layout.parentData().back();
        EXPECT_EQ(corner.offset.x(), c.cornerX);
        EXPECT_EQ(corner.size, QSizeF(c.cornerWidth, c.height));
        EXPECT_EQ(size, QSizeF(c.width, c.height));
    }
}

TEST(TabsAreaLayout, EqualHeightsAndTheGapBorderSetHeightsAndOffsets) {
    struct Case {
        const char* name;
        EqualHeights heights;
        std::vector<double> ys, hs;
    } cases[] = {
        {"none: bottom aligned", EqualHeights::none, {6, 0}, {20, 26}},
        {"tabs: all as high as the area", EqualHeights::tabs, {0, 0}, {26, 26}},
        {"all", EqualHeights::all, {0, 0}, {26, 26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tabs 20 and 26 high and a 30 by 10 corner; the taller tab sets the area height to 26, so
        // with none the shorter one sits at y 26 - 20 = 6.
        LayoutRow row{{{50, 20}, {50, 26}, {30, 10}}};
        TabsAreaLayout layout;
        layout.setTabsAreaTheme(areaTheme(2, c.heights));
        EXPECT_EQ(layout.perform(row.children(), BoxConstraints::loose(400, 100)).height(), 26);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(layout.parentData()[i].offset.y(), c.ys[i]);
            EXPECT_EQ(layout.parentData()[i].size.height(), c.hs[i]);
        }
        // The corner is stretched to the area height in every mode, none included.
        EXPECT_EQ(layout.parentData()[2].size.height(), 26);
        EXPECT_EQ(layout.parentData()[2].offset.y(), 0);
    }

    // A solid 3 px border under the gaps makes the area 3 high even with nothing in it, and is
    // drawn under the gaps and after the last tab, never under a tab.
    TabsAreaThemeData bordered = areaTheme(2);
    bordered.gapBottomBorder = BorderSide{colorFromArgb(0xFF000000), 3, BorderStyle::solid};
    TabsAreaLayout empty;
    empty.setTabsAreaTheme(bordered);
    LayoutRow nothing{{{0, 0}}};
    // A single zero-size child is the corner alone; the height comes from the 3 px border, and the
    // width is the whole loose 100.
    EXPECT_EQ(empty.perform(nothing.children(), BoxConstraints::loose(100, 100)), QSizeF(100, 3));
    TabsAreaLayout two;
    two.setTabsAreaTheme(bordered);
    LayoutRow tabs{{{50, 20}, {50, 20}, {30, 10}}};
    two.perform(tabs.children(), BoxConstraints::loose(200, 100));
    // The area is 20 high, so the 3 px border sits at y 17. The first rect is the 2 px gap at x
    // 50. The second runs from the end of the second tab at 102 to the width 200, under the
    // corner.
    const std::vector<QRectF> expected{{50, 17, 2, 3}, {102, 17, 98, 3}};
    EXPECT_EQ(two.gapBorderRects(), expected);
    // With style none the border yields no rects at all.
    bordered.gapBottomBorder.style = BorderStyle::none;
    two.setTabsAreaTheme(bordered);
    two.perform(tabs.children(), BoxConstraints::loose(200, 100));
    EXPECT_TRUE(two.gapBorderRects().empty());
}

TEST(TabsAreaLayout, SelectedTabIsPaintedLastAndHitFirstAndOnlyChangesLayAgain) {
    LayoutRow row{{{50, 20}, {50, 20}, {50, 20}, {30, 10}}};
    TabsAreaLayout layout;
    layout.setTabsAreaTheme(areaTheme(2));
    layout.setSelectedTabIndex(1);
    layout.perform(row.children(), BoxConstraints::loose(400, 100));
    // The corner, index 3, is painted after the other tabs but before the selected tab 1; hit
    // testing tries tab 1 first and then keeps the plain order.
    EXPECT_EQ(layout.paintOrder(), (std::vector<int>{0, 2, 3, 1}));
    EXPECT_EQ(layout.hitTestOrder(), (std::vector<int>{1, 0, 2, 3}));
    // perform leaves the layout clean.
    EXPECT_FALSE(layout.needsLayout());
    // The same index and an equal theme keep it clean; only a different selected index dirties it.
    layout.setSelectedTabIndex(1);
    layout.setTabsAreaTheme(areaTheme(2));  // equal value
    EXPECT_FALSE(layout.needsLayout());
    layout.setSelectedTabIndex(2);
    EXPECT_TRUE(layout.needsLayout());
}

TEST(HiddenTabs, ListenersHearOnlyFlipsAndOnlyAfterTheLayoutPass) {
    HiddenTabs hidden;
    QSignalSpy spy(&hidden, &HiddenTabs::changed);
    LayoutRow row{{{100, 20}, {100, 20}, {40, 10}}};
    TabsAreaLayout layout;
    layout.setTabsAreaTheme(areaTheme(2));
    layout.setHiddenTabs(&hidden);
    // Two 100 px tabs plus the corner need more than 200, so a tab is hidden, yet the change
    // signal is not sent during the pass.
    layout.perform(row.children(), BoxConstraints::loose(200, 100));
    EXPECT_TRUE(hidden.hasHiddenTabs());
    EXPECT_EQ(spy.count(), 0);  // not during the pass
    // At 180 a tab stays hidden, so this pass adds no change; the one delivery after processEvents
    // is the flip from the first pass.
    layout.perform(row.children(), BoxConstraints::loose(180, 100));
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);  // still hidden: one flip only
    // At 400 both tabs fit, and hidden tabs flip back to none: a second change.
    layout.perform(row.children(), BoxConstraints::loose(400, 100));
    EXPECT_FALSE(hidden.hasHiddenTabs());
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 2);
}

// The children are icon 16, title 80, space 5 and close 18, 119 px in all. At 110 the icon alone
// shrinks, to 110 - 80 - 5 - 18 = 7. At 60 the icon is hidden, and the title shrinks to 60 - 5 -
// 18 = 37 with the close button at 42.
TEST(FlowLayout, ATabNarrowerThanItsPartsHidesTheIconAndKeepsTheCloseButtonAtTheRight) {
    // Icon 16, title 80, space 5, close 18.
    struct Case {
        const char* name;
        double width;
        bool iconVisible;
        std::vector<double> xs, widths;
        double rowWidth;
    } cases[] = {
        {"everything fits", 200, true, {0, 16, 96, 101}, {16, 80, 5, 18}, 119},
        {"the icon narrows first", 110, true, {0, 7, 87, 92}, {7, 80, 5, 18}, 110},
        {"title and close alone too wide", 60, false, {-1, 0, 37, 42}, {16, 37, 5, 18}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutRow row{{{16, 16}, {80, 14}, {5, 0}, {18, 18}}};
        FlowLayout flow;
        const QSizeF size = flow.perform(row.children(), BoxConstraints::tight({c.width, 24}));
        // Under tight constraints the size never falls below the tight width, even when the
        // children sum to less, as the 119 of the first case.
        EXPECT_EQ(size.width(), c.rowWidth < c.width ? c.width : c.rowWidth);
        const auto& d = flow.parentData();
        EXPECT_EQ(d[0].visible, c.iconVisible);
        // A hidden icon's offset and width are not checked, so the loop starts at the title.
        for (size_t i = c.iconVisible ? 0 : 1; i < 4; ++i) {
            EXPECT_EQ(d[i].offset.x(), c.xs[i]) << i;
            EXPECT_EQ(d[i].size.width(), c.widths[i]) << i;
        }
        EXPECT_EQ(d[3].offset.y(), 3);  // centred in 24
        if (!c.iconVisible) {
            // With the icon gone the close button ends exactly at the right edge: 42 + 18 = 60.
            EXPECT_EQ(d[3].offset.x() + d[3].size.width(), c.width);
        }
    }
}
