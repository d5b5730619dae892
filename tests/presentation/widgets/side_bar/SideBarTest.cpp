/*
 * Tests the side bar: SideBarController, which keeps the items, the selection and which groups are
 * open, and the SideBar widget drawn over it in a plain or a scoped window. The fixture fills the
 * controller in SetUp, then show builds the bar at a given window width with a shared FakeClock;
 * settle runs pending events and ends any width animation, so geometry can be read straight after
 * a change. sideBarTestItems returns Trading, a Journal group of journals and Signals, whose
 * actions bump counters in a SideBarCounts that tests read back. Hover enter and leave events are
 * sent directly, and the clock is stepped to time the hover panel.
 */
#include "presentation/widgets/side_bar/SideBar.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QTest>

#include "presentation/widgets/side_bar/HierarchyLinePainter.h"
#include "presentation/widgets/side_bar/SideBarItemWidget.h"
#include "presentation/widgets/side_bar/SideBarOverlayWrapper.h"
#include "presentation/PresentationFakes.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;
using namespace std::chrono_literals;

namespace {

// Only height and iconSize differ between the two uses; the geometry tests read these values back,
// such as the child icon size 12.8 in the label offset.
SideBarItemStyle sideBarTestStyle(double height, double iconSize) {
    SideBarItemStyle style;
    style.textStyle.color = colorFromArgb(0xFFCFD8DC);
    style.selectedTextStyle.color = colorFromArgb(0xFF263238);
    style.iconColor = QColor(0xCF, 0xD8, 0xDC);
    style.hoverColor = QColor(0x7E, 0x57, 0xC2, 40);
    style.highlightColor = QColor(0x7E, 0x57, 0xC2, 25);
    style.splashColor = QColor(0x7E, 0x57, 0xC2, 50);
    style.selectedBackgroundColor = QColor(0x7E, 0x57, 0xC2);
    style.height = height;
    style.iconSize = iconSize;
    return style;
}

SideBarTheme sideBarTestTheme() {
    SideBarTheme theme;
    theme.backgroundColor = QColor(0x26, 0x32, 0x38);
    theme.accentColor = QColor(0x7E, 0x57, 0xC2);
    theme.dividerColor = QColor(0xCF, 0xD8, 0xDC, 77);
    // Top rows are 25 high with a 26-pixel icon; child rows are 20 high with a 12.8 icon, the
    // figures behind the indent and branch checks.
    theme.itemStyle = sideBarTestStyle(25, 26);
    theme.childItemStyle = sideBarTestStyle(20, 12.8);
    return theme;
}

// "Trading", a journal group of the given children, "Signals"; the actions count their runs.
struct SideBarCounts {
    int taps = 0;
    int adds = 0;
    int edits = 0;
    int deletes = 0;
    QStringList selections;
};

// The actions capture counts by reference, so counts must outlive the items and every controller
// that holds them; children get the id "j:" plus their name.
std::vector<SideBarItem> sideBarTestItems(SideBarCounts& counts, QStringList journals = {"First", "Second", "Third"},
                                          bool canAdd = true) {
    SideBarItem group{.id = "group", .icon = IconData{0xEF3E}, .label = "Journal"};
    // canAdd decides whether the hover panel gets an "Add item" row and a separator;
    // AGroupThatTakesNoNewChildrenHasNoAddRow passes false.
    group.canAddChildren = canAdd;
    group.initiallyExpanded = true;
    group.onAddChild = [&counts] { ++counts.adds; };
    for (const QString& name : journals) {
        SideBarItem child{.id = "j:" + name, .label = name};
        child.onTap = [&counts] { ++counts.taps; };
        child.onEdit = [&counts] { ++counts.edits; };
        child.onDelete = [&counts] { ++counts.deletes; };
        // Both flags are set so that every child row shows edit and delete buttons.
        child.isEditable = child.isDeletable = true;
        group.children.push_back(child);
    }
    std::vector<SideBarItem> items;
    items.push_back({.id = "trading", .icon = IconData{0xE6E1}, .label = "Trading"});
    // Only Trading gets an onTap among the top items; Signals has no action.
    items.back().onTap = [&counts] { ++counts.taps; };
    items.push_back(group);
    items.push_back({.id = "signals", .icon = IconData{0xE4FB}, .label = "Signals"});
    return items;
}

// A window holding the side bar at its left.
struct SideBarFixture : ::testing::Test {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    SideBarController controller;
    SideBarCounts counts;
    std::unique_ptr<QWidget> window;
    SideBar* bar = nullptr;

    // The selection callback is set before setItems, so every later selection change lands in
    // counts.selections.
    void SetUp() override {
        controller.onSelectionChanged = [this](const QString& id) { counts.selections << id; };
        controller.setItems(sideBarTestItems(counts));
    }
    // Each call makes a fresh window; assigning it destroys the previous window together with its
    // bar.
    void show(int width) {
        window = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(window.get());
        row->setContentsMargins(0, 0, 0, 0);
        bar = new SideBar(controller, sideBarTestTheme(), {.headerImage = "images/icon.svg"}, clock);
        row->addWidget(bar);
        row->addStretch(1);
        window->resize(width, 400);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }
    void resizeWindow(int width) {
        window->resize(width, 400);
        settle();
    }
    // Three passes let posted layout and resize events run; finishAnimation then jumps the width
    // animation to its end, and a last pass handles the events this causes. bar is null until show
    // runs.
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        if (bar) bar->finishAnimation();
        QCoreApplication::processEvents();
    }
    // Clicks the widget's centre, then settles so the resulting rebuild and animation are
    // finished.
    void tap(QWidget* widget) {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }
    SideBarItemWidget* view(const QString& id) const { return bar->itemView(id); }
};

// Enter and leave are sent straight to the widget, so hover handling runs without moving a real
// pointer.
void sendEnter(QWidget* widget) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(widget, &enter);
}

void sendLeave(QWidget* widget) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}

}  // namespace

TEST(SideBarController, ReplacedSelectionFallsBackSilentlyAndUserClosedGroupsStayClosed) {
    SideBarController controller;
    SideBarCounts counts;
    int notified = 0;
    QStringList selections;
    QObject::connect(&controller, &SideBarController::changed, [&] { ++notified; });
    controller.onSelectionChanged = [&](const QString& id) { selections << id; };

    controller.setItems(sideBarTestItems(counts));
    // Trading is the first leaf because it comes before the group.
    EXPECT_EQ(controller.selectedId(), "trading");  // the first leaf
    EXPECT_TRUE(controller.isExpanded("group"));
    // The user selects a journal and closes the group; the counters are then reset so the next
    // setItems is measured alone.
    controller.selectById("j:Second");
    controller.toggleExpandById("group");
    EXPECT_FALSE(controller.isExpanded("group"));
    notified = 0;
    selections.clear();

    // The selected journal is gone: the first leaf, one notification, no selection callback.
    controller.setItems(sideBarTestItems(counts, {"First"}));
    EXPECT_EQ(controller.selectedId(), "trading");
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(selections.isEmpty());
    EXPECT_FALSE(controller.isExpanded("group"));  // closed by the user, although initially expanded

    // Reselecting the current id emits nothing.
    controller.selectById("trading");  // already selected
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(selections.isEmpty());

    // Removing at an index with no bottom widget emits nothing.
    controller.removeBottomWidgetAt(0);  // nothing there
    EXPECT_EQ(notified, 1);
}

// The search goes into a group before moving on, so group then leaf yields the group's child,
// while an item without children counts as a leaf and an empty list yields null.
TEST(SideBarController, FirstSelectableItemLooksIntoGroupsFirst) {
    SideBarItem leaf{.id = "leaf"};
    SideBarItem group{.id = "group", .children = {SideBarItem{.id = "child"}}};
    SideBarItem emptyGroup{.id = "empty"};
    struct Case {
        std::vector<SideBarItem> items;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {{group, leaf}, "child"},
        {{leaf, group}, "leaf"},
        {{emptyGroup}, "empty"},  // an item without children is a leaf
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        const SideBarItem* found = SideBarController::findFirstSelectableItem(c.items);
        EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, c.expected);
    }
}

// The breakpoint is 700: below it the bar is collapsed and has no toggle; at 700 or more it is
// expanded unless the user collapsed it. The width is 200 or 56 plus 16, so the collapsed bar at
// 900 is 72 wide.
TEST_F(SideBarFixture, TheBreakpointAndTheToggle) {
    struct Step {
        int width;
        bool toggle;  // tap the toggle first
        bool expanded;
        bool hasToggle;
    };
    show(699);
    EXPECT_FALSE(controller.isCollapsed());
    const std::vector<Step> steps{
        {699, false, false, false},  // narrow: collapsed and no toggle, though not collapsed by the user
        {700, false, true, true},
        {700, true, false, true},    // collapsed by the user
        {600, false, false, false},
        {900, false, false, true},   // still collapsed after narrowing and widening
        {900, true, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.width);
        resizeWindow(step.width);
        // The toggle is tapped after the resize, so the step's expected state is the one after the
        // tap.
        if (step.toggle) tap(bar->toggleButton());
        EXPECT_EQ(bar->isBarExpanded(), step.expanded);
        EXPECT_EQ(bar->toggleButton() != nullptr, step.hasToggle);
        EXPECT_EQ(bar->width(), (step.expanded ? 200 : 56) + 16);
        if (bar->toggleButton()) {
            // The toggle shows "Collapse" only while expanded; collapsed, its text is empty.
            EXPECT_EQ(bar->toggleButton()->shownText(), step.expanded ? "Collapse" : "");
        }
    }
}

TEST_F(SideBarFixture, TheWidthChangeIsAnimated) {
    show(800);
    tap(bar->toggleButton());
    // settle() ended the animation; a new toggle starts one that is not over at once.
    QTest::mouseClick(bar->toggleButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_LT(bar->barWidth(), 200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->barWidth() == 200; }, 2000));
}

TEST_F(SideBarFixture, TapsSelectLeavesOnceAndGroupButtonsOnlyRunTheirAction) {
    show(900);
    // Tapping the selected leaf neither reports a selection nor runs its onTap.
    tap(view("trading"));  // selected already
    EXPECT_TRUE(counts.selections.isEmpty());
    EXPECT_EQ(counts.taps, 0);

    // Tapping another leaf selects it once and runs its own onTap once.
    tap(view("j:Second"));
    EXPECT_EQ(counts.selections, QStringList{"j:Second"});
    EXPECT_EQ(counts.taps, 1);
    EXPECT_TRUE(view("j:Second")->isSelected());

    // The add, edit and delete buttons run only their own actions: the selection and the group's
    // open state stay as they were.
    tap(view("group")->addButton());
    EXPECT_EQ(counts.adds, 1);
    tap(view("j:First")->editButton());
    tap(view("j:First")->deleteButton());
    EXPECT_EQ(counts.edits, 1);
    EXPECT_EQ(counts.deletes, 1);
    EXPECT_EQ(controller.selectedId(), "j:Second");  // the buttons select nothing
    EXPECT_TRUE(controller.isExpanded("group"));      // nor open or close the group
    EXPECT_EQ(counts.selections.size(), 1);

    // A tap on the group row closes it, and a closed group keeps no views for its children.
    tap(view("group"));  // the row itself opens and closes the group
    EXPECT_FALSE(controller.isExpanded("group"));
    EXPECT_EQ(view("j:First"), nullptr);
}

TEST_F(SideBarFixture, ChildrenAreIndentedAndDrawnOverTheirBranches) {
    show(900);
    SideBarItemWidget* first = view("j:First");
    ASSERT_TRUE(first);
    // A child without icons keeps the width of an icon before its label, and no gap.
    const QRectF plate = first->plateRect();
    EXPECT_EQ(plate.left(), 8 + 16);
    EXPECT_DOUBLE_EQ(first->labelRect().left(), plate.left() + 3 + 12.8);
    EXPECT_EQ(first->shownText(), "First");

    QWidget* lines = bar->hierarchyLines("group");
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->height(), 86);
    const QStringList ids{"j:First", "j:Second", "j:Third"};
    const std::vector<double> ends{14, 38, 62};
    // The painter is built on its own from three centres spaced by row height 20 and a line x of
    // 24; each branch path starts at x 24, 20 above its end, and ends 12 to the right at the
    // expected centre.
    const HierarchyLinePainter painter(HierarchyLinePainter::childCentres(3, 20), 20, 24);
    const auto branches = painter.branches();
    ASSERT_EQ(branches.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(branches[k].currentPosition(), QPointF(24 + 12, ends[k]));
        EXPECT_EQ(branches[k].elementAt(0), QPointF(24, ends[k] - 20));
        // Each branch ends at the middle of its child's row.
        SideBarItemWidget* child = view(ids[k]);
        const double centre = child->mapTo(lines, child->plateRect().center().toPoint()).y();
        EXPECT_NEAR(centre, ends[k], 0.5);
    }
    // The line stands under the group's icon.
    SideBarItemWidget* group = view("group");
    // 8 + 3 + 13 is the plate inset, the gap and half the 26-pixel icon; the line sits 24 into its
    // widget, under that icon centre.
    const int groupIconCentre = group->mapTo(bar, QPoint(0, 0)).x() + 8 + 3 + 13;
    EXPECT_EQ(groupIconCentre - lines->mapTo(bar, QPoint(0, 0)).x(), 24);
}

// At width 600 the bar is collapsed: a label without an icon shows its first letter in upper case,
// an item with neither shows nothing, and an icon item shows no text; the icon box keeps the
// 26-pixel width.
TEST_F(SideBarFixture, TheCollapsedBarShowsIconsOrFirstLetters) {
    controller.setItems({SideBarItem{.id = "plain", .label = "summary"}, SideBarItem{.id = "empty"},
                         SideBarItem{.id = "icon", .icon = IconData{0xE6E1}, .label = "Trading"}});
    show(600);
    EXPECT_EQ(view("plain")->shownText(), "S");
    EXPECT_EQ(view("empty")->shownText(), "");
    EXPECT_EQ(view("icon")->shownText(), "");
    EXPECT_EQ(view("plain")->iconRect().width(), 26);
}

TEST_F(SideBarFixture, AnEmptyItemListIsRefusedWithoutThrowingThroughTheEventLoop) {
    SideBarController empty;
    SideBar emptyBar(empty, sideBarTestTheme(), {});
    try {
        // checkItems reports an empty item list by throwing SideBarEmptyError.
        emptyBar.checkItems();
        FAIL() << "no error";
    } catch (const SideBarEmptyError& error) {
        EXPECT_STREQ(error.what(), "SideBar items cannot be empty");
    }
    TempSupportFolder support;
    // Shown from the event loop, the same error is written to the log and does not throw;
    // TempSupportFolder gives the test the log text.
    emptyBar.show();  // logged
    QCoreApplication::processEvents();
    EXPECT_TRUE(support.logText().contains("SideBar items cannot be empty"));
}

TEST_F(SideBarFixture, TheHoverPanelFollowsThePointerOnTheClock) {
    show(600);
    // Only items with children get a hover wrapper.
    SideBarOverlayWrapper* wrapper = bar->overlayWrapper("group");
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(bar->overlayWrapper("trading"), nullptr);  // no children: no panel

    sendEnter(wrapper);
    SideBarOverlayPanel* panel = wrapper->panel();
    ASSERT_TRUE(panel);
    // The panel opens at the wrapper's right edge, between 180 and 260 wide, with the three
    // journals, a separator and an "Add item" row.
    EXPECT_EQ(panel->mapTo(window.get(), QPoint(0, 0)), wrapper->mapTo(window.get(), QPoint(wrapper->width(), 0)));
    EXPECT_GE(panel->width(), 180);
    EXPECT_LE(panel->width(), 260);
    ASSERT_EQ(panel->rows().size(), 4);  // three journals and "Add item"
    EXPECT_TRUE(panel->rows().last()->isAddRow());
    EXPECT_EQ(panel->rows().last()->shownLabel(), "Add item");
    EXPECT_TRUE(panel->separator());

    // From the group onto the panel within 100 ms: it stays.
    sendLeave(wrapper);
    clock->advance(100ms);
    sendEnter(panel);
    clock->advance(500ms);
    EXPECT_EQ(wrapper->panel(), panel);
    // Back onto the group: no second panel.
    sendLeave(panel);
    // Entering the group again reuses the open panel instead of adding a second one.
    sendEnter(wrapper);
    clock->advance(500ms);
    EXPECT_EQ(window->findChildren<SideBarOverlayPanel*>().size(), 1);
    // Leaving both: open until 120 ms have passed.
    sendLeave(wrapper);
    clock->advance(119ms);
    EXPECT_TRUE(wrapper->panel());
    clock->advance(1ms);
    EXPECT_FALSE(wrapper->panel());
}

TEST_F(SideBarFixture, PanelRowsRunTheirActionOnce) {
    show(600);
    SideBarOverlayWrapper* wrapper = bar->overlayWrapper("group");
    sendEnter(wrapper);
    ASSERT_TRUE(wrapper->panel());
    // A row tap selects the child and runs its onTap once, then the panel is gone or hidden.
    tap(wrapper->panel()->rows()[1]);
    EXPECT_EQ(counts.selections, QStringList{"j:Second"});
    EXPECT_EQ(counts.taps, 1);  // the child's own action, once
    EXPECT_TRUE(window->findChildren<SideBarOverlayPanel*>().isEmpty() ||
                !window->findChildren<SideBarOverlayPanel*>().first()->isVisible());

    // The selection rebuilt the bar, so the wrapper is fetched again instead of reusing the old
    // pointer.
    wrapper = bar->overlayWrapper("group");  // the selection redrew the bar
    sendEnter(wrapper);
    ASSERT_TRUE(wrapper->panel());
    SideBarOverlayRow* first = wrapper->panel()->rows()[0];
    // The row's edit button runs the edit action without selecting the row.
    tap(first->editButton());
    EXPECT_EQ(counts.edits, 1);
    EXPECT_EQ(counts.selections.size(), 1);  // the button does not tap the row
    // The add row runs the group's onAddChild and closes the panel.
    tap(wrapper->panel()->rows().last());
    EXPECT_EQ(counts.adds, 1);
    EXPECT_FALSE(wrapper->panel());
}

TEST_F(SideBarFixture, AGroupThatTakesNoNewChildrenHasNoAddRow) {
    controller.setItems(sideBarTestItems(counts, {"Only"}, false));
    show(600);
    SideBarOverlayWrapper* wrapper = bar->overlayWrapper("group");
    sendEnter(wrapper);
    ASSERT_TRUE(wrapper->panel());
    // Without canAddChildren only the child row remains and there is no separator.
    EXPECT_EQ(wrapper->panel()->rows().size(), 1);
    EXPECT_FALSE(wrapper->panel()->separator());
}

TEST_F(SideBarFixture, Screenshots) {
    // Long labels are cut with an ellipsis, never clipped mid-glyph.
    controller.setItems(sideBarTestItems(counts, {"Journal des opérations à moyen terme", "Summary Journal"}));
    show(900);
    const QString folder = screenshotFolder() + QStringLiteral("/side_bar_");
    window->grab().save(folder + QStringLiteral("expanded.png"));
    SideBarItemWidget* longOne = view(QStringLiteral("j:Journal des opérations à moyen terme"));
    ASSERT_TRUE(longOne);
    // U+2026 is the ellipsis character: the long label is cut with it, not clipped.
    EXPECT_TRUE(longOne->shownText().endsWith(QChar(0x2026)));
    // At the bar's widths a child's label has about 90 pixels beside its two buttons: what does
    // not fit ends in an ellipsis.
    for (const QString& id : {QStringLiteral("j:Summary Journal"), QStringLiteral("j:Journal des opérations à moyen terme")}) {
        const QString shown = view(id)->shownText();
        EXPECT_TRUE(shown == view(id)->item().label || shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_GE(view(id)->labelRect().width(), 85);
    }
    // The bar starts expanded at 900; this tap collapses it so the group gets a hover panel, where
    // Summary Journal and the add row fit whole.
    tap(bar->toggleButton());
    SideBarOverlayWrapper* wrapper = bar->overlayWrapper("group");
    sendEnter(wrapper);
    ASSERT_TRUE(wrapper->panel());
    QCoreApplication::processEvents();
    window->grab().save(folder + QStringLiteral("hover.png"));
    for (SideBarOverlayRow* row : wrapper->panel()->rows()) {
        if (row->label() == "Summary Journal" || row->isAddRow()) {
            EXPECT_EQ(row->shownLabel(), row->label());
        }
    }
    // Expanding the bar takes the panel away with its group's collapsed view.
    QPointer<SideBarOverlayPanel> panel = wrapper->panel();
    tap(bar->toggleButton());
    EXPECT_TRUE(!panel || !panel->isVisible());
}

// Beside its edit and delete buttons a child label has about 93 pixels at 12 px: the workspace's
// "Summary Journal" is drawn a little smaller rather than cut; a short label keeps the style's
// size, and one too long even so is cut at that size.
TEST_F(SideBarFixture, AChildLabelShrinksALittleBeforeItIsCut) {
    const QString journal = QStringLiteral("Summary Journal");
    const QString tooLong = QStringLiteral("Journal des opérations à moyen terme");
    controller.setItems(sideBarTestItems(counts, {journal, QStringLiteral("Short"), tooLong}));
    window = std::make_unique<QWidget>();
    auto* row = new QHBoxLayout(window.get());
    row->setContentsMargins(0, 0, 0, 0);
    SideBarTheme theme = sideBarTestTheme();
    // The child text is set to 12 pixels for both states, the size the cases below measure
    // against.
    theme.childItemStyle.textStyle.size = 12;
    theme.childItemStyle.selectedTextStyle.size = 12;
    bar = new SideBar(controller, theme, {}, clock);
    row->addWidget(bar);
    row->addStretch(1);
    window->resize(900, 400);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();

    struct Case {
        QString label;
        bool whole;
        int minPixels;
        int maxPixels;
    };
    // Summary Journal may shrink by up to childShrink pixels and stays whole; Short keeps 12; the
    // overlong label keeps 12 and is cut.
    for (const Case& c : {Case{journal, true, 12 - SideBarItemWidget::childShrink, 12}, Case{"Short", true, 12, 12},
                          Case{tooLong, false, 12, 12}}) {
        SCOPED_TRACE(c.label.toStdString());
        SideBarItemWidget* item = view("j:" + c.label);
        ASSERT_TRUE(item);
        const QFont font = item->labelFont();
        EXPECT_GE(font.pixelSize(), c.minPixels);
        EXPECT_LE(font.pixelSize(), c.maxPixels);
        EXPECT_EQ(item->shownText() == c.label, c.whole) << item->shownText().toStdString();
        // What is drawn fits the label's room.
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(item->shownText()), item->labelRect().width());
    }
    // The label ends before the edit button.
    SideBarItemWidget* item = view("j:" + journal);
    EXPECT_LE(item->labelRect().right(), item->editButton()->geometry().left());
    window->grab().save(screenshotFolder() + QStringLiteral("/side_bar_child_labels.png"));
}

// "Collapse" follows the language of the bar's scope, and a rebuilt bar places its new views
// before they are painted: none of them shows for a frame at the bar's top-left corner.
TEST_F(SideBarFixture, TheToggleReadsTheScopesLanguageAndARebuildPlacesItsViewsAtOnce) {
    // For each language the toggle shows collapseText in that language, not the English word, and
    // fits within its text rect.
    for (const AppLocalizations* texts : {&AppLocalizations::french(), &AppLocalizations::spanish()}) {
        SCOPED_TRACE(texts->languageCode().toStdString());
        ScopedWindow scoped(true, *texts);
        auto* row = new QHBoxLayout();
        auto* content = new QWidget();
        content->setLayout(row);
        row->setContentsMargins(0, 0, 0, 0);
        bar = new SideBar(controller, sideBarTestTheme(), {.headerImage = "images/icon.svg"}, clock);
        row->addWidget(bar);
        row->addStretch(1);
        scoped.scope->setContent(content);
        scoped.scope->resize(900, 400);
        scoped.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(scoped.scope));
        settle();
        ASSERT_TRUE(bar->toggleButton());
        EXPECT_EQ(bar->toggleButton()->shownText(), SideBarToggleButton::collapseText.in(*texts));
        EXPECT_NE(bar->toggleButton()->shownText(), QStringLiteral("Collapse"));
        EXPECT_LE(QFontMetrics(sideBarTestTheme().itemStyle.textStyle.font()).horizontalAdvance(bar->toggleButton()->shownText()),
                  bar->toggleButton()->textRect().width());
        scoped.scope->grab().save(screenshotFolder() + QStringLiteral("/side_bar_toggle_%1.png").arg(texts->languageCode()));

        const int toggleY = bar->toggleButton()->y();
        // toggleExpandById rebuilds the bar at once; before any event runs, the toggle keeps its y
        // and Signals already sits below the bar's top, so no view starts at the corner.
        controller.toggleExpandById("group");  // a rebuild, no event processed yet
        ASSERT_TRUE(bar->toggleButton());
        EXPECT_EQ(bar->toggleButton()->y(), toggleY);
        EXPECT_GT(bar->itemView("signals")->mapTo(bar, QPoint(0, 0)).y(), 0);
        settle();
        EXPECT_EQ(bar->toggleButton()->y(), toggleY);
        // The bar belonged to this pass's window; resetting it keeps settle in later passes from
        // calling finishAnimation on it.
        bar = nullptr;
    }
}
