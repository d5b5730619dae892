/*
 * Tests the drawing properties panel by mounting it in a dialog window and driving it only through
 * selection-change events posted on a repository event stream. PanelBench fills the panel's
 * services with its own event stream, command recorder, dialog host and charting-section context,
 * and its select() posts a selectedCommandChanged event and pumps the event loop twice before a
 * test looks at the panel. Each drawing first goes through done(), so it has two points and a
 * finished interaction. The tests cover which toolbar and tabs show for each drawing class, how
 * the chosen tab is kept, locking, templates saved through the name dialog, teardown with events
 * still queued, label fit and field contrast in each language, and screenshots.
 */
#include "pages/workspace/charting/propertiespanel/DrawingCommandPanel.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "addin_default/commands/DrawingCommandCircle.h"
#include "addin_default/commands/DrawingCommandFibonacciRetracement.h"
#include "addin_default/commands/DrawingCommandRectangle.h"
#include "addin_default/commands/DrawingCommandVolumeProfile.h"
#include "addin_default/panels/DrawingEditionPanel.h"
#include "addin_default/panels/EditionPanelTexts.h"
#include "models/addin/dynamic/PropertyValues.h"
#include "models/user_context/ChartingSectionContext.h"
#include "presentation/widgets/DisableWidget.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/clickable_item/TabPanel.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/properties/PropertiesPanel.h"
#include "presentation/widgets/tradingwidget/drawing_toolbar/DrawingToolbar.h"
#include "presentation/widgets/tradingwidget/ports/ChartCommandSink.h"
#include "support/AsyncTestSupport.h"
#include "support/TestSupport.h"

namespace zt::test {
namespace {

// Takes the chart's command sink role: each execute() call only appends the command and completes
// at once, so a test can check which command a toolbar button sent and for which drawings without
// any chart running it.
class RecordingCommands final : public ChartCommandSink {
public:
    std::vector<ChartCommand> executed;
    QCoro::Task<> execute(ChartCommand command, QWidget*) override {
        executed.push_back(std::move(command));
        co_return;
    }
};

// Sets two points, at times 1,000,000 and 2,000,000 with values 100 and 120, marks the interaction
// done, and returns the same pointer so the call can sit inline in a selection list.
DrawingCommandPtr done(DrawingCommandPtr drawing) {
    drawing->points = {DrawingPoint{1'000'000, 100}, DrawingPoint{2'000'000, 120}};
    drawing->interactionStatus = DrawingCommandInteractionStatus::done;
    return drawing;
}

// The services hold raw pointers to the bench's own members and a lambda over this, so the bench
// must outlive the panel it builds.
struct PanelBench {
    explicit PanelBench(bool dark = true, const AppLocalizations& texts = AppLocalizations::english())
        : window(dark, texts, QSize(360, 700)) {
        services.repositoryEvents = &events;
        // The lambda reads section on each call, so templates a test pushes into the section later
        // are seen by the panel and by any toolbar built on the same services.
        services.chartingSection = [this] { return section; };
        services.commands = &commands;
        services.dialogs = &window.host;
        // The panel is built only after every service is set; setContent hands it to the window's
        // scope, which removes it when the content is replaced, as the teardown test relies on.
        panel = new DrawingCommandPanel(services);
        window.window.scope->setContent(panel);
        QApplication::processEvents();
    }
    // std::nullopt stands for no selection; a vector of several drawings is a multiple selection,
    // which shows no toolbar.
    void select(std::optional<std::vector<DrawingCommandPtr>> selection) {
        RepositoryEvent event(RepositoryEventType::selectedCommandChanged);
        event.selectedCommands = std::move(selection);
        events.post(event);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Returns an empty list when the panel currently has no tab panel.
    std::vector<QString> tabTitles() const {
        std::vector<QString> titles;
        if (panel->tabs())
            for (ClickableItem* button : panel->tabs()->buttons()) titles.push_back(button->text());
        return titles;
    }
    // Saves the shown drawing's template under the typed name, through the name dialog.
    void saveAs(const QString& typed) {
        // The first template entry is taken as the "Save as..." item, which opens the name dialog.
        panel->selectTemplate(panel->templateEntries().front().value);
        ExtendedDialog* dialog = window.openDialog();
        ASSERT_TRUE(dialog);
        auto* content = dialog->findChild<TextFieldDialogContent*>();
        ASSERT_TRUE(content);
        QTest::keyClicks(content->field()->lineEdit(), typed);
        QApplication::processEvents();
        click(content->confirmButton());
        // Waits up to 500 ms for no dialog to be open; a refused name leaves an alert open
        // instead, so the wait times out and the caller then finds that alert.
        pumpUntil([&] { return !window.openDialog(); }, 500);
        QApplication::processEvents();
    }

    DialogWindow window;
    BroadcastStream<RepositoryEvent> events;
    RecordingCommands commands;
    std::shared_ptr<ChartingSectionContext> section = std::make_shared<ChartingSectionContext>();
    DrawingCommandPanelServices services;
    DrawingCommandPanel* panel = nullptr;
};

// Walks the selection through none, two drawings, one rectangle, a volume profile, a Fibonacci
// retracement and none again, checking the toolbar, the tab titles and the shown tab content at
// each step.
TEST(DrawingCommandPanel, ShowsExactlyOneDrawingWithItsToolbarAndTabs) {
    PanelBench b;
    EXPECT_FALSE(b.panel->toolbar()) << "nothing selected";
    const auto rectangle = done(std::make_shared<DrawingCommandRectangle>());
    b.select(std::vector<DrawingCommandPtr>{rectangle, done(std::make_shared<DrawingCommandCircle>())});
    EXPECT_FALSE(b.panel->toolbar()) << "two selected";
    b.select(std::vector<DrawingCommandPtr>{rectangle});
    ASSERT_TRUE(b.panel->toolbar());
    EXPECT_EQ(b.panel->drawing(), rectangle);
    EXPECT_EQ(b.tabTitles(), std::vector<QString>{"Style"});
    EXPECT_TRUE(qobject_cast<PropertiesPanel*>(b.panel->tabs()->shownContent()));
    EXPECT_EQ(b.panel->templateButton()->text(), "Template");

    // A volume profile has both groups; a Fibonacci retracement only its own panel.
    b.select(std::vector<DrawingCommandPtr>{done(std::make_shared<DrawingCommandVolumeProfile>())});
    EXPECT_EQ(b.tabTitles(), (std::vector<QString>{"Style", "Settings"}));
    b.select(std::vector<DrawingCommandPtr>{done(std::make_shared<DrawingCommandFibonacciRetracement>())});
    EXPECT_EQ(b.tabTitles(), std::vector<QString>{"Edition"});
    EXPECT_TRUE(dynamic_cast<DrawingEditionPanel*>(b.panel->tabs()->shownContent()));

    b.select(std::nullopt);
    EXPECT_FALSE(b.panel->toolbar());
}

// The second tab chosen on one volume profile stays chosen for another profile, and a selection of
// none resets it, so the next drawing opens on the first tab.
TEST(DrawingCommandPanel, TheChosenTabStaysWhileDrawingsShowAndStartsAgainAfterNone) {
    PanelBench b;
    const auto profile = done(std::make_shared<DrawingCommandVolumeProfile>());
    b.select(std::vector<DrawingCommandPtr>{profile});
    click(b.panel->tabs()->buttons()[1]);
    QApplication::processEvents();
    b.select(std::vector<DrawingCommandPtr>{done(std::make_shared<DrawingCommandVolumeProfile>())});
    EXPECT_EQ(b.panel->tabs()->shownIndex(), 1);
    b.select(std::nullopt);
    b.select(std::vector<DrawingCommandPtr>{profile});
    EXPECT_EQ(b.panel->tabs()->shownIndex(), 0);
}

// A locked Fibonacci drawing disables the panel's lock wrapper while the lock, visibility and
// delete buttons still act on the drawing.
TEST(DrawingCommandPanel, ALockedDrawingIsGreyedOnceWhileItsToolbarStillWorks) {
    PanelBench b;
    const auto fib = done(std::make_shared<DrawingCommandFibonacciRetracement>());
    fib->setLocked(true);
    b.select(std::vector<DrawingCommandPtr>{fib});
    ASSERT_TRUE(b.panel->lockWrapper());
    EXPECT_TRUE(b.panel->lockWrapper()->isDisabled());
    // Only the panel's wrapper fades: the edition panel has no fading of its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int faded = 0;
    for (DisableWidget* wrapper : b.panel->findChildren<DisableWidget*>()) faded += wrapper->isDisabled();
    EXPECT_EQ(faded, 1);
    EXPECT_EQ(b.panel->lockButton()->options().leftIcon, DrawingToolbar::lock);

    click(b.panel->lockButton());
    QApplication::processEvents();
    EXPECT_FALSE(fib->isLocked());
    EXPECT_FALSE(b.panel->lockWrapper()->isDisabled());
    EXPECT_EQ(b.panel->lockButton()->options().leftIcon, DrawingToolbar::lockOpen);

    click(b.panel->visibilityButton());
    QApplication::processEvents();
    EXPECT_FALSE(fib->isVisible());
    EXPECT_EQ(b.panel->visibilityButton()->options().leftIcon, DrawingToolbar::visibilityOff);

    click(b.panel->deleteButton());
    QApplication::processEvents();
    // The delete button goes through the command sink rather than changing the drawing, so exactly
    // one "delete_drawing" command is expected, naming only the shown drawing.
    ASSERT_EQ(b.commands.executed.size(), 1u);
    EXPECT_EQ(b.commands.executed[0].key, "delete_drawing");
    EXPECT_EQ(b.commands.executed[0].drawings, std::vector<DrawingCommandPtr>{fib});
}

// TempSupportFolder gives a log the test reads back; the toolbar shares the bench's services, so
// it sees the same section templates as the panel.
TEST(DrawingCommandPanel, ATemplateSavedHereIsListedByTheChartToolbarAndAForeignOneAppliesNothing) {
    TempSupportFolder support;
    PanelBench b;
    auto* area = new QWidget(b.window.root());
    DrawingToolbar toolbar(b.services, area);
    const auto rectangle = done(std::make_shared<DrawingCommandRectangle>());
    // Border thickness 4 is the value later checked on the drawing the template is applied to.
    rectangle->findValue<BorderValue>("Border")->thickness = 4;
    b.select(std::vector<DrawingCommandPtr>{rectangle});
    b.saveAs("Wide border");
    ASSERT_EQ(b.section->templates.size(), 1u);
    bool listed = false;
    for (const DropdownMenuItem& entry : toolbar.templateEntries()) listed = listed || entry.value == "Wide border";
    EXPECT_TRUE(listed);
    // The panel's menu lists it too, after "Save as..." and the divider.
    const auto entries = b.panel->templateButton()->options().dropdownItems;
    // Three entries: "Save as...", the divider, then the saved template.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].value, "Wide border");

    // The same name in other letters is refused for the same class.
    b.saveAs("WIDE BORDER");
    ExtendedDialog* refusal = b.window.openDialog();
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(showsText(refusal, "This name is already used"));
    refusal->close();
    QApplication::processEvents();
    EXPECT_EQ(b.section->templates.size(), 1u);

    // A circle's menu lists the rectangle's template, which applies nothing to it.
    const auto circle = done(std::make_shared<DrawingCommandCircle>());
    b.select(std::vector<DrawingCommandPtr>{circle});
    // Thickness is read before applying, so the check shows the circle was left unchanged whatever
    // its default is.
    const int before = circle->findValue<BorderValue>("Border")->thickness;
    b.panel->selectTemplate(QStringLiteral("Wide border"));
    EXPECT_EQ(circle->findValue<BorderValue>("Border")->thickness, before);
    EXPECT_TRUE(support.logText().contains("No template \"Wide border\" for DrawingCommandCircle: nothing is applied"));

    // The rectangle's own template applies.
    const auto other = done(std::make_shared<DrawingCommandRectangle>());
    b.select(std::vector<DrawingCommandPtr>{other});
    // The name is typed in different letters on purpose: it still finds the rectangle template and
    // sets thickness 4.
    b.panel->selectTemplate(QStringLiteral("wide BORDER"));
    EXPECT_EQ(other->findValue<BorderValue>("Border")->thickness, 4);
}

// The event is posted before the panel is removed, so it is still queued when the panel goes;
// flushing deferred deletes destroys the panel, which the QPointer confirms.
TEST(DrawingCommandPanel, EventsPostedAfterThePanelIsGoneTouchNothing) {
    PanelBench b;
    const auto rectangle = done(std::make_shared<DrawingCommandRectangle>());
    RepositoryEvent event(RepositoryEventType::selectedCommandChanged);
    event.selectedCommands = std::vector<DrawingCommandPtr>{rectangle};
    b.events.post(event);
    QPointer<DrawingCommandPanel> gone(b.panel);
    b.window.window.scope->setContent(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(gone);
    b.events.post(event);
    QApplication::processEvents();
    QApplication::processEvents();
    // No listener left on the stream shows the panel's subscription ended with it, so the second
    // event reaches nothing.
    EXPECT_FALSE(b.events.hasListeners());
}

// The Fibonacci panel in the 360 px drawing panel, in each language: every label shows whole
// inside the panel, and each number field reads as the theme's: its inside is the panel's dark,
// not a white box, and its text stands out from it.
TEST(DrawingCommandPanel, TheFibonacciPanelFitsAndReadsInEveryLanguage) {
    // Each language gets a fresh bench; SCOPED_TRACE tags any failure with its language code.
    for (const AppLocalizations* texts :
         {&AppLocalizations::english(), &AppLocalizations::french(), &AppLocalizations::spanish()}) {
        SCOPED_TRACE(texts->languageCode().toStdString());
        PanelBench b(true, *texts);
        b.select(std::vector<DrawingCommandPtr>{done(std::make_shared<DrawingCommandFibonacciRetracement>())});
        auto* panel = b.panel->findChild<DrawingEditionPanel*>();
        ASSERT_TRUE(panel);
        const QImage shown = b.window.root()->grab().toImage();
        for (TextView* label : panel->findChildren<TextView*>()) {
            if (!label->isVisible() || label->text().isEmpty()) continue;
            // A label narrower than its size hint would be cut, and its right edge in panel
            // coordinates must not pass the panel's width.
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            const QRect inPanel(label->mapTo(b.panel, QPoint(0, 0)), label->size());
            EXPECT_LE(inPanel.right(), b.panel->width()) << label->text().toStdString();
        }
        // The first text style label of the Fibonacci panel must be present and visible, not only
        // fitting.
        const QString first = FibonacciPanelTexts::textStyle.in(*texts);
        const QList<TextView*> labels = panel->findChildren<TextView*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                                [&](TextView* label) { return label->isVisible() && label->text() == first; }));
        for (ExtendedTextField* field : panel->findChildren<ExtendedTextField*>()) {
            if (!field->isVisible()) continue;
            QLineEdit* edit = field->lineEdit();
            // Samples 3 px inside the line edit's right edge at mid-height in the grabbed window
            // image, where the field's background shows rather than its text.
            const QPoint inside = edit->mapTo(b.window.root(), QPoint(edit->width() - 3, edit->height() / 2));
            const QColor back = shown.pixelColor(inside);
            // QColor lightness runs from 0 to 255: the background must be under 100, and the text
            // at least 100 lighter, so a background of 40 needs text above 140.
            EXPECT_LT(back.lightness(), 100) << field->objectName().toStdString();
            EXPECT_GT(edit->palette().color(QPalette::Text).lightness() - back.lightness(), 100)
                << field->objectName().toStdString();
        }
    }
}

// Two themes by two languages make four runs, each saving the open template menu, the Fibonacci
// panel and the locked Fibonacci panel.
TEST(DrawingCommandPanel, Screenshots) {
    for (bool dark : {true, false})
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            PanelBench b(dark, *texts);
            // A template is pushed straight into the section so the template menu has an entry to
            // show.
            b.section->templates.push_back(
                DynamicObjectTemplate::fromDynamicObject(*done(std::make_shared<DrawingCommandRectangle>()), "Blue box"));
            const auto rectangle = done(std::make_shared<DrawingCommandRectangle>());
            b.select(std::vector<DrawingCommandPtr>{rectangle});
            const QString tag = QStringLiteral("%1_%2").arg(dark ? "dark" : "light", texts->languageCode());
            click(b.panel->templateButton());
            QApplication::processEvents();
            DropdownMenuPopup* menu = b.panel->templateButton()->dropdownMenu();
            ASSERT_TRUE(menu);
            // The dropdown is its own popup window and is missing from the root's grab, so it is
            // painted onto the image at its position mapped from global coordinates.
            QImage image = b.window.root()->grab().toImage();
            {
                QPainter painter(&image);
                painter.drawPixmap(b.window.root()->mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))), menu->grab());
            }
            EXPECT_TRUE(image.save(screenshotFolder() + "/drawing_panel_template_menu_" + tag + ".png"));
            // The menu is closed before the next selection rebuilds the panel.
            menu->close();

            b.select(std::vector<DrawingCommandPtr>{done(std::make_shared<DrawingCommandFibonacciRetracement>())});
            EXPECT_TRUE(b.window.root()->grab().save(screenshotFolder() + "/drawing_panel_fibonacci_" + tag + ".png"));
            const auto fib = done(std::make_shared<DrawingCommandFibonacciRetracement>());
            fib->setLocked(true);
            b.select(std::vector<DrawingCommandPtr>{fib});
            EXPECT_TRUE(b.window.root()->grab().save(screenshotFolder() + "/drawing_panel_locked_" + tag + ".png"));
        }
}

}  // namespace
}  // namespace zt::test
