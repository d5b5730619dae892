/*
 * Tests the material colour picker dialog and the fast colour picker by checking their colours
 * against the material-colors Node package and by driving them with simulated clicks. The first
 * test builds the expected primary and accent swatches from the package's JSON and compares them
 * with MaterialPalette and with the grids the dialog shows. The dialog tests open the dialog with
 * showColorPicker on a DialogWindow, click swatches and buttons, and then wait with pumpUntil for
 * the task's result, which holds a colour only when OK follows a change. The last test places a
 * full and a compact FastColorPicker on a themed panel and checks their presets, borders and icon
 * colours, and that the compact picker opens the dialog.
 */
#include "presentation/widgets/dialogs/DialogTestSupport.h"

#include "core/drawing/ColorExtensions.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/color_picker/ColorPickerDialog.h"
#include "presentation/widgets/color_picker/ColorWheel.h"
#include "presentation/widgets/color_picker/MaterialPalette.h"
#include "presentation/widgets/fast_color_picker/FastColorPicker.h"
#include "presentation/widgets/opacity_slider/OpacitySlider.h"
#include "support/TestSupport.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>

using namespace zt;
using namespace zt::test;

namespace {

// Drops the first character and parses the rest as hex, then forces full alpha, so "#2196f3" gives
// 0xFF2196F3. Text that does not parse gives 0 from toUInt, which becomes opaque black.
QRgb parseHex(const QString& text) { return 0xFF000000u | text.mid(1).toUInt(nullptr, 16); }

// Searches every descendant of the dialog. A null dialog gives null, so the caller's ASSERT_TRUE
// fails instead of the test crashing.
ColorPickerContent* pickerContent(ExtendedDialog* dialog) {
    return dialog ? dialog->findChild<ColorPickerContent*>() : nullptr;
}

void tapSwatch(ColorSwatchGrid* grid, int index) {
    // Clicks the centre of the swatch's rectangle in grid coordinates, as a user tap would.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->swatchRect(index).center().toPoint());
}

}  // namespace

TEST(ColorPicker, PaletteAndShadesEqualTheMaterialColorsPackage) {
    // The Node process prints the whole package as JSON on stdout, which is the only output parsed
    // here.
    const QByteArray json = runNode({"-e", "process.stdout.write(JSON.stringify(require('material-colors')))"});
    const QJsonObject package = QJsonDocument::fromJson(json).object();
    // An empty object means the output was missing or did not parse, so the comparisons below
    // would mean nothing.
    ASSERT_FALSE(package.isEmpty());
    // This order fixes the expected palette order: primaries first, then accents in the same
    // order. Index 5 is "blue", which the dialog checks below rely on.
    const QStringList primaries{"red",   "pink",       "purple", "deepPurple", "indigo", "blue",   "lightBlue",
                                "cyan",  "teal",       "green",  "lightGreen", "lime",   "yellow", "amber",
                                "orange", "deepOrange", "brown",  "grey",       "blueGrey"};
    std::vector<MaterialSwatch> expected;
    for (const QString& name : primaries) {
        const QJsonObject shades = package[name].toObject();
        // A primary's own value is its 500 shade, and its shades are the ten keys from 50 to 900
        // in ascending order.
        MaterialSwatch swatch{name, parseHex(shades["500"].toString()), {}};
        for (int key : {50, 100, 200, 300, 400, 500, 600, 700, 800, 900})
            swatch.shades.emplace_back(key, parseHex(shades[QString::number(key)].toString()));
        expected.push_back(swatch);
    }
    for (const QString& name : primaries) {
        const QJsonObject shades = package[name].toObject();
        // A name without an "a100" key gets no accent swatch.
        if (!shades.contains("a100")) continue;
        // Accent swatches are named with an "Accent" suffix, take the a200 shade as their value
        // and the four a-keys as their shades, and are flagged as accents by the fourth field.
        MaterialSwatch swatch{name + "Accent", parseHex(shades["a200"].toString()), {}, true};
        for (int key : {100, 200, 400, 700})
            swatch.shades.emplace_back(key, parseHex(shades["a" + QString::number(key)].toString()));
        expected.push_back(swatch);
    }
    const auto& palette = MaterialPalette::primaryAndAccent();
    ASSERT_EQ(palette.size(), expected.size());
    // 35 is the 19 primaries plus 16 accent swatches.
    ASSERT_EQ(palette.size(), 35u);
    for (size_t i = 0; i < palette.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(palette[i].name, expected[i].name);
        EXPECT_EQ(palette[i].value, expected[i].value);
        EXPECT_EQ(palette[i].shades, expected[i].shades);
        EXPECT_EQ(palette[i].isAccent, expected[i].isAccent);
    }
    // blackAndWhite() holds black at index 0 and white at index 1.
    EXPECT_EQ(parseHex(package["black"].toString()), MaterialPalette::blackAndWhite()[0].value);
    EXPECT_EQ(parseHex(package["white"].toString()), MaterialPalette::blackAndWhite()[1].value);

    // The dialog shows the same palette, and a swatch's shades when chosen.
    DialogWindow window(true, AppLocalizations::english(), QSize(640, 700));
    // The third argument is false, so no opacity is offered.
    auto result = startTask(showColorPicker(window.host, Color::fromArgb32(0xFF2196F3), false));
    ColorPickerContent* content = pickerContent(window.openDialog());
    ASSERT_TRUE(content);
    ASSERT_EQ(content->paletteGrid()->colors().size(), 35u);
    // The palette grid shows each swatch's main value, in palette order.
    for (size_t i = 0; i < palette.size(); ++i) EXPECT_EQ(content->paletteGrid()->colors()[i], palette[i].value);
    std::vector<QRgb> blueShades;
    // expected[5] is blue. The dialog opens on its 500 value, so the shades grid must list blue's
    // ten shades.
    for (const auto& [key, shade] : expected[5].shades) blueShades.push_back(shade);
    EXPECT_EQ(content->shadesGrid()->colors(), blueShades);
    click(content->cancelButton());
    ASSERT_TRUE(pumpUntil([&] { return result->done; }));
    // Cancel completes the task with no colour.
    EXPECT_FALSE(result->get().has_value());
}

TEST(ColorPicker, OkWithoutAChangeGivesNoneAChosenShadeIsReturned) {
    // The first argument picks the dark theme, so this run uses the light theme with French texts.
    DialogWindow window(false, AppLocalizations::french(), QSize(640, 700));
    const Color blue = Color::fromArgb32(0xFF2196F3);

    auto unchanged = startTask(showColorPicker(window.host, blue, false));
    ExtendedDialog* dialog = window.openDialog();
    ColorPickerContent* content = pickerContent(dialog);
    ASSERT_TRUE(content);
    // A colour found in the palette opens on the combined palette-and-shades kind.
    EXPECT_EQ(content->kind(), ColorPickerType::both);
    // Blue is palette entry 5, and 500 is the sixth key of 50..900, so both grids select index 5.
    EXPECT_EQ(content->paletteGrid()->selected(), 5);
    EXPECT_EQ(content->shadesGrid()->selected(), 5);
    EXPECT_EQ(content->materialName(), QStringLiteral("blue [500]"));
    // With opacity off the code has six hex digits and no alpha.
    EXPECT_EQ(content->colorCode(), QStringLiteral("2196F3"));
    EXPECT_FALSE(content->opacitySlider());
    EXPECT_FALSE(dialog->closeButton()->isVisible());
    window.screenshot(dialog, QStringLiteral("color_dialog_light_fr.png"));
    click(content->okButton());
    ASSERT_TRUE(pumpUntil([&] { return unchanged->done; }));
    // The initial colour is unchanged, so OK reports none.
    EXPECT_FALSE(unchanged->get().has_value());

    auto chosen = startTask(showColorPicker(window.host, blue, false));
    content = pickerContent(window.openDialog());
    ASSERT_TRUE(content);
    // Tapping palette entry 0 replaces the shades grid with that swatch's shades.
    tapSwatch(content->paletteGrid(), 0);
    EXPECT_EQ(content->shadesGrid()->colors().front(), 0xFFFFEBEEu);
    // Shade index 7 is key 700 (50, 100, 200, 300, 400, 500, 600, 700).
    tapSwatch(content->shadesGrid(), 7);
    EXPECT_EQ(content->materialName(), QStringLiteral("red [700]"));
    click(content->okButton());
    ASSERT_TRUE(pumpUntil([&] { return chosen->done; }));
    ASSERT_TRUE(chosen->get().has_value());
    EXPECT_EQ(ColorExtensions::toIntValue(*chosen->get()), 0xFFD32F2Fu);

    // Cancel and a click outside give none, whatever was chosen.
    for (bool outside : {false, true}) {
        auto cancelled = startTask(showColorPicker(window.host, blue, false));
        dialog = window.openDialog();
        content = pickerContent(dialog);
        ASSERT_TRUE(content);
        tapSwatch(content->paletteGrid(), 3);
        if (outside) click(dialog, QPoint(2, 2));
        else click(content->cancelButton());
        ASSERT_TRUE(pumpUntil([&] { return cancelled->done; }));
        EXPECT_FALSE(cancelled->get().has_value());
    }
}

TEST(ColorPicker, KindsWheelAndOpacity) {
    // Runs the same checks in the dark and the light theme.
    for (bool dark : {true, false}) {
        DialogWindow window(dark, AppLocalizations::english(), QSize(640, 700));
        // A colour outside the palette opens on the wheel; opacity is offered when enabled.
        auto result = startTask(showColorPicker(window.host, Color::fromArgb32(0x80336699), true));
        ExtendedDialog* dialog = window.openDialog();
        ColorPickerContent* content = pickerContent(dialog);
        ASSERT_TRUE(content);
        EXPECT_EQ(content->kind(), ColorPickerType::wheel);
        EXPECT_TRUE(content->kindButton(ColorPickerType::wheel)->isToggled());
        ASSERT_TRUE(content->opacitySlider());
        // Opacity is alpha / 255, so 0x80 gives about 0.502.
        EXPECT_NEAR(content->opacitySlider()->opacity(), 0x80 / 255.0, 1e-4);
        // With opacity on, the code puts the two alpha digits first.
        EXPECT_EQ(content->colorCode(), QStringLiteral("80336699"));
        EXPECT_EQ(content->wheel()->size(), QSize(155, 155));
        window.screenshot(dialog, QStringLiteral("color_dialog_wheel_%1.png").arg(dark ? "dark" : "light"));

        // A pick in the wheel's square keeps the opacity.
        ColorWheel* wheel = content->wheel();
        // The click lands one pixel inside the square's top-right corner, so it stays within the
        // square.
        QTest::mouseClick(wheel, Qt::LeftButton, {}, wheel->squareRect().topRight().toPoint() + QPoint(-1, 1));
        ASSERT_TRUE(content->lastReported().has_value());
        // The picked colour keeps the opening alpha of 0x80 rather than becoming opaque.
        EXPECT_EQ(content->lastReported()->alpha(), 0x80);
        EXPECT_GT(content->lastReported()->hsvSaturationF(), 0.95);

        // In the black-and-white kind, index 1 is white, and the current alpha stays, giving
        // 0x80FFFFFF.
        click(content->kindButton(ColorPickerType::bw));
        EXPECT_EQ(content->kind(), ColorPickerType::bw);
        tapSwatch(content->blackAndWhiteGrid(), 1);
        EXPECT_EQ(content->current().rgba(), 0x80FFFFFFu);
        window.screenshot(dialog, QStringLiteral("color_dialog_bw_%1.png").arg(dark ? "dark" : "light"));
        click(content->okButton());
        ASSERT_TRUE(pumpUntil([&] { return result->done; }));
        // Picking white changed the colour, so OK returns it.
        EXPECT_EQ(ColorExtensions::toIntValue(*result->get()), 0x80FFFFFFu);
    }
}

TEST(FastColorPicker, PresetsBordersIconColourAndCompactForm) {
    for (bool dark : {true, false}) {
        DialogWindow window(dark, AppLocalizations::english(), QSize(640, 700));
        std::vector<Color> chosen;
        FastColorPickerOptions full;
        full.color = Color::fromArgb32(0xFF3897F1);
        full.icon = Icons::add;
        // Both pickers share this callback, because the compact options are copied from the full
        // ones.
        full.onColorSelected = [&](Color c) { chosen.push_back(c); };
        full.host = &window.host;
        auto* picker = new FastColorPicker(full);
        FastColorPickerOptions compactOptions = full;
        compactOptions.compact = true;
        compactOptions.color = Color::fromArgb32(0xFFFEDBB3);
        auto* compact = new FastColorPicker(compactOptions);
        auto* row = new QWidget();
        auto* layout = new QHBoxLayout(row);
        layout->addWidget(picker);
        layout->addWidget(compact);
        layout->addStretch(1);
        // The row sits on a level-2 themed panel so the screenshots show the pickers on a panel
        // background.
        auto* panel = new PanelTheme(PanelThemeLevel::level2, row);
        panel->setAutoFillBackground(true);
        window.window.scope->setContent(panel);
        // Lets the layout and the first paint happen before sizes and presets are read.
        QApplication::processEvents();

        // Two rows of six presets; the current colour has no border.
        ASSERT_EQ(picker->presets().size(), 12u);
        // Seven 24-pixel columns plus six 4-pixel gaps give a width of 192. Two 24-pixel rows plus
        // 2 give a height of 50.
        EXPECT_EQ(picker->sizeHint(), QSize(7 * 24 + 6 * 4, 2 * 24 + 2));
        for (PresetSwatch* swatch : picker->presets()) {
            // Only the preset equal to the current colour 0xFF3897F1 has no border.
            const bool current = ColorExtensions::toIntValue(swatch->color()) == 0xFF3897F1u;
            EXPECT_EQ(swatch->borderWidth(), current ? 0 : 1);
        }
        // The full picker's icon is drawn in white and the compact picker's in black.
        EXPECT_EQ(picker->selectedColor()->iconColor(), QColor(Qt::white));
        EXPECT_EQ(compact->selectedColor()->iconColor(), QColor(Qt::black));
        EXPECT_TRUE(compact->presets().empty());
        EXPECT_TRUE(window.root()->grab().save(screenshotFolder() + QStringLiteral("/fast_color_picker_%1.png")
                                                                         .arg(dark ? "dark" : "light")));

        // A preset is chosen at once and shrinks while pressed; the caller sets the colour.
        PresetSwatch* red = picker->presets()[1];
        // While pressed, the swatch's scale animation targets 0.75.
        QTest::mousePress(red, Qt::LeftButton, {}, red->rect().center());
        EXPECT_EQ(red->scaleAnimation()->endValue().toDouble(), 0.75);
        // Selection fires on release, exactly once, with preset 1's colour.
        QTest::mouseRelease(red, Qt::LeftButton, {}, red->rect().center());
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(ColorExtensions::toIntValue(chosen[0]), 0xFFED4A57u);
        // The picker does not adopt the colour itself, so the test sets it. Jumping the border
        // animation to 100 ms lets the border reach 0.
        picker->setColor(chosen[0]);
        red->borderAnimation()->setCurrentTime(100);
        EXPECT_EQ(red->borderWidth(), 0);

        // The current colour opens the dialog; its choice is reported.
        click(compact->selectedColor());
        ColorPickerContent* content = pickerContent(window.openDialog());
        ASSERT_TRUE(content);
        tapSwatch(content->paletteGrid(), 9);
        click(content->okButton());
        ASSERT_TRUE(pumpUntil([&] { return chosen.size() == 2; }));
        EXPECT_EQ(ColorExtensions::toIntValue(chosen[1]), MaterialPalette::primaryAndAccent()[9].value);
    }
}
