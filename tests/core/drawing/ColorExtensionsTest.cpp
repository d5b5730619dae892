/*
 * Checks the colour helpers against hand-worked numbers: hex and 32-bit forms, HSL conversion,
 * lightness, brightness, desaturation, contrast ratio, choice of legible text colour, and Material
 * tint and shade swatches. Colours are built as Color{alpha, red, green, blue}, with each
 * component in 0..1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/drawing/ColorContrast.h"
#include "core/drawing/ColorExtensions.h"
#include "core/drawing/MaterialColorGenerator.h"

using namespace zt;
using namespace zt::ColorExtensions;

namespace {

// Compares all four components with a tolerance of 1e-9, so float rounding in the conversions does
// not fail the test.
void expectColor(const Color& got, const Color& want, const char* what) {
    EXPECT_NEAR(got.a, want.a, 1e-9) << what;
    EXPECT_NEAR(got.r, want.r, 1e-9) << what;
    EXPECT_NEAR(got.g, want.g, 1e-9) << what;
    EXPECT_NEAR(got.b, want.b, 1e-9) << what;
}

const Color kRed{1, 1, 0, 0};

}  // namespace

TEST(ColorExtensions, HexTextAndIntegerForms) {
    EXPECT_EQ(toHexString(kRed), "#ffff0000");
    for (const char* text : {"#ffff0000", "FF0000", "ff0000", "#FFFF0000", "##ff0000"})
        expectColor(fromHexString(QString::fromLatin1(text)), kRed, text);
    // Eight digits carry alpha first: 0x80 is 128, 0x10 is 16, 0x20 is 32 and 0x30 is 48, each
    // divided by 255.
    expectColor(fromHexString("#80102030"), Color{128 / 255.0, 16 / 255.0, 32 / 255.0, 48 / 255.0}, "with alpha");
    EXPECT_EQ(toIntValue(kRed), 0xFFFF0000u);

    // Hex text drops the fraction while the integer rounds: they differ on a half...
    const Color half{1, 0.5, 0.5, 0.5};
    // Each 0.5 × 255 = 127.5; the hex text drops the fraction to 127 (7f), while the integer
    // rounds it to 128 (80).
    EXPECT_EQ(toHexString(half), "#ff7f7f7f");
    EXPECT_EQ(toIntValue(half), 0xFF808080u);
    // ...and agree for colours read from 8-bit values.
    for (std::uint32_t argb : {0x00000000u, 0xFF7F7F7Fu, 0x80FEDCBAu, 0xFFFFFFFFu, 0x01020304u}) {
        const Color c = Color::fromArgb32(argb);
        EXPECT_EQ(toIntValue(c), argb);
        EXPECT_EQ(fromHexString(toHexString(c)), c);
    }
    // Components beyond 0..1 (a brightness above 1) stay within a byte.
    EXPECT_EQ(toIntValue(Color{1, 1.5, -0.2, 0.5}), 0xFFFF0080u);
    EXPECT_EQ(toHexString(Color{1, 1.5, -0.2, 0.5}), "#ffff007f");

    // Refused: empty text, a bare '#', non-hex digits, nine digits, a '0x' prefix, a leading space
    // and a sign.
    for (const char* bad : {"", "#", "xyz", "#ff00gg00", "123456789", "0x123456", " ff0000", "+fff"})
        EXPECT_THROW(fromHexString(QString::fromLatin1(bad)), std::invalid_argument) << bad;
}

TEST(ColorExtensions, DerivedColours) {
    const Color white{0.4, 1, 1, 1};
    expectColor(withInvert(white), Color{0.4, 0, 0, 0}, "invert keeps alpha");

    const HslColor red = hsl(kRed);
    EXPECT_DOUBLE_EQ(red.hue, 0);
    EXPECT_DOUBLE_EQ(red.saturation, 1);
    EXPECT_DOUBLE_EQ(red.lightness, 0.5);
    // For red 0.2 and green and blue 0.6: lightness is (0.6 + 0.2) / 2 = 0.4, saturation is 0.4 /
    // (0.6 + 0.2) = 0.5, and hue is 180 because red is the smallest and green equals blue.
    const HslColor teal = hsl(Color{1, 0.2, 0.6, 0.6});
    EXPECT_NEAR(teal.hue, 180, 1e-9);
    EXPECT_NEAR(teal.saturation, 0.5, 1e-9);
    EXPECT_NEAR(teal.lightness, 0.4, 1e-9);
    expectColor(teal.toColor(), Color{1, 0.2, 0.6, 0.6}, "hsl round trip");

    expectColor(withLightness(kRed, 0.75), Color{1, 1, 0.5, 0.5}, "lighter red");
    expectColor(withLightness(kRed, 7), Color{1, 1, 1, 1}, "lightness clamped");
    // The expected values fit c + (1 − c) × 0.5 for each channel: 0.2 → 0.6, 0.4 → 0.7, and 1
    // stays 1; alpha is untouched.
    expectColor(withBrightness(Color{0.5, 0.2, 0.4, 1}, 0.5), Color{0.5, 0.6, 0.7, 1}, "brightness");
    expectColor(withBrightness(Color{1, 0.5, 0.5, 0.5}, 2), Color{1, 1.5, 1.5, 1.5}, "brightness is not clamped");
    // The mean of 0.9, 0.3 and 0 is 0.4, and each channel becomes 0.6 × itself + 0.4 × 0.4.
    expectColor(withDesaturate(Color{1, 0.9, 0.3, 0}), Color{1, 0.6 * 0.9 + 0.16, 0.6 * 0.3 + 0.16, 0.16}, "desaturate");
    expectColor(blendWithDesaturated(Color{0, 0, 0, 0}, Color{1, 0.9, 0.3, 0}, 0.5),
                Color{0.5, (0.54 + 0.16) / 2, (0.18 + 0.16) / 2, 0.08}, "half way to the desaturated other");
    // An amount of 2 would carry white past black to below 0; each channel is held at 0.
    expectColor(blendWithDesaturated(Color{1, 1, 1, 1}, Color{1, 0, 0, 0}, 2), Color{1, 0, 0, 0}, "kept within 0..1");

    // The light colour has lightness (0.95 + 0.9) / 2 = 0.925 and comes out at 1 − 0.2; the dark
    // one has lightness 0.2 and comes out at 0.2.
    EXPECT_NEAR(hsl(withContrast(Color{1, 0.95, 0.95, 0.9}, 0.2)).lightness, 0.8, 1e-9) << "light colour";
    EXPECT_NEAR(hsl(withContrast(Color{1, 0.1, 0.1, 0.3}, 0.2)).lightness, 0.2, 1e-9) << "dark colour";
    EXPECT_NEAR(computeLuminance(Color{1, 1, 1, 1}), 1, 1e-12);
    EXPECT_NEAR(computeLuminance(Color{1, 0, 0, 0}), 0, 1e-12);
}

TEST(ColorContrast, RatioAndTheLegibleTextColour) {
    using namespace zt::ColorContrast;
    const Color black{1, 0, 0, 0}, white{1, 1, 1, 1}, grey{1, 0.5, 0.5, 0.5};
    // The ratio is (lighter luminance + 0.05) / (darker + 0.05), so (1 + 0.05) / 0.05 = 21 in
    // either argument order.
    EXPECT_NEAR(contrastRatio(black, white), 21, 1e-9);
    EXPECT_NEAR(contrastRatio(white, black), 21, 1e-9);
    EXPECT_NEAR(contrastRatio(grey, grey), 1, 1e-12);
    // #767676 on white is the lightest grey that reads: 4.54.
    EXPECT_NEAR(contrastRatio(Color::fromArgb32(0xFF767676), white), 4.54, 0.01);

    const Color purple = Color::fromArgb32(0xFF6E62E5), darkGrey = Color::fromArgb32(0xFF2C2C2E);
    EXPECT_LT(contrastRatio(darkGrey, purple), 4.5);
    // The first candidate that reads wins; when none does, black or white.
    EXPECT_EQ(legibleOn(purple, {darkGrey, white}), white);
    // darkGrey alone stays under 4.5 on purple, so the fallback white is chosen.
    EXPECT_EQ(legibleOn(purple, {darkGrey}), white);
    EXPECT_EQ(legibleOn(white, {grey, darkGrey}), darkGrey);
    // White does not read on this yellow, so the fallback is black.
    EXPECT_EQ(legibleOn(Color::fromArgb32(0xFFFFEB3B), {white}), black);
}

TEST(MaterialColorGenerator, TintsAndShadesOfRed) {
    // The swatch keeps the base colour as its value and holds ten shades. Keys below 500 mix
    // towards white and keys above 500 towards black, so a channel at 0 rises and a channel at 255
    // falls.
    const MaterialColor swatch = MaterialColorGenerator::from(kRed);
    EXPECT_EQ(swatch.value, 0xFFFF0000u);
    EXPECT_EQ(swatch.shades.size(), 10u);
    auto argb = [&](int key) { return toIntValue(swatch[key]); };
    EXPECT_EQ(argb(50), 0xFFFFE6E6u);   // 230 = round(255 × 0.9)
    EXPECT_EQ(argb(100), 0xFFFFCCCCu);  // 204
    EXPECT_EQ(argb(200), 0xFFFF9999u);  // 153
    EXPECT_EQ(argb(300), 0xFFFF6666u);  // 102
    EXPECT_EQ(argb(400), 0xFFFF3333u);  // 51
    EXPECT_EQ(argb(500), 0xFFFF0000u);
    EXPECT_EQ(argb(600), 0xFFE50000u);  // 255 − round(25.5) = 229
    EXPECT_EQ(argb(900), 0xFF990000u);  // 255 − round(102) = 153
    // A key between two shades is not found and throws out_of_range.
    EXPECT_THROW((void)swatch[550], std::out_of_range);

    // Halves go away from zero; a translucent colour gives opaque shades and keeps its own value.
    const MaterialColor grey = MaterialColorGenerator::from(Color::fromArgb32(0x80050505));
    EXPECT_EQ(grey.value, 0x80050505u);
    EXPECT_EQ(toIntValue(grey[600]), 0xFF040404u);  // 5 − round(0.5) = 4
    EXPECT_EQ(toIntValue(grey[400]), 0xFF373737u);  // round(5 + 250 × 0.2) = 55
}
