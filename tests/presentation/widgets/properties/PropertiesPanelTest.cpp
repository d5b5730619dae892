/*
 * Tests PropertiesPanel, which builds one editor per property of a DynamicObject, optionally
 * keeping only one group, and writes edits back into the property values. PanelBench fills an
 * object with one property of each kind, attaches a CountingSink that counts property-change
 * events, and shows the panel in a scoped window. Its helpers find an editor's box by property
 * name and a child of that box by object name. The tests check that each kind's editor writes its
 * field, announces once and redraws or not; that the fields show the starting values; the
 * thickness limits; the case rules for groups and subgroups; the skip-and-log path for kinds with
 * no editor; and screenshots for both themes and languages.
 */
#include "presentation/widgets/properties/PropertiesPanel.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

#include "core/drawing/ColorExtensions.h"
#include "support/TestSupport.h"
#include "models/addin/dynamic/PropertyValues.h"
#include "presentation/widgets/LayoutGrid.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/fast_color_picker/FastColorPicker.h"

namespace zt {
namespace {

// Counts the property-change announcements.
class CountingSink final : public RepositoryEventSink {
public:
    int changes = 0;
    // The comparison adds 1 only for propertyChanged events; every other event type adds 0.
    void post(RepositoryEvent event) override { changes += event.type == RepositoryEventType::propertyChanged; }
};

// Opaque white: every alpha and colour bit set in the 32-bit ARGB value.
const Color white = Color::fromArgb32(0xFFFFFFFF);

// One property of each kind with an editor, in the order the editors are chosen, and a string.
void addEveryKind(DynamicObject& object) {
    object.addProperty("Fill", std::make_shared<RGBAColorValue>(Color::fromArgb32(0xFF2196F3)), "style", "The fill");
    object.addProperty("Line", std::make_shared<LineValue>(2, white), "style", "");
    object.addProperty("Border", std::make_shared<BorderValue>(1, white), "style", "");
    object.addProperty("Label", std::make_shared<TextValue>("Hi", white, 14, TextHAlignValue::right,
                                                            TextVAlignValue::top), "style", "");
    object.addProperty("Caption", std::make_shared<TextStyleValue>(white, 12), "style", "");
    object.addProperty("Prices", std::make_shared<TextBasicStyleValue>(white, 10), "style", "");
    object.addProperty("Extend", std::make_shared<BoolValue>(false), "settings", "");
    object.addProperty("Length", std::make_shared<IntValue>(14, 1, 200), "settings", "");
    object.addProperty("Factor", std::make_shared<DoubleValue>(2.0, 0.5, 4.0), "settings", "");
    object.addProperty("Share", std::make_shared<PercentageValue>(50, 0, 100), "settings", "");
    object.addProperty("Note", std::make_shared<StringValue>("x"), "settings", "");
    object.addProperty("Source", std::make_shared<OptionsValue>("close", QStringList{"open", "close"}), "settings", "");
}

struct PanelBench {
    explicit PanelBench(bool dark = true, const AppLocalizations& texts = AppLocalizations::english(),
                        std::optional<QString> group = std::nullopt)
        : window(dark, texts) {
        addEveryKind(object);
        // The sink is attached before the panel is built, and the thickness test shows the count
        // is still zero afterwards, so building the panel announces nothing.
        object.setEventSink(sink);
        window.scope->resize(330, 1500);
        // Without a group the panel shows every property.
        panel = new PropertiesPanel(object, std::move(group));
        window.scope->setContent(panel);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    }
    template <typename T>
    T* find(const QString& name) const {
        // Only the first visible match is returned, so hidden widgets with the same name are
        // passed over.
        for (T* w : panel->content()->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    QWidget* boxOf(const QString& name) const { return panel->editorOf(name); }
    template <typename T>
    T* in(const QString& property, const QString& name) const {
        QWidget* box = boxOf(property);
        // Null when the property has no editor or the box has no such child, as with the border's
        // missing arrow dropdowns.
        return box ? box->findChild<T*>(name) : nullptr;
    }
    // Lets queued work, such as redraws and announcements, run before counts are read.
    void settle() const { QApplication::processEvents(); }

    DynamicObject object;
    std::shared_ptr<CountingSink> sink = std::make_shared<CountingSink>();
    test::ScopedWindow window;
    PropertiesPanel* panel = nullptr;
};

// Opens the dropdown, waits until its popup is on screen, then clicks the centre of the item at
// the given index.
void choose(ClickableItem* dropdown, int index) {
    ASSERT_TRUE(dropdown);
    test::click(dropdown);
    DropdownMenuPopup* menu = dropdown->dropdownMenu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(index).center().toPoint());
}

void submit(ExtendedTextField* field, const QString& text) {
    ASSERT_TRUE(field);
    field->setText(text);
    // The text is only written to the property on submit; the thickness test shows out-of-range
    // text is refused there.
    field->submit();
}

struct KindCase {
    const char* name;
    std::function<void(PanelBench&)> act;
    bool redraws;
    std::function<void(PanelBench&)> check;
};

// Each kind's editor writes its field, announces once, and draws the panel again or not, as the
// kind asks.
TEST(PropertiesPanel, EachKindsEditorWritesAnnouncesOnceAndRedrawsOrNot) {
    using B = PanelBench;
    // Font size dropdowns map indexes to sizes: index 0 gives 8 and index 8 gives 32. The redraws
    // flag records which edits make the whole panel draw again and which leave it as it is.
    const std::vector<KindCase> cases{
        {"colour", [](B& b) { test::click(qobject_cast<FastColorPicker*>(b.boxOf("Fill"))->presets()[1]); }, true,
         [](B& b) { EXPECT_EQ(ColorExtensions::toIntValue(b.object.findValue<RGBAColorValue>("Fill")->color), FastColorPicker::firstRow[1]); }},
        {"line thickness", [](B& b) { submit(b.in<ExtendedTextField>("Line", "thickness"), "7"); }, true,
         [](B& b) { EXPECT_EQ(b.object.findValue<LineValue>("Line")->thickness, 7); }},
        {"line end arrow", [](B& b) { choose(b.in<ClickableItem>("Line", "endArrow"), 2); }, true,
         [](B& b) { EXPECT_EQ(b.object.findValue<LineValue>("Line")->endArrowType, ArrowType::full); }},
        {"border colour", [](B& b) { test::click(b.in<FastColorPicker>("Border", "color")->presets()[2]); }, false,
         [](B& b) { EXPECT_EQ(ColorExtensions::toIntValue(b.object.findValue<BorderValue>("Border")->color), FastColorPicker::firstRow[2]); }},
        {"text keystroke", [](B& b) {
             auto* text = b.in<QPlainTextEdit>("Label", "text");
             ASSERT_TRUE(text);
             text->setFocus();
             QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
             QTest::keyClick(text, Qt::Key_A);
         }, false, [](B& b) { EXPECT_EQ(b.object.findValue<TextValue>("Label")->text, "Hia"); }},
        {"text size", [](B& b) { choose(b.in<ClickableItem>("Label", "fontSize"), 0); }, true,
         [](B& b) { EXPECT_EQ(b.object.findValue<TextValue>("Label")->fontSize, 8); }},
        {"text alignment", [](B& b) { test::click(b.in<ClickableItem>("Label", "alignCenter")); }, false,
         [](B& b) {
             EXPECT_EQ(b.object.findValue<TextValue>("Label")->alignH, TextHAlignValue::center);
             EXPECT_TRUE(b.in<ClickableItem>("Label", "alignCenter")->isToggled()) << "the group shows the press";
         }},
        {"style vertical alignment", [](B& b) { test::click(b.in<ClickableItem>("Caption", "alignBottom")); }, false,
         [](B& b) { EXPECT_EQ(b.object.findValue<TextStyleValue>("Caption")->alignV, TextVAlignValue::bottom); }},
        {"basic style size", [](B& b) { choose(b.in<ClickableItem>("Prices", "fontSize"), 8); }, true,
         [](B& b) { EXPECT_EQ(b.object.findValue<TextBasicStyleValue>("Prices")->fontSize, 32); }},
        {"basic style colour", [](B& b) { test::click(b.in<FastColorPicker>("Prices", "color")->presets()[0]); },
         false, {}},
        {"check box", [](B& b) { test::click(qobject_cast<QCheckBox*>(b.boxOf("Extend"))); }, true,
         [](B& b) { EXPECT_TRUE(b.object.findValue<BoolValue>("Extend")->value); }},
        {"integer", [](B& b) { submit(qobject_cast<ExtendedTextField*>(b.boxOf("Length")), "30"); }, false,
         [](B& b) { EXPECT_EQ(b.object.findValue<IntValue>("Length")->number, 30); }},
        {"decimal", [](B& b) { submit(qobject_cast<ExtendedTextField*>(b.boxOf("Factor")), "2.5"); }, false,
         [](B& b) { EXPECT_EQ(b.object.findValue<DoubleValue>("Factor")->number, 2.5); }},
        {"percentage", [](B& b) { submit(qobject_cast<ExtendedTextField*>(b.boxOf("Share")), "12.5"); }, false,
         [](B& b) { EXPECT_EQ(b.object.findValue<PercentageValue>("Share")->number, 12.5); }},
        {"options", [](B& b) { qobject_cast<QComboBox*>(b.boxOf("Source"))->setCurrentText("open"); }, true,
         [](B& b) { EXPECT_EQ(b.object.findValue<OptionsValue>("Source")->value, "open"); }},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh bench, so its announcement and draw counts start from a newly
        // built panel.
        PanelBench b;
        // The baseline is taken after construction, so only draws caused by the edit are counted.
        const int draws = b.panel->drawCount();
        c.act(b);
        b.settle();
        EXPECT_EQ(b.sink->changes, 1);
        // A redraw must happen exactly once, not merely at least once.
        EXPECT_EQ(b.panel->drawCount() - draws, c.redraws ? 1 : 0);
        if (c.check) c.check(b);
    }
}

TEST(PropertiesPanel, EveryKindShowsItsEditorAndTheFieldsShowTheValues) {
    PanelBench b;
    // Twelve properties give twelve editors; the string counts too, with its empty box.
    EXPECT_EQ(b.panel->editors().size(), 12u);
    EXPECT_EQ(b.panel->entries().size(), 12u);
    // A string gives an empty box with nothing in it.
    EXPECT_EQ(b.panel->editorOf("Note")->objectName(), "emptyBox");
    EXPECT_TRUE(b.panel->editorOf("Note")->children().isEmpty());
    // A decimal is shown with at least one fractional digit, so 2.0 does not read as 2.
    EXPECT_EQ(qobject_cast<ExtendedTextField*>(b.boxOf("Factor"))->text(), "2.0");
    EXPECT_EQ(b.in<ClickableItem>("Label", "fontSize")->text(), "14.0");
    EXPECT_EQ(b.in<QPlainTextEdit>("Label", "text")->placeholderText(), "Enter your text here...");
    // Right and top start pressed; the others do not.
    EXPECT_TRUE(b.in<ClickableItem>("Label", "alignRight")->isToggled());
    EXPECT_TRUE(b.in<ClickableItem>("Label", "alignTop")->isToggled());
    EXPECT_FALSE(b.in<ClickableItem>("Label", "alignLeft")->isToggled());
    EXPECT_FALSE(b.in<ClickableItem>("Label", "alignMiddle")->isToggled());
    // The line's arrows list the four kinds; the border has none.
    EXPECT_EQ(b.in<ClickableItem>("Line", "startArrow")->options().dropdownItems.size(), 4u);
    EXPECT_FALSE(b.in<ClickableItem>("Border", "startArrow"));
    // The editors' grids: five columns of 45 pixels.
    const LayoutGrid* grid = nullptr;
    // The last LayoutGrid found inside the label's box is the one checked.
    for (auto* g : b.boxOf("Label")->findChildren<LayoutGrid*>()) grid = g;
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->rowCount(), 7);
    EXPECT_EQ(grid->columnTrackWidths().front(), 45);
}

TEST(PropertiesPanel, ThicknessTakesZeroToTenAndZeroShowsNoBarAndSizeEightReadsEightPointZero) {
    PanelBench b;
    auto* field = b.in<ExtendedTextField>("Border", "thickness");
    // 11 and -1 fall outside 0 to 10; they are refused, the thickness stays 1, and no change is
    // announced.
    for (const char* refused : {"11", "-1"}) {
        submit(field, refused);
        EXPECT_EQ(b.object.findValue<BorderValue>("Border")->thickness, 1) << refused;
    }
    EXPECT_EQ(b.sink->changes, 0);
    submit(field, "0");
    b.settle();
    EXPECT_EQ(b.object.findValue<BorderValue>("Border")->thickness, 0);
    EXPECT_FALSE(b.in<QWidget>("Border", "thicknessPreview")->isVisible());
    EXPECT_TRUE(b.in<QWidget>("Line", "thicknessPreview")->isVisible());
    // The line's thickness of 2 gives a preview bar 2 px tall.
    EXPECT_EQ(b.in<QWidget>("Line", "thicknessPreview")->height(), 2);

    choose(b.in<ClickableItem>("Prices", "fontSize"), 0);
    b.settle();
    EXPECT_EQ(b.in<ClickableItem>("Prices", "fontSize")->text(), "8.0");
}

TEST(PropertiesPanel, GroupsCompareInLowerCaseAndSubgroupsJoinIgnoringCase) {
    test::ScopedWindow window(true, AppLocalizations::english());
    DynamicObject object;
    // Group and subgroup names here differ only in case, to show which comparisons ignore it.
    object.addProperty("Width", std::make_shared<IntValue>(1), "Style", "");
    object.addProperty("Upper", std::make_shared<BoolValue>(true), "style", "About the band", "Band");
    object.addProperty("Lower", std::make_shared<BoolValue>(true), "style", "", "band");
    object.addProperty("Hidden", std::make_shared<BoolValue>(true), "settings", "", "BAND");
    object.addProperty("Opens", std::make_shared<BoolValue>(true), "settings", "", "Other");
    object.addProperty("Period", std::make_shared<IntValue>(3), "", "");

    PropertiesPanel style(object, QStringLiteral("style"));
    // The style panel has two entries: Width, whose group "Style" matches "style", and the Band
    // subgroup holding Upper and Lower.
    ASSERT_EQ(style.entries().size(), 2u);
    EXPECT_EQ(style.editors().front().first->name, "Width") << "group \"Style\" shows in the style panel";
    EXPECT_EQ(style.entries()[1]->objectName(), "subgroup:Band");
    QStringList inBand;
    for (const auto& [property, editor] : style.editors())
        if (style.entries()[1]->isAncestorOf(editor)) inBand << property->name;
    EXPECT_EQ(inBand, (QStringList{"Upper", "Lower"}));

    // A member of another group opens its subgroup's box, which lists only style members.
    PropertiesPanel settings(object, QStringLiteral("settings"));
    ASSERT_EQ(settings.entries().size(), 2u);
    // The subgroup entry takes its title from the spelling its member uses, here "BAND".
    EXPECT_EQ(settings.entries()[0]->objectName(), "subgroup:BAND");
    EXPECT_EQ(settings.entries()[1]->objectName(), "subgroup:Other");
    // Only two editors are built, Upper and Lower, even though the panel opens two subgroup
    // entries.
    EXPECT_EQ(settings.editors().size(), 2u) << "Upper and Lower, not Hidden nor Opens";

    // Without a group every property shows, an empty group too.
    PropertiesPanel all(object);
    // With no group, Upper, Lower and Hidden share one subgroup entry, so the entry count is four.
    EXPECT_EQ(all.entries().size(), 4u);
    EXPECT_TRUE(all.editorOf("Period"));

    PropertiesPanel none(object, QStringLiteral("missing"));
    EXPECT_TRUE(none.entries().empty());
}

TEST(PropertiesPanel, AKindWithoutEditorIsSkippedAndLoggedOnce) {
    test::ScopedWindow window(true, AppLocalizations::english());
    // A temporary support folder holds the log, so the test can read what the panel wrote to it.
    test::TempSupportFolder support;
    DynamicObject object;
    object.addProperty("Before", std::make_shared<IntValue>(1), "style", "");
    object.addProperty("Icon", std::make_shared<IconValue>(), "style", "");
    object.addProperty("After", std::make_shared<BoolValue>(true), "style", "");
    PropertiesPanel panel(object, QStringLiteral("style"));
    // The icon property is skipped without an entry, and the properties on either side of it still
    // get their editors.
    ASSERT_EQ(panel.entries().size(), 2u);
    EXPECT_TRUE(panel.editorOf("Before"));
    EXPECT_TRUE(panel.editorOf("After"));
    const QString text = support.logText();
    // The message must appear exactly once, so building the panel logs it a single time.
    EXPECT_EQ(text.count(QStringLiteral("The property \"Icon\" of kind IconValue has no editor")), 1);
}

// Every kind, dark and light, English and French, for review; the labels of the grid are not cut.
TEST(PropertiesPanel, ScreenshotsOfEveryKind) {
    for (bool dark : {true, false})
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            PanelBench b(dark, *texts);
            b.settle();
            // Each visible label must be at least as wide as its size hint, so its text is not
            // clipped.
            for (TextView* label : b.panel->content()->findChildren<TextView*>()) {
                if (label->isVisible()) {
                    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
                }
            }
            // The file name carries the theme and the language code, one file per combination.
            const QString name = QStringLiteral("properties_panel_%1_%2.png")
                                     .arg(dark ? "dark" : "light", texts->languageCode());
            EXPECT_TRUE(b.window.scope->grab().save(test::screenshotFolder() + QLatin1Char('/') + name));
        }
}

}  // namespace
}  // namespace zt
