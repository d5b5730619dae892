/*
 * Tests ClickableItem and TabPanel inside a real, shown window. Each ClickableItem test builds its
 * items into a padded horizontal row wrapped in a level2 PanelTheme and shows it. It then drives
 * the items with QTest mouse events, or by setting the hover animation's time directly. Sizes,
 * colours, corners, toggle state, tooltips and dropdown menus are checked against the theme
 * registry. Items must be added to ItemRow before show(), because show() appends the trailing
 * stretch.
 */
#include "presentation/PresentationFakes.h"

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/ThemedTooltip.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/clickable_item/TabPanel.h"
#include "presentation/widgets/TextView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// A shown window with a row of items at level2.
struct ItemRow {
    // The row has 10 px margins and zero spacing, so adjacent items touch each other.
    explicit ItemRow(bool dark = true) : window(dark, AppLocalizations::english()) {
        row = new QWidget();
        layout = new QHBoxLayout(row);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(0);
        // The PanelTheme at level2 holds the row, which is why the expected colours are read from
        // registry().level2().
        window.scope->setContent(new PanelTheme(PanelThemeLevel::level2, row));
    }
    // Items are parented to row and laid out in call order. The returned pointer belongs to the
    // widget tree, not to the caller.
    ClickableItem* add(ClickableItemOptions options) {
        auto* item = new ClickableItem(std::move(options), row);
        layout->addWidget(item);
        return item;
    }
    // The stretch goes last so the items keep their size hints and pack to the left. The window
    // must be exposed before any geometry or paint check is meaningful.
    void show() {
        layout->addStretch(1);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    }
    // The scope's theme registry is the source of every expected colour in these tests.
    const PanelThemeRegistry& registry() const { return window.scope->theme()->registry(); }

    ScopedWindow window;
    QWidget* row;
    QHBoxLayout* layout;
};

// Setting the time to the full duration puts the animation at its end, so hoverFraction reads 1
// without waiting on timers.
void finishHover(ClickableItem* item) { item->hoverAnimation()->setCurrentTime(ClickableItem::hoverAnimationMs); }

}  // namespace

// An empty item is 26 px high. With padding 1, the item without text reports 1, but the item with
// "Ok" reports 5, while padding 9 stays 9.
TEST(ClickableItem, SizeAndPadding) {
    ItemRow row;
    ClickableItemOptions plain;
    auto* empty = row.add(plain);
    ClickableItemOptions padded;
    padded.paddingh = 1;
    auto* emptyText = row.add(padded);
    padded.text = "Ok";
    auto* withText = row.add(padded);
    padded.paddingh = 9;
    auto* wide = row.add(padded);
    row.show();

    EXPECT_EQ(empty->sizeHint().height(), 26);
    EXPECT_EQ(emptyText->horizontalPadding(), 1);
    EXPECT_EQ(withText->horizontalPadding(), 5);
    EXPECT_EQ(wide->horizontalPadding(), 9);
    // The row: a gap at each end around the label, inside the padding.
    const double label = QFontMetricsF(withText->currentTextStyle().font()).horizontalAdvance("Ok");
    // Expected width is ceil(2 + label + 2 + 2 * 5). For example, a 14.3 px label gives ceil(28.3)
    // = 29.
    EXPECT_EQ(withText->sizeHint().width(), static_cast<int>(std::ceil(2 + label + 2 + 2 * 5)));
}

TEST(ClickableItem, HoverUnderThePointerBlendsAndSwitchesStyleAboveHalf) {
    ItemRow row;
    ClickableItemOptions options;
    options.text = "Hover me";
    auto* item = row.add(options);
    auto* other = row.add(ClickableItemOptions{.text = "Other"});
    row.show();
    const auto& level2 = row.registry().level2();

    EXPECT_FALSE(item->isHovered());
    EXPECT_EQ(item->currentBackground(), level2.qbackground());
    // A real pointer move starts the hover animation running forward.
    QTest::mouseMove(item, item->rect().center());
    EXPECT_EQ(item->hoverAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(item->hoverAnimation()->direction(), QAbstractAnimation::Forward);

    // Exactly half way: still the normal style, background half blended.
    item->hoverAnimation()->setCurrentTime(ClickableItem::hoverAnimationMs / 2);
    // At half the duration the fraction is exactly 0.5, and the text still uses level2.normal. So
    // the style switch needs a fraction strictly above one half.
    ASSERT_EQ(item->hoverFraction(), 0.5);
    EXPECT_EQ(item->currentTextStyle().qcolor(), level2.normal.qcolor());
    // The expected background is the linear blend, at 0.5, of the level2 background and the hover
    // colour.
    const QColor half = toQColor(lerpColor(level2.backgroundColor, level2.hover.color(), 0.5));
    EXPECT_EQ(item->currentBackground(), half);

    finishHover(item);
    EXPECT_EQ(item->hoverFraction(), 1.0);
    // Fully hovered, the text takes level2.hover.normal() and the background becomes the accent
    // background.
    EXPECT_EQ(item->currentTextStyle().qcolor(), level2.hover.normal().qcolor());
    EXPECT_EQ(item->currentBackground(), row.registry().accent().qbackground());

    // Leaving runs the animation back.
    QTest::mouseMove(other, other->rect().center());
    EXPECT_EQ(item->hoverAnimation()->direction(), QAbstractAnimation::Backward);
    // Jumping to time 0 ends the backward run at rest, restoring the plain level2 background.
    item->hoverAnimation()->setCurrentTime(0);
    EXPECT_FALSE(item->isHovered());
    EXPECT_EQ(item->currentBackground(), level2.qbackground());
}

TEST(ClickableItem, ToggleGroupMarksTheTappedMember) {
    ItemRow row;
    auto group = std::make_shared<ClickableItemToggleGroup>();
    std::vector<QPointF> taps;
    std::vector<ClickableItem*> items;
    for (const char* text : {"A", "B", "C"})
        items.push_back(row.add({.text = text, .toggleGroup = group, .onTap = [&](QPointF p) { taps.push_back(p); }}));
    row.show();

    // Before any click, the first member is already toggled. It uses the same accent background
    // and hover text colour as a fully hovered item.
    EXPECT_TRUE(items[0]->isToggled());
    EXPECT_EQ(items[0]->currentBackground(), row.registry().accent().qbackground());
    EXPECT_EQ(items[0]->currentTextStyle().qcolor(), row.registry().level2().hover.normal().qcolor());

    // Clicking the third member moves the index to 2 and clears the first, so at most one member
    // is toggled.
    QTest::mouseClick(items[2], Qt::LeftButton, {}, items[2]->rect().center());
    EXPECT_EQ(group->toggleIndex(), 2);
    EXPECT_FALSE(items[0]->isToggled());
    EXPECT_TRUE(items[2]->isToggled());
    ASSERT_EQ(taps.size(), 1u);
    // onTap receives the click position in global coordinates, compared here after rounding to
    // whole pixels.
    EXPECT_EQ(taps[0].toPoint(), items[2]->mapToGlobal(items[2]->rect().center()));

    // An index of -1 leaves no member toggled.
    group->setToggleIndex(-1);
    for (auto* item : items) EXPECT_FALSE(item->isToggled());
}

TEST(ClickableItem, GroupCornersAtRestAndWhileHoveredOrToggled) {
    ItemRow row;
    auto strip = std::make_shared<ClickableItemGroup>();
    auto* first = row.add({.text = "1", .group = strip});
    auto* middle = row.add({.text = "2", .group = strip});
    auto* last = row.add({.text = "3", .group = strip});
    auto single = std::make_shared<ClickableItemGroup>();
    auto* alone = row.add({.text = "solo", .group = single});
    auto toggles = std::make_shared<ClickableItemToggleGroup>();
    auto toggledStrip = std::make_shared<ClickableItemGroup>();
    auto* toggled = row.add({.text = "t0", .group = toggledStrip, .toggleGroup = toggles});
    row.add({.text = "t1", .group = toggledStrip, .toggleGroup = toggles});
    row.add({.text = "t2", .group = toggledStrip, .toggleGroup = toggles});
    row.show();

    const BorderRadius all = BorderRadius::all(3);
    // The first and fourth entries are the left corners, as the first member's {3,0,0,3} against
    // the last member's {0,3,3,0} shows.
    EXPECT_EQ(first->currentCorners(), (BorderRadius{3, 0, 0, 3}));
    EXPECT_EQ(middle->currentCorners(), (BorderRadius{0, 0, 0, 0}));
    EXPECT_EQ(last->currentCorners(), (BorderRadius{0, 3, 3, 0}));
    // A strip of one member shows only its left corners rounded.
    EXPECT_EQ(alone->currentCorners(), (BorderRadius{3, 0, 0, 3}));
    // The toggled member rounds all four corners even though it is first in its strip.
    EXPECT_EQ(toggled->currentCorners(), all);

    // The least hover rounds every corner.
    QTest::mouseMove(middle, middle->rect().center());
    // Only 10 ms into the animation the fraction is already above 0, and that is enough to round
    // every corner.
    middle->hoverAnimation()->setCurrentTime(10);
    ASSERT_GT(middle->hoverFraction(), 0);
    EXPECT_EQ(middle->currentCorners(), all);

    // Without a group, all corners are rounded.
    auto* free = new ClickableItem({.text = "free"}, row.row);
    EXPECT_EQ(free->currentCorners(), all);
}

TEST(ClickableItem, TooltipShowsAfterItsWaitAboveTheItem) {
    ItemRow row;
    auto* item = row.add({.text = "Tip", .tooltip = LocalizedText(TextId::resetTheDates)});
    auto* other = row.add({.text = "Other"});
    row.show();
    ASSERT_NE(item->tooltip(), nullptr);
    // The default wait is 2000 ms. Cutting it to 30 ms lets the qWaitFor below finish quickly.
    EXPECT_EQ(item->tooltip()->waitMs(), 2000);
    item->tooltip()->setWaitMs(30);

    QTest::mouseMove(item, item->rect().center());
    // Entering the item starts the wait instead of showing the tooltip at once.
    EXPECT_TRUE(item->tooltip()->isWaiting());
    EXPECT_FALSE(item->tooltip()->isShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->tooltip()->isShown(); }, 2000));
    TooltipPopup* popup = item->tooltip()->popup();
    EXPECT_EQ(popup->message(), QStringLiteral("Reset the dates"));
    // The popup's bottom is at or above the item's global top, so the tooltip opens above the
    // item.
    EXPECT_LE(popup->geometry().bottom(), item->mapToGlobal(QPoint(0, 0)).y());
    const QImage shot = popup->grab().toImage();
    // The pixel row just inside the popup's top, at its centre, matches the accent background.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 1), row.registry().accent().qbackground());

    QTest::mouseMove(other, other->rect().center());
    // Leaving the item hides a shown tooltip at once.
    EXPECT_FALSE(item->tooltip()->isShown());
    // A short visit does not show it.
    QTest::mouseMove(item, item->rect().center());
    QTest::mouseMove(other, other->rect().center());
    // Waiting 60 ms, twice the wait, still shows nothing. So leaving before the wait ends cancels
    // the pending show.
    QTest::qWait(60);
    EXPECT_FALSE(item->tooltip()->isShown());
}

TEST(ClickableItem, DropdownOpensItsMenuAndNeverCallsOnTap) {
    ItemRow row;
    int taps = 0;
    QVariant chosen;
    ClickableItemOptions options;
    options.text = "en";
    options.type = ClickableItemType::dropdown;
    options.dropdownItems = {{QStringLiteral("en"), "en", {}, {}, {}},
                             {QStringLiteral("fr"), "fr", {}, {}, {}},
                             {QStringLiteral("es"), "es", {}, {}, {}}};
    options.onTap = [&](QPointF) { ++taps; };
    options.onDropdownItemSelected = [&](const QVariant& v) { chosen = v; };
    auto group = std::make_shared<ClickableItemToggleGroup>();
    // Starting at -1 makes any toggle caused by the click visible as a change of index.
    group->setToggleIndex(-1);
    options.toggleGroup = group;
    auto* item = row.add(options);
    row.show();

    // A left click in the content opens the menu; it neither calls onTap nor touches the toggle
    // group.
    QTest::mouseClick(item, Qt::LeftButton, {}, item->contentRect().center().toPoint());
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(group->toggleIndex(), -1);
    DropdownMenuPopup* menu = item->dropdownMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_EQ(menu->count(), 3);
    EXPECT_EQ(menu->itemRect(0).height(), 22);
    // With no dropdownWidth set, each of the three rows is 22 px high and 120 px wide.
    EXPECT_EQ(menu->itemRect(0).width(), 120);
    const QRectF button = item->dropdownButtonRect();
    // The menu sits at the dropdown button's bottom-left in global coordinates, shifted 6 px left
    // and 10 px up.
    EXPECT_EQ(menu->pos(), item->mapToGlobal(QPointF(button.left(), button.bottom()).toPoint()) + QPoint(-6, -10));

    QTest::mouseMove(menu, menu->itemRect(1).center().toPoint());
    EXPECT_EQ(menu->hoveredIndex(), 1);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(1).center().toPoint());
    // The chosen entry's first field, "fr", is what reaches onDropdownItemSelected.
    EXPECT_EQ(chosen, QVariant(QStringLiteral("fr")));
    EXPECT_EQ(taps, 0);
}

TEST(ClickableItem, RightIconAndSecondaryTapsDoNothing) {
    ItemRow row;
    int taps = 0;
    auto* item = row.add({.text = "Item", .rightIcon = Icons::close, .onTap = [&](QPointF) { ++taps; }});
    row.show();
    // Clicks on the right icon and right-button clicks do not tap. Only the left click in the
    // content counts.
    QTest::mouseClick(item, Qt::LeftButton, {}, item->rightIconRect().center().toPoint());
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(item, Qt::RightButton, {}, item->contentRect().center().toPoint());
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(item, Qt::LeftButton, {}, item->contentRect().center().toPoint());
    EXPECT_EQ(taps, 1);
}

TEST(ClickableItem, AddTypeAndContentBuilder) {
    ItemRow row;
    QColor seen;
    ContentPainter painter{QSizeF(12, 12), [&](QPainter& p, const QRectF& r, const QColor& c) {
                               seen = c;
                               p.fillRect(r, c);
                           }};
    auto* built = row.add({.contentBuilder = painter});
    auto* add = row.add({.text = "+", .type = ClickableItemType::add});
    row.show();
    // grab() forces a paint, which runs the content callback with the current text colour.
    built->grab();
    EXPECT_EQ(seen, row.registry().level2().normal.qcolor());
    finishHover(built);
    built->grab();
    // After hover finishes, the callback receives the hover text colour instead of level2.normal.
    EXPECT_EQ(seen, row.registry().level2().hover.normal().qcolor());
    // The add item is framed by a dashed border in the secondary colour.
    const QImage image = add->grab().toImage();
    const QColor secondary = toQColor(row.window.scope->theme()->secondaryColor);
    // This counts top-row pixels close to the secondary colour in green and mostly opaque. A count
    // above 0 but below the width means the frame line is broken, i.e. dashed.
    int framed = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, 0);
        if (std::abs(c.green() - secondary.green()) < 60 && c.alpha() > 100) ++framed;
    }
    EXPECT_GT(framed, 0);
    EXPECT_LT(framed, image.width());
}

TEST(TabPanel, FirstTabAtStartTheChosenTabSurvivesRebuilds) {
    ScopedWindow window(true, AppLocalizations::english());
    auto* a = new TextView("content A");
    auto* b = new TextView("content B");
    auto* panel = new TabPanel({{"Tab A", a}, {"Tab B", b}});
    window.scope->setContent(new PanelTheme(PanelThemeLevel::level1, panel));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));

    EXPECT_EQ(panel->shownContent(), a);
    EXPECT_TRUE(panel->buttons()[0]->isToggled());
    QTest::mouseClick(panel->buttons()[1], Qt::LeftButton, {}, panel->buttons()[1]->rect().center());
    // This waits up to 1 s for tab B to be visible and tab A hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->isVisible() && !a->isVisible(); }, 1000));
    EXPECT_EQ(panel->shownIndex(), 1);

    // rebuild keeps the chosen index, so tab B stays toggled and shown.
    panel->rebuild();
    EXPECT_TRUE(panel->buttons()[1]->isToggled());
    EXPECT_EQ(panel->shownContent(), b);

    // An index outside the tabs shows the first.
    panel->toggleGroup()->setToggleIndex(7);
    // With only two tabs, index 7 falls back to the first tab.
    panel->rebuild();
    EXPECT_EQ(panel->shownContent(), a);
    EXPECT_TRUE(a->isVisible());
}

TEST(ClickableItem, DropdownEntriesMayBeDividersDisabledOrCarryATrailingAction) {
    ItemRow row;
    QVariantList chosen;
    int trailingTaps = 0;
    ClickableItemOptions options;
    options.type = ClickableItemType::dropdown;
    options.leftIcon = Icons::help;
    DropdownMenuItem save{QStringLiteral("save"), "Save", {}, {}, {}};
    DropdownMenuItem divider;
    divider.divider = true;
    DropdownMenuItem disabled{QStringLiteral("off"), "Off", {}, {}, {}};
    disabled.enabled = false;
    DropdownMenuItem saved{QStringLiteral("mine"), "Mine", {}, {}, {}};
    saved.trailingIcon = Icons::close;
    saved.onTrailingTap = [&] { ++trailingTaps; };
    options.dropdownItems = {save, divider, disabled, saved};
    options.onDropdownItemSelected = [&](const QVariant& v) { chosen.append(v); };
    auto* item = row.add(options);
    row.show();

    DropdownMenuPopup* menu = item->openDropdown();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The divider is a thin row between full ones.
    EXPECT_EQ(menu->itemRect(1).height(), 7);
    EXPECT_EQ(menu->itemRect(2).top(), menu->itemRect(1).bottom());
    // An entry without a trailing icon has an empty trailing area.
    EXPECT_TRUE(menu->trailingRect(0).isEmpty());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(1).center().toPoint());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(2).center().toPoint());
    // Clicks on the divider and on the disabled entry choose nothing and keep the menu open.
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(menu->isVisible());
    // The trailing icon runs its own action and chooses nothing.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->trailingRect(3).center().toPoint());
    EXPECT_EQ(trailingTaps, 1);
    EXPECT_TRUE(chosen.isEmpty());
    // The menu is reopened before choosing. The click 20 px in from the row's left edge lands on
    // the entry rather than its trailing icon, so it selects "mine".
    menu = item->openDropdown();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(3).topLeft().toPoint() + QPoint(20, 5));
    EXPECT_EQ(chosen, QVariantList{QStringLiteral("mine")});
}

TEST(ClickableItem, ADropdownAtTheWindowsRightEdgeEndsThere) {
    ItemRow row;
    // The stretch comes before the item, pushing the item to the right end. row.window.show() is
    // used so no second stretch follows it.
    row.layout->addStretch(1);
    ClickableItemOptions options;
    options.type = ClickableItemType::dropdown;
    options.text = "Last";
    options.dropdownItems = {{QStringLiteral("a"), "A", {}, {}, {}}};
    options.dropdownWidth = 200;
    auto* item = row.add(options);
    row.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(row.window.scope));
    DropdownMenuPopup* menu = item->openDropdown();
    const int windowRight = row.window.scope->mapToGlobal(QPoint(row.window.scope->width(), 0)).x();
    // A 200 px menu would overflow the window, so its right edge is held at the window's right
    // edge. That places its left edge left of the item.
    EXPECT_EQ(menu->pos().x() + menu->width(), windowRight);
    EXPECT_LT(menu->pos().x(), item->mapToGlobal(QPoint(0, 0)).x());
}
