/*
 * Checks FloatingPanel placement, size, dragging by its grip, docking to the top or bottom edge on
 * release, and animated resizing when its buttons change. PanelArea shows a 600 by 400 level1 area
 * holding one panel, colored from the level2 theme entries, with a chosen number of icon buttons.
 * dragTo presses the grip, moves the pointer so the panel's corner would land on a given point,
 * and optionally releases. finishAnimation jumps the position animation to its end, so the docked
 * position can be checked at once.
 */
#include "presentation/PresentationFakes.h"

#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/floating_panel/FloatingPanel.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

constexpr double areaWidth = 600;
constexpr double areaHeight = 400;

// Icons repeat every five buttons (i % 5), so 40 buttons use each icon eight times; the panel gets
// the buttons through its options.
std::vector<QWidget*> iconButtons(int count) {
    const IconData icons[] = {Icons::close, Icons::add, Icons::darkMode, Icons::lightMode, Icons::help};
    std::vector<QWidget*> buttons;
    for (int i = 0; i < count; ++i) {
        ClickableItemOptions o;
        o.leftIcon = icons[i % 5];
        buttons.push_back(new ClickableItem(o));
    }
    return buttons;
}

struct PanelArea {
    explicit PanelArea(int buttons = 3, bool dark = true) : window(dark, AppLocalizations::english()) {
        area = new QWidget();
        auto* level = new PanelTheme(PanelThemeLevel::level1, area);
        level->setAutoFillBackground(true);
        window.scope->setContent(level);
        window.scope->resize(static_cast<int>(areaWidth), static_cast<int>(areaHeight));
        const auto& registry = window.scope->theme()->registry();
        FloatingPanelOptions options;
        options.backgroundColor = registry.level2().backgroundColor;
        options.contentColor = registry.level2().normal.color;
        options.buttons = iconButtons(buttons);
        options.areaWidth = areaWidth;
        options.areaHeight = areaHeight;
        panel = new FloatingPanel(options, area);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    }

    // Drags the grip so that the panel's top-left corner would go to the point, then releases.
    void dragTo(QPointF topLeft, bool release = true) {
        GripHandle* grip = panel->grip();
        const QPoint inGrip(5, 5);
        QTest::mousePress(grip, Qt::LeftButton, {}, inGrip);
        // The press point in panel coordinates is added to the wanted corner to find where the
        // pointer must go: if the press point is at (7, 7) in the panel, a corner of (100, 40)
        // puts the pointer at (107, 47) in the area.
        const QPoint offset = grip->mapTo(panel, inGrip);
        const QPoint target = (topLeft + QPointF(offset)).toPoint();
        // QTest mouse events take the receiving widget's coordinates, so the area point is mapped
        // into the grip.
        QTest::mouseMove(grip, grip->mapFrom(area, target));
        if (release) QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFrom(area, target));
    }
    void finishAnimation() { panel->positionAnimation()->setCurrentTime(panel->positionAnimation()->duration()); }

    ScopedWindow window;
    QWidget* area;
    FloatingPanel* panel;
};

}  // namespace

TEST(FloatingPanel, FirstPlacementAndSize) {
    PanelArea area;
    // The first placement puts the panel 20 px from the top and its left edge at half the area
    // width, which is 300.
    EXPECT_EQ(area.panel->top(), 20);
    EXPECT_EQ(area.panel->left(), areaWidth / 2);
    EXPECT_EQ(area.panel->pos(), QPoint(300, 20));
    // Height size + 12; grip and buttons each followed by a 5 px gap, 2 px of inner margin.
    EXPECT_EQ(area.panel->height(), 16 + 12);
    const double grip = area.panel->grip()->sizeHint().width();
    const double button = area.panel->findChildren<ClickableItem*>().front()->sizeHint().width();
    // For three buttons, the expected width adds 2 px of margin on each side, the grip, and each
    // of the three buttons with its 5 px gap.
    EXPECT_EQ(area.panel->width(), static_cast<int>(2 + grip + 5 + 3 * (button + 5) + 2));
}

TEST(FloatingPanel, ReleaseDocksToTheNearerEdgeInsideTheArea) {
    struct Case {
        double topFraction;
        double expectedTop;
    };
    PanelArea area;
    const double bottom = areaHeight - area.panel->height();
    // A top below half the area docks to 0; at or beyond half it docks to the bottom. With a
    // height of 28, 0.49 * 400 = 196 goes to 0, while 0.5 * 400 = 200 goes to 400 - 28 = 372.
    for (const Case& c : {Case{0.49, 0}, Case{0.5, bottom}, Case{0.9, bottom}, Case{0.1, 0}}) {
        SCOPED_TRACE(c.topFraction);
        area.dragTo(QPointF(100, c.topFraction * areaHeight), false);
        // While dragging the panel follows the pointer at once.
        EXPECT_EQ(area.panel->movementDuration(), 0);
        EXPECT_EQ(area.panel->pos(), QPoint(100, static_cast<int>(c.topFraction * areaHeight)));
        QTest::mouseRelease(area.panel->grip(), Qt::LeftButton, {}, QPoint(5, 5));
        // The movement duration is 0 while dragging and 300 ms once released, and the docking runs
        // as a 300 ms animation.
        EXPECT_EQ(area.panel->movementDuration(), 300);
        EXPECT_EQ(area.panel->top(), c.expectedTop);
        EXPECT_EQ(area.panel->left(), 100);
        EXPECT_EQ(area.panel->positionAnimation()->duration(), 300);
        EXPECT_EQ(area.panel->positionAnimation()->state(), QAbstractAnimation::Running);
        area.finishAnimation();
        EXPECT_EQ(area.panel->pos(), QPoint(100, static_cast<int>(c.expectedTop)));
    }
}

TEST(FloatingPanel, DragStaysWithinTheArea) {
    PanelArea area;
    // Dragging past the top-left corner clamps the panel to (0, 0) instead of letting it leave the
    // area.
    area.dragTo(QPointF(-80, -30), false);
    EXPECT_EQ(area.panel->left(), 0);
    EXPECT_EQ(area.panel->top(), 0);
    // Back inside: it follows the pointer again.
    QTest::mouseMove(area.panel->grip(), area.panel->grip()->mapFrom(area.area, QPoint(60, 80)));
    EXPECT_GT(area.panel->left(), 0);
    EXPECT_GT(area.panel->top(), 0);
    // Beyond the right and bottom edges its own size is taken off.
    QTest::mouseMove(area.panel->grip(), area.panel->grip()->mapFrom(area.area, QPoint(2000, 2000)));
    // Past the right and bottom edges the panel stops at the area size minus its own width and
    // height.
    EXPECT_EQ(area.panel->left(), areaWidth - area.panel->width());
    EXPECT_EQ(area.panel->top(), areaHeight - area.panel->height());
    QTest::mouseRelease(area.panel->grip(), Qt::LeftButton, {}, QPoint(5, 5));
    area.finishAnimation();
    // QRect::bottom() is top + height - 1, so adding 1 must give the area height of 400.
    EXPECT_EQ(area.panel->geometry().bottom() + 1, static_cast<int>(areaHeight));
}

TEST(FloatingPanel, ManyButtonsStayWithinNinetyPercentAndScreenshots) {
    for (bool dark : {true, false}) {
        PanelArea area(40, dark);
        // Forty buttons would overflow, so the width stays within 90% of 600 (540 px) and the
        // height stays 28.
        EXPECT_LE(area.panel->width(), 0.9 * areaWidth);
        EXPECT_EQ(area.panel->height(), 28);
        PanelArea few(3, dark);
        // New buttons: the size animates over 600 ms.
        few.panel->setButtons(iconButtons(5));
        // setButtons starts a 600 ms size animation; setting its time to 600 must leave the panel
        // at targetSize().
        EXPECT_EQ(few.panel->sizeAnimation()->duration(), 600);
        few.panel->sizeAnimation()->setCurrentTime(600);
        EXPECT_EQ(few.panel->size(), few.panel->targetSize().toSize());
        const QString name = QStringLiteral("floating_panel_%1.png").arg(dark ? "dark" : "light");
        EXPECT_TRUE(few.window.scope->grab().save(screenshotFolder() + QLatin1Char('/') + name));
    }
}
