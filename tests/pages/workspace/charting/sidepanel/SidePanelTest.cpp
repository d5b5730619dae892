/*
 * Tests the drawing tool palette: ToolsBench builds a settings store in a temporary folder, the
 * default add-in, and a drawing command service whose default command comes from the add-in's
 * default tools node, then mounts SidePanel on those services and settles the event loop. Tool
 * activations reach the panel only through activeCommandChanged events, which announceActive()
 * posts as the chart would. The tests compare the panel's buttons, list buttons and dividers with
 * the add-in's tools tree, check which button shows pressed after each activation, drive the
 * delete-all and icon dialogs, check the wrapped layout at narrow, short and wide sizes, and save
 * screenshots.
 */
#include <QScrollArea>
#include <QScrollBar>
#include "pages/workspace/charting/sidepanel/SidePanel.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "addin_default/AddInDefault.h"
#include "addin_default/commands/DrawingCommandIcon.h"
#include "addin_default/commands/DrawingCommandPointer.h"
#include "addin_default/commands/GlobalActionCommands.h"
#include "models/addin/AddInsRepository.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/icon_selector/IconSelectorDialog.h"
#include "services/drawing/DrawingCommandService.h"
#include "services/settings/SettingsStore.h"
#include "support/AsyncTestSupport.h"

namespace zt::test {
namespace {

struct ToolsBench {
    explicit ToolsBench(bool dark = true, const AppLocalizations& texts = AppLocalizations::english(),
                        QSize size = QSize(260, 500))
        : window(dark, texts, size), store(dir.filePath("settings.ini")) {
        // The lambda captures texts by reference, so the add-in reads the language passed to this
        // bench.
        addIns.add(std::make_shared<AddInDefault>([&texts]() -> const AppLocalizations& { return texts; }, &store));
        drawing.setDefaultCommand(addIns.getDefaultToolsNodeDefinition().factory->create());
        ToolsPanelServices services;
        services.repositoryEvents = &events;
        services.addIns = &addIns;
        services.drawingCommands = &drawing;
        services.dialogs = &window.host;
        panel = new SidePanel(services);
        window.window.scope->setContent(panel);
        settle();
    }
    // Pumps the event loop twice, so posted events and the work they post in turn have run before
    // a test checks the panel.
    void settle() const {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // What the chart does once a tool is active: it announces the change.
    void announceActive() {
        events.post(RepositoryEvent(RepositoryEventType::activeCommandChanged));
        settle();
    }
    // Matches on objectName and returns nullptr when no tool button has that name.
    ClickableItem* tool(const QString& label) const {
        for (ClickableItem* button : panel->toolButtons())
            if (button->objectName() == label) return button;
        return nullptr;
    }
    // Returns the index of the single toggled tool button, or -1 if none is; a second toggled
    // button fails the test.
    int pressedIndex() const {
        int pressed = -1;
        for (size_t i = 0; i < panel->toolButtons().size(); ++i)
            if (panel->toolButtons()[i]->isToggled()) {
                EXPECT_EQ(pressed, -1) << "one button pressed at most";
                pressed = static_cast<int>(i);
            }
        return pressed;
    }
    // Assumes the service has an active command.
    QString activeClass() { return drawing.activeCommand()->className(); }

    DialogWindow window;
    QTemporaryDir dir;
    SettingsStore store;
    AddInsRepository addIns;
    DrawingCommandService drawing;
    BroadcastStream<RepositoryEvent> events;
    SidePanel* panel = nullptr;
};

// Only building and settling the bench is needed for the pointer to be current and the first
// button pressed.
TEST(SidePanel, TheFirstPaintMakesThePointerActiveAndPressed) {
    ToolsBench b;
    ASSERT_TRUE(b.drawing.currentCommand());
    EXPECT_EQ(b.drawing.currentCommand()->className(), DrawingCommandPointer::name);
    EXPECT_EQ(b.pressedIndex(), 0);
}

// Counts the top-level tree nodes by type: one tool button per command node, one list button per
// command list, one divider per break line.
TEST(SidePanel, ToolIndicesCountToolButtonsOnlyAndTheActiveToolShowsPressed) {
    ToolsBench b;
    // The tree's command nodes, in order, are the toggle group's members; lists and dividers
    // are not.
    const ToolsNodeDefinition tree = b.addIns.getToolsNodeDefinition();
    int commands = 0, lists = 0, breaks = 0;
    for (const ToolsNodeDefinition& node : tree.children) {
        commands += node.type == ToolsNodeDefinitionType::command;
        lists += node.type == ToolsNodeDefinitionType::command_list;
        breaks += node.type == ToolsNodeDefinitionType::break_line;
    }
    ASSERT_EQ(b.panel->toolButtons().size(), static_cast<size_t>(commands));
    EXPECT_EQ(b.panel->listButtons().size(), static_cast<size_t>(lists));
    EXPECT_EQ(b.panel->dividers().size(), static_cast<size_t>(breaks));
    EXPECT_EQ(b.panel->toggleGroup()->items.size(), static_cast<size_t>(commands));
    // List buttons open menus and are kept out of the toggle group, so their index there is -1.
    for (ClickableItem* list : b.panel->listButtons()) EXPECT_EQ(b.panel->toggleGroup()->indexOf(list), -1);

    // The icon tool, after every list button and divider before it.
    const auto icon = std::make_shared<DrawingCommandIcon>();
    b.drawing.activate(icon);
    b.announceActive();
    ClickableItem* iconButton = b.tool("Icon");
    ASSERT_TRUE(iconButton);
    EXPECT_TRUE(iconButton->isToggled());
    // The pressed index is the icon button's place in the toggle group, which skips list buttons
    // and dividers, not its place among all the panel's children.
    EXPECT_EQ(b.pressedIndex(), b.panel->toggleGroup()->indexOf(iconButton));
}

// A tool picked from a list becomes active, yet no tool button shows it, so the pointer button at
// index 0 shows pressed instead.
TEST(SidePanel, ToolsOfAListNeverShowPressedAndThePointerDoes) {
    ToolsBench b;
    ClickableItem* list = b.panel->listButtons().front();
    ASSERT_TRUE(list);
    click(list);
    DropdownMenuPopup* menu = list->dropdownMenu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(1).center().toPoint());  // hide all
    b.settle();
    EXPECT_EQ(b.activeClass(), DrawingCommandHideAll::name);
    b.announceActive();
    EXPECT_EQ(b.pressedIndex(), 0);
    EXPECT_TRUE(b.panel->listButtons().front()->options().contentBuilder) << "the list keeps its own icon";
}

// Pressing the pointer while it is active activates a new pointer command, so the active pointer
// differs from the first.
TEST(SidePanel, PressingTheActiveToolActivatesANewCommandOfIt) {
    ToolsBench b;
    const DrawingCommandPtr first = b.drawing.activeCommand();
    click(b.panel->toolButtons()[0]);
    b.settle();
    EXPECT_NE(b.drawing.activeCommand(), first);
    EXPECT_EQ(b.activeClass(), DrawingCommandPointer::name);
}

// Runs once answering No and once Yes; the icon tool is made active first, so the wait can detect
// the change away from it within 2000 ms.
TEST(SidePanel, DeleteAllAsksAndNoKeepsTheDrawingsWithThePointerActive) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        ToolsBench b;
        b.drawing.activate(std::make_shared<DrawingCommandIcon>());
        ClickableItem* deleteAll = b.tool("Delete all the drawings");
        ASSERT_TRUE(deleteAll);
        click(deleteAll);
        ExtendedDialog* dialog = b.window.openDialog();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(showsText(dialog, "Are you sure you wish to delete all the drawing?"));
        click(buttonWithText(dialog, yes ? "Yes" : "No"));
        pumpUntil([&] { return b.activeClass() != DrawingCommandIcon::name; }, 2000);
        EXPECT_EQ(b.activeClass(), yes ? QString(DrawingCommandDeleteAll::name) : QString(DrawingCommandPointer::name));
    }
}

// Closing the icon dialog without a choice still activates the icon tool; a chosen icon then heads
// the recents list when the dialog opens again.
TEST(SidePanel, TheIconDialogActivatesTheToolAnywayAndRemembersTheChosenIcon) {
    ToolsBench b;
    click(b.tool("Icon"));
    ExtendedDialog* dialog = b.window.openDialog();
    ASSERT_TRUE(dialog);
    dialog->close();
    ASSERT_TRUE(pumpUntil([&] { return b.activeClass() == DrawingCommandIcon::name; }, 2000));

    click(b.tool("Icon"));
    dialog = b.window.openDialog();
    ASSERT_TRUE(dialog);
    auto* selector = dialog->findChild<IconSelectorDialog*>();
    ASSERT_TRUE(selector);
    const IconData chosen = selector->allIconsGrid()->icons()[10];
    selector->select(chosen);
    pumpUntil([&] { return !b.window.openDialog(); }, 1000);
    // The selector may close its dialog itself; any dialog still open is closed so the next click
    // opens a fresh one.
    if (ExtendedDialog* still = b.window.openDialog()) still->close();
    b.settle();

    click(b.tool("Icon"));
    dialog = b.window.openDialog();
    ASSERT_TRUE(dialog);
    selector = dialog->findChild<IconSelectorDialog*>();
    ASSERT_TRUE(selector);
    ASSERT_FALSE(selector->recents().empty());
    EXPECT_EQ(selector->recents().front().codePoint, chosen.codePoint);
    dialog->close();
    b.settle();
}

// At 44 px wide, sorting each run's button tops and finding no equal neighbours shows no two
// buttons share a row.
TEST(SidePanel, ANarrowPanelShowsOneButtonPerRowWithDividersBetweenRuns) {
    ToolsBench b(true, AppLocalizations::english(), QSize(44, 900));
    b.settle();
    for (QWidget* run : b.panel->runs()) {
        std::vector<int> tops;
        for (ClickableItem* button : run->findChildren<ClickableItem*>(QString(), Qt::FindDirectChildrenOnly))
            tops.push_back(button->geometry().top());
        std::sort(tops.begin(), tops.end());
        EXPECT_EQ(std::adjacent_find(tops.begin(), tops.end()), tops.end()) << "two buttons on one row";
    }
    // Each divider lies between two runs.
    for (QWidget* divider : b.panel->dividers()) {
        bool above = false, below = false;
        for (QWidget* run : b.panel->runs()) {
            // A divider counts as between runs when some run ends at or above its top and some run
            // starts at or below its bottom.
            above = above || run->geometry().bottom() <= divider->geometry().top();
            below = below || run->geometry().top() >= divider->geometry().bottom();
        }
        EXPECT_TRUE(above && below);
    }
    // The default 260 px bench fits several buttons on a row, so its second run is shorter than
    // the narrow one.
    ToolsBench wide;
    EXPECT_LT(wide.panel->runs()[1]->height(), b.panel->runs()[1]->height())
        << "the wide panel puts several buttons on a row";
}

// The panel at its docked width, shorter than its wrapped rows: every button shows whole within
// its run and the palette scrolls, rather than each run squeezed to its first row.
TEST(SidePanel, AShortPanelScrollsAndHidesNoRowOfButtons) {
    // At 95 by 320 in Spanish every direct-child button must lie inside its run's rectangle, more
    // than ten buttons must be found, and the scroll area must have room to scroll.
    ToolsBench b(true, AppLocalizations::spanish(), QSize(95, 320));
    b.settle();
    int buttons = 0;
    for (QWidget* run : b.panel->runs()) {
        for (ClickableItem* button : run->findChildren<ClickableItem*>(QString(), Qt::FindDirectChildrenOnly)) {
            ++buttons;
            EXPECT_TRUE(run->rect().contains(button->geometry())) << button->objectName().toStdString();
        }
    }
    EXPECT_GT(buttons, 10);
    auto* scroll = b.panel->findChild<QScrollArea*>(QStringLiteral("toolsScroll"));
    ASSERT_TRUE(scroll);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    b.panel->grab().save(test::screenshotFolder() + QStringLiteral("/tools_panel_short_es.png"));
}

// Two themes, two languages and two widths save eight images; widths above 100 are tagged wide.
TEST(SidePanel, Screenshots) {
    for (bool dark : {true, false})
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()})
            for (int width : {260, 44}) {
                ToolsBench b(dark, *texts, QSize(width, 620));
                b.settle();
                const QString name = QStringLiteral("/tools_panel_%1_%2_%3.png")
                                         .arg(dark ? "dark" : "light", texts->languageCode(),
                                              width > 100 ? "wide" : "narrow");
                EXPECT_TRUE(b.window.root()->grab().save(screenshotFolder() + name));
            }
}

}  // namespace
}  // namespace zt::test
