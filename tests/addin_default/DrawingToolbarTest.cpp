/*
 * Tests the toolbar that floats over a chart area while exactly one drawing is selected.
 * ToolbarFixture builds the toolbar from services that point at its own members: a repository
 * event stream, a charting section with templates, a command runner and a dialog host. Tests post
 * selection events through announce() and must do so before looking at controls, since the toolbar
 * only builds them for a single selected drawing. The tests cover when the toolbar shows, the
 * order of colour pickers, thickness and template saving, applying and deleting, the lock,
 * visibility and delete actions, and screenshots over a real chart in several themes and
 * languages.
 */
#include <gtest/gtest.h>

#include "DrawingChartFixture.h"
#include "addin_default/commands/DrawingCommandCallouts.h"
#include "addin_default/commands/DrawingCommandCircle.h"
#include "addin_default/commands/DrawingCommandRectangle.h"
#include "addin_default/commands/DrawingCommandText.h"
#include "models/user_context/ChartingSectionContext.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/fast_color_picker/FastColorPicker.h"
#include "presentation/widgets/floating_panel/FloatingPanel.h"
#include "presentation/widgets/tradingwidget/drawing_toolbar/DrawingToolbar.h"
#include "support/AsyncTestSupport.h"

namespace zt::test {

namespace {

// Gives the drawing two points (times 1,000,000 and 2,000,000, prices 100 and 120) and the done
// status. It returns the same pointer so a fresh make_shared can be wrapped inline.
DrawingCommandPtr finished(DrawingCommandPtr drawing) {
    drawing->points = {DrawingPoint{1'000'000, 100}, DrawingPoint{2'000'000, 120}};
    drawing->interactionStatus = DrawingCommandInteractionStatus::done;
    return drawing;
}

// A toolbar over an area of a shown window, fed by a repository stream, with the charting
// section's templates.
struct ToolbarFixture {
    // The area becomes the window content before the toolbar is made as its child, so the toolbar
    // can cover it. The services hold pointers into this fixture, so the fixture must outlive the
    // toolbar. The last processEvents lets the first layout settle before any test reads geometry.
    explicit ToolbarFixture(const AppLocalizations& texts = AppLocalizations::english(), bool dark = true)
        : window(dark, texts, QSize(900, 500)) {
        area = new QWidget;
        window.window.scope->setContent(area);
        DrawingToolbarServices services;
        services.repositoryEvents = &events;
        // The lambda reads the member on each call, so templates pushed onto section later, or
        // saved by the toolbar, are seen by it.
        services.chartingSection = [this] { return section; };
        services.commands = &commands;
        services.dialogs = &window.host;
        toolbar = new DrawingToolbar(services, area);
        QApplication::processEvents();
    }
    // Posts a selectedCommandChanged event and waits up to 1000 ms until the toolbar's selection
    // equals it. std::nullopt stands for no selection. The last processEvents lets the panel show
    // or hide after the selection lands.
    void announce(std::optional<std::vector<DrawingCommandPtr>> selection) {
        RepositoryEvent event(RepositoryEventType::selectedCommandChanged);
        event.selectedCommands = std::move(selection);
        events.post(event);
        pumpUntil([&] { return toolbar->selection() == event.selectedCommands; }, 1000);
        QApplication::processEvents();
    }
    // The toolbar counts as shown only if its panel exists and both the panel and the toolbar are
    // visible.
    bool shown() const { return toolbar->panel() && toolbar->panel()->isVisible() && toolbar->isVisible(); }
    // Takes the first FastColorPicker inside each control, in control order, so the indexes follow
    // the drawing's property order.
    std::vector<FastColorPicker*> pickers() const {
        std::vector<FastColorPicker*> out;
        for (QWidget* control : toolbar->controls())
            if (auto* picker = control->findChild<FastColorPicker*>()) out.push_back(picker);
        return out;
    }
    // The thickness button is found as the first ClickableItem whose options carry a
    // contentBuilder. It returns nullptr when no control has one, as for a text.
    ClickableItem* thicknessButton() const {
        for (QWidget* control : toolbar->controls())
            for (ClickableItem* item : control->findChildren<ClickableItem*>())
                if (item->options().contentBuilder) return item;
        return nullptr;
    }
    // Saves the selected drawing's template under the typed name.
    void saveAs(const QString& typed) {
        // The first template entry is "Save as...", which opens the name dialog. An ASSERT failure
        // here ends only saveAs, not the calling test.
        toolbar->selectTemplate(toolbar->templateEntries().front().value);
        ExtendedDialog* dialog = window.openDialog();
        ASSERT_TRUE(dialog);
        auto* content = dialog->findChild<TextFieldDialogContent*>();
        ASSERT_TRUE(content);
        // The field is cleared first so the typed name replaces any name the dialog proposes.
        content->field()->lineEdit()->clear();
        QTest::keyClicks(content->field()->lineEdit(), typed);
        QApplication::processEvents();
        click(content->confirmButton());
        QApplication::processEvents();
    }
    QStringList templateNames() const {
        QStringList out;
        // Reads the section directly, so it shows what was stored rather than what the toolbar
        // lists.
        for (const auto& t : section->templates) out << t->name();
        return out;
    }

    DialogWindow window;
    BroadcastStream<RepositoryEvent> events;
    ConfirmingCommands commands;
    std::shared_ptr<ChartingSectionContext> section = std::make_shared<ChartingSectionContext>();
    QWidget* area = nullptr;
    DrawingToolbar* toolbar = nullptr;
};

}  // namespace

// Two selected drawings hide the toolbar just as no selection does. One drawing shows it, covering
// the whole area.
TEST(DrawingToolbarTest, ShowsForExactlyOneSelectedDrawing) {
    ToolbarFixture f;
    EXPECT_FALSE(f.shown());
    const auto a = finished(std::make_shared<DrawingCommandRectangle>());
    const auto b = finished(std::make_shared<DrawingCommandRectangle>());
    f.announce(std::vector<DrawingCommandPtr>{a, b});
    EXPECT_FALSE(f.shown());
    f.announce(std::vector<DrawingCommandPtr>{a});
    EXPECT_TRUE(f.shown());
    EXPECT_EQ(f.toolbar->drawing(), a);
    EXPECT_EQ(f.toolbar->geometry(), f.area->rect());
    // Outside its panel the pointer reaches the chart below.
    EXPECT_TRUE(f.toolbar->mask().contains(f.toolbar->panel()->geometry().center()));
    EXPECT_FALSE(f.toolbar->mask().contains(QPoint(5, 400)));
    f.announce(std::nullopt);
    EXPECT_FALSE(f.shown());
}

// For a rectangle: two pickers in property order, each with its own icon, then a thickness button.
TEST(DrawingToolbarTest, ColourPropertiesGetPickersInPropertyOrder) {
    ToolbarFixture f;
    f.announce(std::vector<DrawingCommandPtr>{finished(std::make_shared<DrawingCommandRectangle>())});
    auto pickers = f.pickers();
    ASSERT_EQ(pickers.size(), 2u);
    EXPECT_EQ(pickers[0]->toolTip(), "Background");
    EXPECT_EQ(pickers[1]->toolTip(), "Border");
    EXPECT_EQ(pickers[0]->options().icon, DrawingToolbar::pipette);
    EXPECT_EQ(pickers[1]->options().icon, DrawingToolbar::brush);
    // Background, Border, its thickness, the gap and the action row.
    EXPECT_EQ(f.toolbar->controls().size(), 5u);
    ASSERT_TRUE(f.thicknessButton());

    // A text has no colour, border or line property: the gap and the action row only.
    f.announce(std::vector<DrawingCommandPtr>{finished(std::make_shared<DrawingCommandText>())});
    EXPECT_TRUE(f.pickers().empty());
    EXPECT_EQ(f.toolbar->controls().size(), 2u);
    // A price callout: its line (with a thickness), then its background.
    f.announce(std::vector<DrawingCommandPtr>{finished(std::make_shared<DrawingCommandPriceCallout>())});
    pickers = f.pickers();
    ASSERT_EQ(pickers.size(), 2u);
    EXPECT_EQ(pickers[0]->toolTip(), "Line");
    EXPECT_EQ(pickers[1]->toolTip(), "Background");
}

// Menu entry 2 is "3px". Choosing it sets the rectangle's border to 3 before that border is saved
// as a template.
TEST(DrawingToolbarTest, AThicknessSavedAsATemplateAppliesAsAnIndependentCopy) {
    ToolbarFixture f;
    const auto first = finished(std::make_shared<DrawingCommandRectangle>());
    const auto second = finished(std::make_shared<DrawingCommandRectangle>());
    f.announce(std::vector<DrawingCommandPtr>{first});
    DropdownMenuPopup* menu = f.thicknessButton()->openDropdown();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->itemText(2), "3px");
    menu->choose(2);
    QApplication::processEvents();
    EXPECT_EQ(first->findValue<BorderValue>("Border")->thickness, 3);

    f.saveAs(QStringLiteral(" Blue box "));
    // Saving finishes asynchronously, so the test waits up to 2000 ms for the template to appear.
    ASSERT_TRUE(pumpUntil([&] { return f.section->templates.size() == 1; }, 2000));
    EXPECT_EQ(f.templateNames(), QStringList{"Blue box"});  // trimmed
    EXPECT_EQ(f.section->templates[0]->targetClassName(), "DrawingCommandRectangle");

    f.announce(std::vector<DrawingCommandPtr>{second});
    // The list reads "Save as...", a divider, then each template usable by this drawing's class:
    // three entries here.
    const auto entries = f.toolbar->templateEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].value.toString(), "Save as...");
    EXPECT_TRUE(entries[1].divider);
    EXPECT_EQ(entries[2].value.toString(), "Blue box");
    f.toolbar->selectTemplate(entries[2].value);
    const auto applied = second->findValue<BorderValue>("Border");
    EXPECT_EQ(applied->thickness, 3);
    // Changing the applied value must leave both the first drawing and the stored template at 3,
    // which proves each got its own copy.
    applied->thickness = 1;
    EXPECT_EQ(first->findValue<BorderValue>("Border")->thickness, 3);
    EXPECT_EQ(f.section->templates[0]->findValue<BorderValue>("Border")->thickness, 3);
    // A template of another class applies nothing; the divider does nothing.
    auto circle = finished(std::make_shared<DrawingCommandCircle>());
    f.announce(std::vector<DrawingCommandPtr>{circle});
    f.toolbar->selectTemplate(QStringLiteral("Blue box"));
    f.toolbar->selectTemplate(QString::fromLatin1(DrawingToolbar::dividerValue));
    // The circle keeps thickness 1: the rectangle template and the divider entry both left it
    // untouched.
    EXPECT_EQ(circle->findValue<BorderValue>("Border")->thickness, 1);
}

// Names clash per class, without regard to case: "blue BOX" is refused for a second rectangle
// template but accepted for a circle.
TEST(DrawingToolbarTest, ANameUsedForTheSameClassIsRefusedAndAnotherClassMayUseIt) {
    ToolbarFixture f;
    // The template is put into the section directly, without going through the toolbar's save
    // path.
    f.section->templates.push_back(DynamicObjectTemplate::fromDynamicObject(DrawingCommandRectangle(), "Blue box"));
    f.announce(std::vector<DrawingCommandPtr>{finished(std::make_shared<DrawingCommandRectangle>())});
    f.saveAs(QStringLiteral("blue BOX"));
    ExtendedDialog* refusal = f.window.openDialog();
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(showsText(refusal, "Unable to save"));
    EXPECT_TRUE(showsText(refusal, "This name is already used"));
    f.window.screenshot(refusal, QStringLiteral("drawing_toolbar_name_used_dark_en.png"));
    refusal->close();
    QApplication::processEvents();
    // The refusal stores nothing, so only the preloaded template remains.
    EXPECT_EQ(f.section->templates.size(), 1u);

    f.announce(std::vector<DrawingCommandPtr>{finished(std::make_shared<DrawingCommandCircle>())});
    f.saveAs(QStringLiteral("blue BOX"));
    ASSERT_TRUE(pumpUntil([&] { return f.section->templates.size() == 2; }, 2000));
    EXPECT_EQ(f.section->templates[1]->targetClassName(), "DrawingCommandCircle");
    // Both show in every drawing's list.
    EXPECT_EQ(f.toolbar->templateEntries().size(), 4u);
}

TEST(DrawingToolbarTest, DeletingATemplateAsksFirst) {
    ToolbarFixture f;
    f.section->templates.push_back(DynamicObjectTemplate::fromDynamicObject(DrawingCommandRectangle(), "Wide"));
    f.announce(std::vector<DrawingCommandPtr>{finished(std::make_shared<DrawingCommandRectangle>())});
    // Opens the template menu, taps the trailing part of entry 2 (the "Wide" template) and answers
    // the question with the named button. An ASSERT failure ends only this lambda.
    const auto answer = [&](const char* button) {
        DropdownMenuPopup* menu = f.toolbar->templateButton()->openDropdown();
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->count(), 3);
        menu->tapTrailing(2);
        ExtendedDialog* question = f.window.openDialog();
        ASSERT_TRUE(question);
        EXPECT_TRUE(showsText(question, "Are you sure you wish to delete this template?"));
        click(buttonWithText(question, QString::fromLatin1(button)));
        QApplication::processEvents();
    };
    answer("No");
    EXPECT_EQ(f.section->templates.size(), 1u);
    answer("Yes");
    // "No" kept the template. "Yes" removes it asynchronously, hence the wait.
    EXPECT_TRUE(pumpUntil([&] { return f.section->templates.empty(); }, 2000));
}

// Each action changes the drawing and the button icons reflect its new state. Delete goes through
// the command runner, which runs one command.
TEST(DrawingToolbarTest, LockVisibilityAndDeleteActOnTheDrawing) {
    ToolbarFixture f;
    const auto drawing = finished(std::make_shared<DrawingCommandRectangle>());
    f.announce(std::vector<DrawingCommandPtr>{drawing});
    EXPECT_EQ(f.toolbar->lockButton()->options().leftIcon, DrawingToolbar::lockOpen);
    click(f.toolbar->lockButton());
    QApplication::processEvents();
    EXPECT_TRUE(drawing->isLocked());
    EXPECT_EQ(f.toolbar->lockButton()->options().leftIcon, DrawingToolbar::lock);
    EXPECT_EQ(f.toolbar->visibilityButton()->options().leftIcon, DrawingToolbar::visibility);
    f.toolbar->swapVisibility();
    EXPECT_FALSE(drawing->isVisible());
    EXPECT_EQ(f.toolbar->visibilityButton()->options().leftIcon, DrawingToolbar::visibilityOff);
    f.toolbar->deleteDrawing();
    QApplication::processEvents();
    EXPECT_EQ(f.commands.executed, 1);
}

// Takes screenshots in dark English, light English and dark French. This toolbar gets only the
// events and section services.
TEST(DrawingToolbarTest, ScreenshotsOverAChart) {
    for (const auto& [texts, dark, name] :
         {std::tuple{&AppLocalizations::english(), true, "dark_en"}, std::tuple{&AppLocalizations::english(), false, "light_en"},
          std::tuple{&AppLocalizations::french(), true, "dark_fr"}}) {
        DrawingChartFixture f(1, dark, *texts);
        auto section = std::make_shared<ChartingSectionContext>();
        section->templates.push_back(DynamicObjectTemplate::fromDynamicObject(DrawingCommandRectangle(), "Blue box"));
        DrawingToolbarServices services;
        services.repositoryEvents = &f.repositoryEvents;
        services.chartingSection = [section] { return section; };
        // The toolbar is parented to the chart's main view, so it floats over the real chart.
        auto* toolbar = new DrawingToolbar(services, &f.chart().main());
        auto box = f.activateNew<DrawingCommandRectangle>();
        // The first two clicks place the rectangle's corners. The third falls on its top edge and
        // selects it.
        f.click({300, 200});
        f.click({500, 320});
        f.click({400, 200});  // on its top edge: selects it
        ASSERT_TRUE(pumpUntil([&] { return toolbar->panel() != nullptr; }, 1000)) << name;
        // Jumping the size animation to its end makes the grab show the panel at full size.
        toolbar->panel()->sizeAnimation()->setCurrentTime(toolbar->panel()->sizeAnimation()->duration());
        // The pointer is moved away from the panel so no hover effect shows in the image.
        f.hover({700, 420});
        QImage image = f.grab();
        EXPECT_TRUE(image.save(screenshotFolder() + QStringLiteral("/drawing_toolbar_%1.png").arg(name)));
        DropdownMenuPopup* menu = toolbar->templateButton()->openDropdown();
        ASSERT_TRUE(menu);
        f.settle();
        // The whole scope is grabbed so the open popup menu appears in the image.
        QImage withMenu = f.window.scope->grab().toImage();
        EXPECT_TRUE(withMenu.save(screenshotFolder() + QStringLiteral("/drawing_toolbar_templates_%1.png").arg(name)));
        menu->close();
        (void)box;
    }
}

}  // namespace zt::test
