/*
 * Tests the icon drawing. Every glyph the icon dialog offers must exist in the Material Icons
 * font, both by code point and by its name shaped as a ligature. Choosing an icon in the dialog
 * must write the Icon property. One click places the icon's two points, and painting sizes and
 * turns the glyph by the second point. Font checks shape text through QTextLayout, and paint
 * checks read pixels from images that a PaintBench renders.
 */
#include <gtest/gtest.h>

#include <QRawFont>
#include <QTextLayout>
#include <cmath>

#include "PaintBench.h"
#include "addin_default/commands/DrawingCommandIcon.h"
#include "core/drawing/IconFonts.h"
#include "presentation/widgets/icon_selector/IconSelectorDialog.h"

namespace zt::test {

namespace {

// A glyph whose head points up when upright, so lit pixels show which way it has turned.
constexpr char32_t arrowUpward = 0xE5D8;

// The glyph index the font gives the text, by its ligature or its code point.
std::vector<quint32> shaped(const QFont& font, const QString& text) {
    // A one-line layout shapes the whole text, so a ligature name comes out as a single glyph.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::vector<quint32> out;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 index : run.glyphIndexes()) out.push_back(index);
    return out;
}

}  // namespace

TEST(IconToolTest, EveryDialogGlyphResolvesByNameInTheShippedFont) {
    const auto& glyphs = DrawingCommandIcon::dialogGlyphs();
    // The list has 298 entries, and some code points appear twice: entries 1 and 46, and entries
    // 27 and 153.
    ASSERT_EQ(glyphs.size(), 298u);
    EXPECT_STREQ(glyphs[1].name, "settings");
    EXPECT_EQ(glyphs[1].codePoint, glyphs[46].codePoint);
    EXPECT_EQ(glyphs[27].codePoint, glyphs[153].codePoint);
    EXPECT_STREQ(glyphs[297].name, "favorite");
    QFont font(IconFonts::materialIconsFamily());
    font.setPixelSize(24);
    const QRawFont raw = QRawFont::fromFont(font);
    // Without a loaded font the per-glyph checks below would mean nothing.
    ASSERT_TRUE(raw.isValid());
    for (const NamedGlyph& glyph : glyphs) {
        const char32_t cp = glyph.codePoint;
        const QVector<quint32> byCode = raw.glyphIndexesForString(QString::fromUcs4(&cp, 1));
        ASSERT_EQ(byCode.size(), 1);
        // Glyph index 0 is the font's missing-glyph placeholder.
        EXPECT_NE(byCode[0], 0u) << glyph.name;
        // The shaped name must yield exactly one glyph, the one its code point maps to.
        EXPECT_EQ(shaped(font, QString::fromLatin1(glyph.name)), std::vector<quint32>{byCode[0]}) << glyph.name;
    }
}

TEST(IconToolTest, TheDialogsChoiceLandsInTheIconProperty) {
    auto icon = std::make_shared<DrawingCommandIcon>();
    const auto initial = icon->findValue<IconValue>("Icon");
    EXPECT_EQ(initial->icon.codePoint, 0xE838);  // the star
    EXPECT_EQ(initial->icon.fontFamily, QString("MaterialIcons"));
    EXPECT_EQ(icon->findProperty("Icon")->group, QString());
    EXPECT_EQ(icon->findProperty("Color")->group, QString("style"));
    EXPECT_EQ(icon->anchorPath().type, AnchorPathType::circle);
    const auto builder = icon->createDialogBuilder();
    ASSERT_TRUE(builder);
    // The dialog is built with no parent, so the unique_ptr owns and deletes it.
    std::unique_ptr<QWidget> widget(builder->build(nullptr));
    auto* dialog = dynamic_cast<IconSelectorDialog*>(widget.get());
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->allIconsGrid()->icons().size(), 298u);
    dialog->select(dialog->allIconsGrid()->icons()[46]);  // settings, its second place
    const auto chosen = icon->findValue<IconValue>("Icon");
    EXPECT_EQ(chosen->icon.codePoint, 0xE8B8);
    EXPECT_EQ(chosen->icon.fontFamily, QString("MaterialIcons"));
    EXPECT_FALSE(chosen->icon.fontPackage);
}

TEST(IconToolTest, OneClickPlacesAnUprightIconAndTheAnchorsMoveOrTurnIt) {
    ToolBench bench;
    auto icon = bench.tool<DrawingCommandIcon>();
    // A hover before the first press adds no point.
    icon->onHover(bench.pane, 50, 50);
    EXPECT_EQ(icon->points.size(), 1u);
    bench.presses(*icon, {{100, 200}});
    ASSERT_EQ(icon->points.size(), 2u);
    EXPECT_EQ(icon->interactionStatus, DrawingCommandInteractionStatus::done);
    EXPECT_EQ(icon->points[0], ToolBench::point(100, 200));
    EXPECT_EQ(icon->points[1], ToolBench::point(130, 200));  // 30 px right: font size 60
    EXPECT_EQ(bench.anchorPoints(*icon), icon->points);
    // A press after placing leaves the icon where it is.
    bench.presses(*icon, {{300, 300}});
    EXPECT_EQ(icon->points[0], ToolBench::point(100, 200));
    // The centre dragged by (10, 5) carries the handle.
    icon->onAnchorPointMoved(bench.pane, *icon->anchorPath().points[0], 110, 205);
    // Dragging the centre moves both points by the same offset: (130, 200) plus (10, 5) gives
    // (140, 205).
    EXPECT_EQ(icon->points, (std::vector{ToolBench::point(110, 205), ToolBench::point(140, 205)}));
    // The handle a quarter turn away, straight above, at the same distance.
    icon->onAnchorPointMoved(bench.pane, *icon->anchorPath().points[1], 110, 175);
    // The handle at (110, 175) is 30 px above the centre (110, 205), the same distance as before,
    // so the size is kept and only the angle changes.
    EXPECT_EQ(icon->points[1], ToolBench::point(110, 175));
    EXPECT_EQ(bench.anchorPoints(*icon), icon->points);
}

TEST(IconToolTest, TheGlyphIsSizedByTheHandleAndTurnsWithIt) {
    PaintBench bench;
    auto icon = bench.tool<DrawingCommandIcon>();
    icon->selectGlyph(arrowUpward);
    icon->findValue<RGBAColorValue>("Color")->color = Color{1, 1, 1, 1};
    const DrawingPoint centre{200 * 1000, bench.pane.computePrice(200)};
    // The handle sits on the centre's row, to its right, which gives an upright glyph.
    icon->points = {centre, DrawingPoint{230 * 1000, centre.price}};
    icon->interactionStatus = DrawingCommandInteractionStatus::done;
    DrawingCommandIconPainter painter;
    const QImage upright = bench.paint(painter, *icon, 400, 400);
    saveScreenshot(upright, "icon_upright.png");
    const QColor white(255, 255, 255), background(20, 20, 20);
    // Upright, the pixel 12 px above the centre is lit and the one 8 px to its right is dark.
    EXPECT_TRUE(close(upright.pixelColor(200, 188), white, 40));  // the arrow's head, above the centre
    EXPECT_TRUE(close(upright.pixelColor(208, 200), background, 12));
    // The handle straight below: a quarter turn clockwise, the arrow points right; same size.
    icon->points[1] = DrawingPoint{200 * 1000, bench.pane.computePrice(230)};
    const QImage turned = bench.paint(painter, *icon, 400, 400);
    saveScreenshot(turned, "icon_turned.png");
    // Turned, 12 px right of the centre is lit and 12 px above it is dark.
    EXPECT_TRUE(close(turned.pixelColor(212, 200), white, 40));
    EXPECT_TRUE(close(turned.pixelColor(200, 188), background, 12));
    // The handle on the centre: nothing.
    icon->points[1] = centre;
    // With the handle on the centre the distance is zero and nothing is painted, so the pixels
    // match the background exactly.
    const QImage none = bench.paint(painter, *icon, 400, 400);
    EXPECT_EQ(none.pixelColor(200, 200), background);
    EXPECT_EQ(none.pixelColor(200, 188), background);
}

}  // namespace zt::test
