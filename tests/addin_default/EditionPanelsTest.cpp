/*
 * Tests the edition panels of the Fibonacci, pitchfork and Gann drawings. PanelBench sets a
 * drawing up on a ChartingSnapshot with a CountingSink and shows its panel in a themed window.
 * runTable gives each row a fresh bench, performs one control action and then compares three
 * things: propertyChanged notices counted by the sink, actions recorded on the chart (repaints),
 * and whether the panel replaced its content widget (a rebuild). Further tests check the values a
 * panel shows, the thickness validation, a locked drawing, the fit into a 360 px panel in three
 * languages, screenshots, and which panel each tool's factory builds.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetricsF>
#include <QStyle>
#include <QVBoxLayout>

#include "addin_default/commands/DrawingCommandFibonacciExtension.h"
#include "addin_default/commands/DrawingCommandFibonacciRetracement.h"
#include "addin_default/commands/DrawingCommandGannBox.h"
#include "addin_default/commands/DrawingCommandGannFan.h"
#include "addin_default/commands/DrawingCommandPitchfork.h"
#include "addin_default/panels/FibonacciEditionPanel.h"
#include "addin_default/panels/GannEditionPanels.h"
#include "addin_default/panels/PitchforkEditionPanel.h"
#include "core/drawing/ColorExtensions.h"
#include "models/addin/ChartingSnapshot.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/color_picker/ColorPickerDialog.h"
#include "presentation/widgets/color_picker/MaterialPalette.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/fast_color_picker/FastColorPicker.h"
#include "presentation/widgets/opacity_slider/OpacitySlider.h"

namespace zt::test {

namespace {

// Counts only propertyChanged events; every other event type is dropped.
struct CountingSink final : RepositoryEventSink {
    int notices = 0;
    void post(RepositoryEvent event) override {
        if (event.type == RepositoryEventType::propertyChanged) ++notices;
    }
};

// A drawing on a chart, and its edition panel shown in a window that hosts the colour dialogs.
template <typename Drawing, typename Panel>
struct PanelBench {
    // The drawing is set up on the chart, given the sink and locked if asked. Then the chart's
    // actions are cleared, so repaints() counts only actions recorded after setup.
    explicit PanelBench(bool dark = true, const AppLocalizations& texts = AppLocalizations::english(),
                        bool locked = false)
        : window(dark, texts, QSize(460, 820)) {
        drawing->setup(chart);
        drawing->setEventSink(sink);
        drawing->setLocked(locked);
        chart->clearActions();
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(8, 8, 8, 8);
        panel = new Panel(drawing, &window.host);
        layout->addWidget(panel);
        layout->addStretch(1);
        // The page sits on an auto-filled level-2 panel theme, so screenshots show the panel's
        // real background.
        auto* background = new PanelTheme(PanelThemeLevel::level2, page);
        background->setAutoFillBackground(true);
        window.window.scope->setContent(background);
        settle();
    }
    // Four rounds of processEvents let events posted by handlers of earlier events run too, such
    // as a rebuild queued by a change.
    void settle() {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }
    // Searches the panel's current content by object name; an empty name matches the first child
    // of that type. A missing child records a failure but still returns nullptr.
    template <typename T>
    T* find(const QString& name = {}) const {
        T* found = panel->content()->template findChild<T*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // Each action recorded on the chart snapshot counts as one repaint.
    size_t repaints() const { return chart->actions.size(); }
    void screenshot(const QString& name) {
        settle();
        EXPECT_TRUE(window.root()->grab().save(screenshotFolder() + QLatin1Char('/') + name));
    }

    DialogWindow window;
    std::shared_ptr<ChartingSnapshot> chart = std::make_shared<ChartingSnapshot>();
    std::shared_ptr<Drawing> drawing = std::make_shared<Drawing>();
    std::shared_ptr<CountingSink> sink = std::make_shared<CountingSink>();
    Panel* panel = nullptr;
};

// Focus, select all and Backspace empty the field before typing. Without Return nothing is
// submitted.
void type(ExtendedTextField* field, const QString& text) {
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
}

// Return after typing is what hands the text to the panel.
void submit(ExtendedTextField* field, const QString& text) {
    type(field, text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
}

// Chooses the entry of the drop-down with a click on it.
void chooseFromDropdown(ClickableItem* dropdown, int index) {
    click(dropdown);
    DropdownMenuPopup* menu = dropdown->dropdownMenu();
    ASSERT_TRUE(menu);
    // The popup must be exposed before a click at an item's rect can reach it.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(index).center().toPoint());
}

// Returns the first ClickableItem of dropdown type. In these panels that is the font size, or
// nullptr if there is none.
ClickableItem* dropdownIn(QWidget* content) {
    for (ClickableItem* item : content->findChildren<ClickableItem*>())
        if (item->options().type == ClickableItemType::dropdown) return item;
    return nullptr;
}

// Opens the picker's colour dialog and chooses the palette's green.
template <typename Bench>
void chooseGreen(Bench& b, FastColorPicker* picker) {
    click(picker->selectedColor());
    ExtendedDialog* dialog = b.window.openDialog();
    ASSERT_TRUE(dialog);
    ColorPickerContent* content = dialog->findChild<ColorPickerContent*>();
    ASSERT_TRUE(content);
    // Swatch 9 is the entry that paletteGreen reads, so the stored colour can be compared with it.
    QTest::mouseClick(content->paletteGrid(), Qt::LeftButton, {}, content->paletteGrid()->swatchRect(9).center().toPoint());
    click(content->okButton());
    // OK closes the dialog asynchronously; the test waits for it before settling.
    pumpUntil([&] { return dialog->isClosed(); });
    b.settle();
}

// Entry 9 of the same palette whose swatch 9 chooseGreen clicks.
const QRgb paletteGreen = MaterialPalette::primaryAndAccent()[9].value;

// One control of a panel and what it gives: the notices, the repaints and whether the panel
// built itself again.
template <typename Bench>
struct PanelRow {
    const char* control;
    // The single user action the row performs.
    std::function<void(Bench&)> act;
    // Expected count of propertyChanged notices.
    int notices;
    // Expected count of chart actions.
    size_t repaints;
    // Whether the content widget after the action differs from the one before it.
    bool rebuild;
    // Optional further checks; rows may leave it empty.
    std::function<void(Bench&)> check;
};

template <typename Bench>
void runTable(const std::vector<PanelRow<Bench>>& rows) {
    // Each row builds its own bench, so no row sees another's changes.
    for (const PanelRow<Bench>& row : rows) {
        SCOPED_TRACE(row.control);
        Bench b;
        // The content pointer is kept so a rebuild shows up as a different widget.
        QWidget* before = b.panel->content();
        row.act(b);
        b.settle();
        EXPECT_EQ(b.sink->notices, row.notices);
        EXPECT_EQ(b.repaints(), row.repaints);
        EXPECT_EQ(b.panel->content() != before, row.rebuild);
        if (row.check) row.check(b);
    }
}

using FibBench = PanelBench<DrawingCommandFibonacciRetracement, FibonacciRetracementEditionPanel>;
using ForkBench = PanelBench<DrawingCommandPitchfork, PitchforkEditionPanel>;
using FanBench = PanelBench<DrawingCommandGannFan, GannFanEditionPanel>;
using BoxBench = PanelBench<DrawingCommandGannBox, GannBoxEditionPanel>;

template <typename Bench>
void slideOpacity(Bench& b) {
    // A click at three quarters of the slider width, mid height, moves the opacity above one half.
    OpacitySlider* slider = b.template find<OpacitySlider>();
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
}

template <typename Bench>
void expectOpacityMoved(Bench& b) {
    EXPECT_GT(b.drawing->template findValue<OpacityValue>("opacity")->opacity, 0.5);
}

}  // namespace

// The pattern here is typical. Opacity gives a repaint but no notice. Preset colours give a notice
// without a rebuild. Slot colours and levels only rebuild.
TEST(EditionPanelsTest, EachFibonacciControlGivesItsNoticeRepaintOrNothing) {
    using B = FibBench;
    // Captured by reference in the "align right" row's check.
    const auto alignH = [](B& b) { return b.drawing->template findValue<TextStyleValue>("text style")->alignH; };
    runTable<B>({
        {"align right", [](B& b) { click(b.template find<ClickableItem>("align1")); }, 1, 0, true,
         [&](B& b) { EXPECT_EQ(alignH(b), TextHAlignValue::right); }},
        {"font size", [](B& b) { chooseFromDropdown(dropdownIn(b.panel->content()), 5); }, 1, 0, true,
         [](B& b) {
             // Entry 5 of the size list is 20, shown with one decimal as "20.0".
             EXPECT_EQ(b.drawing->template findValue<TextStyleValue>("text style")->fontSize, 20);
             EXPECT_EQ(dropdownIn(b.panel->content())->text(), "20.0");
         }},
        {"line colour", [](B& b) { click(b.template find<FastColorPicker>("Line")->presets()[1]); }, 1, 0, false,
         [](B& b) {
             EXPECT_EQ(ColorExtensions::toIntValue(b.drawing->template findValue<BorderValue>("line")->color),
                       FastColorPicker::firstRow[1]);
         }},
        {"thickness", [](B& b) { submit(b.template find<ExtendedTextField>("thickness"), "3"); }, 1, 0, true,
         [](B& b) { EXPECT_EQ(b.drawing->template findValue<BorderValue>("line")->thickness, 3); }},
        {"opacity", [](B& b) { slideOpacity(b); }, 0, 1, true, [](B& b) { expectOpacityMoved(b); }},
        {"display prices", [](B& b) { click(b.template find<QCheckBox>("Display prices")); }, 1, 0, true,
         [](B& b) { EXPECT_FALSE(b.drawing->template findValue<BoolValue>("display prices")->value); }},
        {"display levels", [](B& b) { click(b.template find<QCheckBox>("Display levels")); }, 1, 0, true,
         [](B& b) { EXPECT_FALSE(b.drawing->template findValue<BoolValue>("display levels")->value); }},
        {"fibonacci then percent",
         [](B& b) {
             // Two format switches in one row give two notices; the second returns to "percent".
             click(b.template find<ClickableItem>("format1"));
             b.settle();
             EXPECT_EQ(b.drawing->template findValue<StringValue>("levels format")->text, "fibonacci");
             click(b.template find<ClickableItem>("format0"));
         },
         2, 0, true,
         [](B& b) { EXPECT_EQ(b.drawing->template findValue<StringValue>("levels format")->text, "percent"); }},
        {"slot check box", [](B& b) { click(b.template find<QCheckBox>("IsActive9")); }, 1, 0, true,
         [](B& b) { EXPECT_TRUE(b.drawing->template findValue<BoolValue>("isactive9")->value); }},
        {"slot colour", [](B& b) { chooseGreen(b, b.template find<FastColorPicker>("Color2")); }, 0, 0, true,
         [](B& b) {
             // Only the low 24 bits are compared, so the alpha of either colour does not matter.
             EXPECT_EQ(ColorExtensions::toIntValue(b.drawing->template findValue<RGBColorValue>("color2")->color) & 0xFFFFFF,
                       paletteGreen & 0xFFFFFF);
         }},
        {"level", [](B& b) { submit(b.template find<ExtendedTextField>("Level4"), "-1.618"); }, 0, 0, true,
         [](B& b) { EXPECT_EQ(b.drawing->template findValue<StringValue>("level4")->text, "1.618"); }},
    });
}

TEST(EditionPanelsTest, AFibonacciPanelShowsTheDrawingsValues) {
    FibBench b;
    // After changing the value behind the panel's back, rebuild() makes the panel read it again.
    b.drawing->findValue<TextStyleValue>("text style")->alignH = TextHAlignValue::center;
    b.panel->rebuild();
    // Sizes with one decimal; only a left alignment selects the first button.
    ClickableItem* size = dropdownIn(b.panel->content());
    // The default size 12 shows as "12.0". The nine entries run from 8.0 to 32.0.
    EXPECT_EQ(size->text(), "12.0");
    ASSERT_EQ(size->options().dropdownItems.size(), 9u);
    EXPECT_EQ(size->options().dropdownItems[0].text.resolve(size), "8.0");
    EXPECT_EQ(size->options().dropdownItems[8].text.resolve(size), "32.0");
    EXPECT_TRUE(b.find<ClickableItem>("align1")->isToggled());
    EXPECT_TRUE(b.find<ClickableItem>("format0")->isToggled());
    // Of the 15 slots, the first 7 start active, and every slot colour starts fully opaque.
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(b.find<QCheckBox>(QStringLiteral("IsActive%1").arg(i))->isChecked(), i < 7) << i;
        EXPECT_EQ(b.find<FastColorPicker>(QStringLiteral("Color%1").arg(i))->selectedColor()->color().a, 1) << i;
    }
    EXPECT_EQ(b.find<ExtendedTextField>("Level5")->text(), "0.786");
    EXPECT_EQ(b.find<ExtendedTextField>("Level12")->text(), "0.0");
}

TEST(EditionPanelsTest, AThicknessOutOfRangeOrEmptyShowsItsMessageAndChangesNothing) {
    FibBench b;
    ExtendedTextField* field = b.find<ExtendedTextField>("thickness");
    // "11" is over the allowed range and an empty text is not a number. Neither changes the
    // thickness from 1 or sends a notice.
    for (const auto& [typed, message] : {std::pair<QString, QString>{"11", "The value is too big"},
                                         std::pair<QString, QString>{"", "Invalid numeric value"}}) {
        submit(field, typed);
        b.settle();
        // The message is looked up beside the field, in its parent widget.
        TextView* shown = field->parentWidget()->findChild<TextView*>("validationMessage");
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->text(), message);
        EXPECT_EQ(b.drawing->findValue<BorderValue>("line")->thickness, 1);
        EXPECT_EQ(b.sink->notices, 0);
    }
    // Thickness 0 shows no sample bar.
    submit(field, "0");
    b.settle();
    EXPECT_EQ(b.drawing->findValue<BorderValue>("line")->thickness, 0);
    // The field is looked up again because the accepted value rebuilt the content.
    EXPECT_EQ(b.find<ExtendedTextField>("thickness")->text(), "0");
}

TEST(EditionPanelsTest, ALockedDrawingsPanelReactsToNothing) {
    FibBench b(true, AppLocalizations::english(), true);
    click(b.find<QCheckBox>("Display prices"));
    click(b.find<ClickableItem>("format1"));
    // Even setChecked from code, which fires no click, leaves the value unchanged.
    b.find<QCheckBox>("IsActive3")->setChecked(false);  // even a change made by code is ignored
    submit(b.find<ExtendedTextField>("thickness"), "5");
    b.settle();
    // Nothing the locked panel received reached the drawing, the sink or the chart.
    EXPECT_EQ(b.sink->notices, 0);
    EXPECT_EQ(b.repaints(), 0u);
    EXPECT_TRUE(b.drawing->findValue<BoolValue>("display prices")->value);
    EXPECT_TRUE(b.drawing->findValue<BoolValue>("isactive3")->value);
    EXPECT_EQ(b.drawing->findValue<StringValue>("levels format")->text, "percent");
    EXPECT_EQ(b.drawing->findValue<BorderValue>("line")->thickness, 1);
}

// For a pitchfork, the median colour preset changes without a rebuild, and a slot colour or level
// only rebuilds.
TEST(EditionPanelsTest, EachPitchforkControlGivesItsNoticeRepaintOrNothing) {
    using B = ForkBench;
    runTable<B>({
        {"show background", [](B& b) { click(b.template find<QCheckBox>("Show Background")); }, 1, 0, true,
         [](B& b) { EXPECT_FALSE(b.drawing->template findValue<BoolValue>("show background")->value); }},
        {"use one color", [](B& b) { click(b.template find<QCheckBox>("Use One Color")); }, 1, 0, true,
         [](B& b) { EXPECT_TRUE(b.drawing->template findValue<BoolValue>("use one color")->value); }},
        {"median colour", [](B& b) { click(b.template find<FastColorPicker>("Median Line")->presets()[2]); }, 1, 0,
         false, {}},
        {"thickness", [](B& b) { submit(b.template find<ExtendedTextField>("thickness"), "4"); }, 1, 0, true,
         [](B& b) { EXPECT_EQ(b.drawing->template findValue<BorderValue>("median line")->thickness, 4); }},
        {"opacity", [](B& b) { slideOpacity(b); }, 0, 1, true, [](B& b) { expectOpacityMoved(b); }},
        {"slot check box", [](B& b) { click(b.template find<QCheckBox>("IsActive3")); }, 1, 0, true,
         [](B& b) { EXPECT_FALSE(b.drawing->template findValue<BoolValue>("isactive3")->value); }},
        {"slot colour", [](B& b) { chooseGreen(b, b.template find<FastColorPicker>("Color6")); }, 0, 0, true, {}},
        {"level", [](B& b) { submit(b.template find<ExtendedTextField>("Level6"), "2.5"); }, 0, 0, true,
         [](B& b) { EXPECT_EQ(b.drawing->template findValue<StringValue>("level6")->text, "2.5"); }},
    });
}

TEST(EditionPanelsTest, EachGannControlGivesItsNoticeRepaintOrNothing) {
    // Gann fan rows; entry 0 of the size list is 8.
    runTable<FanBench>({
        {"font size", [](FanBench& b) { chooseFromDropdown(dropdownIn(b.panel->content()), 0); }, 1, 0, true,
         [](FanBench& b) { EXPECT_EQ(b.drawing->findValue<TextBasicStyleValue>("text style")->fontSize, 8); }},
        {"thickness", [](FanBench& b) { submit(b.find<ExtendedTextField>("thickness"), "2"); }, 1, 0, true, {}},
        {"opacity", [](FanBench& b) { slideOpacity(b); }, 0, 1, true, [](FanBench& b) { expectOpacityMoved(b); }},
        {"display ratios", [](FanBench& b) { click(b.find<QCheckBox>("Display ratios")); }, 1, 0, true, {}},
        {"slot check box", [](FanBench& b) { click(b.find<QCheckBox>("IsActive8")); }, 1, 0, true,
         [](FanBench& b) { EXPECT_FALSE(b.drawing->findValue<BoolValue>("isactive8")->value); }},
        {"slot colour", [](FanBench& b) { chooseGreen(b, b.find<FastColorPicker>("Color0")); }, 0, 0, true, {}},
    });
    // Gann box rows: both colour presets change without a rebuild, and the thickness belongs to
    // the grid lines.
    runTable<BoxBench>({
        {"font size", [](BoxBench& b) { chooseFromDropdown(dropdownIn(b.panel->content()), 8); }, 1, 0, true, {}},
        {"text colour", [](BoxBench& b) { click(b.find<FastColorPicker>("textColor")->presets()[3]); }, 1, 0, false,
         [](BoxBench& b) {
             EXPECT_EQ(ColorExtensions::toIntValue(b.drawing->findValue<TextBasicStyleValue>("text style")->color),
                       FastColorPicker::firstRow[3]);
         }},
        {"grid colour", [](BoxBench& b) { click(b.find<FastColorPicker>("gridColor")->presets()[0]); }, 1, 0, false, {}},
        {"thickness", [](BoxBench& b) { submit(b.find<ExtendedTextField>("thickness"), "6"); }, 1, 0, true,
         [](BoxBench& b) { EXPECT_EQ(b.drawing->findValue<BorderValue>("grid lines")->thickness, 6); }},
        {"opacity", [](BoxBench& b) { slideOpacity(b); }, 0, 1, true, {}},
    });
}

// The drawing panel shows the edition panel in the 360 px properties panel, inside its margins
// and beside a vertical scroll bar: the Fibonacci panel fits there whole in every language.
TEST(EditionPanelsTest, TheFibonacciPanelFitsThePropertiesPanelInEachLanguage) {
    struct Case {
        const AppLocalizations* texts;
        QStringList labels;
    };
    const std::vector<Case> cases{
        {&AppLocalizations::english(), {"Text style", "Line", "Thickness  ", "Opacity", "Display levels", "Levels"}},
        {&AppLocalizations::french(),
         {"Style du texte", "Taille   ", "Ligne", "Épaisseur  ", "Opacité", "Voir les prix", "Voir les niveaux",
          "Niveaux"}},
        {&AppLocalizations::spanish(), {"Estilo del texto", "Tamaño   ", "Línea", "Grosor  ", "Mostrar niveles", "Niveles"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts->languageCode().toStdString());
        FibBench b(true, *c.texts);
        // The margin is rounded up. For example, a margin of 12 and a 15 px scroll bar leave 360 -
        // 24 - 15 = 321 px.
        const int margin = int(std::ceil(ApplicationTheme::of(b.panel).prebuiltMargin()->left()));
        const int available = 360 - 2 * margin - b.panel->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        EXPECT_LE(b.panel->sizeHint().width(), available);
        // Laid out at that width, every text shows whole inside the panel.
        b.window.window.scope->resize(available + 16, 1100);
        b.settle();
        ASSERT_LE(b.panel->width(), available);
        QStringList shown;
        for (TextView* view : b.panel->content()->findChildren<TextView*>()) {
            if (!view->isVisible() || view->text().isEmpty()) continue;
            shown << view->text();
            const QFontMetricsF metrics(view->style().font());
            // Each visible text must fit its view at its own font and stay inside the panel's
            // width.
            EXPECT_LE(std::ceil(metrics.horizontalAdvance(view->text())), view->width()) << view->text().toStdString();
            const QRect inPanel(view->mapTo(b.panel, QPoint(0, 0)), view->size());
            EXPECT_LE(inPanel.right(), b.panel->width()) << view->text().toStdString();
        }
        // Labels with trailing spaces must match the shown text exactly, spaces included.
        for (const QString& label : c.labels) EXPECT_TRUE(shown.contains(label)) << label.toStdString();
        // The level fields' label differs per language, picked by comparing the localization
        // objects.
        const QString level = c.texts == &AppLocalizations::english()  ? QStringLiteral("Level")
                              : c.texts == &AppLocalizations::french() ? QStringLiteral("Niveau")
                                                                       : QStringLiteral("Nivel");
        EXPECT_EQ(b.find<ExtendedTextField>("Level0")->label(), level);
        if (c.texts == &AppLocalizations::french()) b.screenshot(QStringLiteral("fibonacci_panel_360_fr.png"));
    }
}

TEST(EditionPanelsTest, ScreenshotsOfThePanels) {
    // Each panel is shot in dark and light themes, in English and French.
    for (bool dark : {true, false}) {
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            const QString suffix = QStringLiteral("%1_%2.png").arg(dark ? "dark" : "light", texts->languageCode());
            {
                PanelBench<DrawingCommandFibonacciExtension, FibonacciExtensionEditionPanel> b(dark, *texts);
                b.screenshot(QStringLiteral("fibonacci_panel_") + suffix);
            }
            {
                ForkBench b(dark, *texts);
                b.screenshot(QStringLiteral("pitchfork_panel_") + suffix);
            }
            {
                FanBench b(dark, *texts);
                b.screenshot(QStringLiteral("gann_fan_panel_") + suffix);
            }
            {
                BoxBench b(dark, *texts);
                // A thick grid line, and the rebuild that picks it up, make the thickness show in
                // the image.
                b.drawing->findValue<BorderValue>("grid lines")->thickness = 4;
                b.panel->rebuild();
                b.screenshot(QStringLiteral("gann_box_panel_") + suffix);
            }
        }
    }
}

TEST(EditionPanelsTest, ToolsReturnTheirOwnPanels) {
    // The factory builds a parentless panel, owned by unique_ptr, so it is deleted after its class
    // name is read. The result is empty when there is no factory.
    const auto build = [](const DrawingCommandPtr& d) {
        auto factory = d->getCustomEditionPanel();
        EXPECT_TRUE(factory);
        std::unique_ptr<QWidget> panel(factory ? factory->build(nullptr) : nullptr);
        return QString::fromLatin1(panel ? panel->metaObject()->className() : "");
    };
    EXPECT_EQ(build(std::make_shared<DrawingCommandFibonacciRetracement>()), "zt::FibonacciRetracementEditionPanel");
    EXPECT_EQ(build(std::make_shared<DrawingCommandFibonacciExtension>()), "zt::FibonacciExtensionEditionPanel");
    EXPECT_EQ(build(std::make_shared<DrawingCommandPitchfork>()), "zt::PitchforkEditionPanel");
    EXPECT_EQ(build(std::make_shared<DrawingCommandGannFan>()), "zt::GannFanEditionPanel");
    EXPECT_EQ(build(std::make_shared<DrawingCommandGannBox>()), "zt::GannBoxEditionPanel");
}

}  // namespace zt::test
