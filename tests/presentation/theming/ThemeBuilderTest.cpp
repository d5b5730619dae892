/*
 * Pins the colours, sizes and links that ThemeBuilder produces for dark, light and site themes.
 * Each colour is compared as a hex string, so a failure prints readable values. The first test
 * walks all ten schemes through both modes; the others check the global dark flag and root theme,
 * the shared prebuilt records, the hover links that only registry panels carry, interpolation
 * between themes, and the candle and chart palettes. Tests that change the global dark flag
 * restore it through FlagGuard so later tests start from the same state.
 */
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/theming/ThemeScheme.h"

#include <gtest/gtest.h>

#include <set>

using namespace zt;

namespace {

// Captures the global dark flag when the guard is built and writes it back in the destructor, so a
// test that calls setDarkTheme leaves the flag as it found it, even when an assertion ends the
// test early.
struct FlagGuard {
    bool saved = ThemeBuilder::isDarkTheme();
    ~FlagGuard() { ThemeBuilder::setDarkTheme(saved); }
};

// Formats a 32-bit ARGB value as a fixed eight-digit hex string, left-padded with zeros and then
// upper-cased as a whole: 0x00FF0000 gives "0X00FF0000". Comparing these strings makes a failed
// EXPECT_EQ show both colours in hex.
QString hex(uint32_t argb) { return QStringLiteral("0x%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper(); }
QString hex(const Color& c) { return hex(toArgb(c)); }

}  // namespace

TEST(ThemeBuilder, PanelLevelsOfTheTenSchemesInDarkAndLight) {
    struct Row {
        ThemeScheme scheme;
        uint32_t accent, level1, level2, level3;
    };
    const Row rows[] = {
        {ThemeScheme::purple, 0xFF6E62E5, 0xFF1D1D1F, 0xFF343436, 0xFF3F3F41},
        {ThemeScheme::orange, 0xFFE5BC62, 0xFF1F1F1E, 0xFF363534, 0xFF41403F},
        {ThemeScheme::green, 0xFF62E578, 0xFF1D1F1E, 0xFF343634, 0xFF3F413F},
        {ThemeScheme::red, 0xFFE56262, 0xFF1F1D1D, 0xFF363434, 0xFF413F3F},
        {ThemeScheme::blue, 0xFF6462E5, 0xFF1D1D1F, 0xFF343436, 0xFF3F3F41},
        {ThemeScheme::brown, 0xFF867247, 0xFF1D1D1C, 0xFF343433, 0xFF3F3F3E},
        {ThemeScheme::yellow, 0xFFE5E362, 0xFF20201E, 0xFF363634, 0xFF41413F},
        {ThemeScheme::pink, 0xFFD662E5, 0xFF1F1E20, 0xFF363436, 0xFF413F41},
        {ThemeScheme::cyan, 0xFF62DCE5, 0xFF1E1F20, 0xFF343636, 0xFF3F4141},
        {ThemeScheme::pistach, 0xFFD2F661, 0xFF1F201E, 0xFF363634, 0xFF41413F},
    };
    // Ties the table to the enum: a scheme added to or removed from ThemeScheme makes the row
    // count differ and stops the test here, before any row is checked.
    ASSERT_EQ(enumInfoOf<ThemeScheme>().values().size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(enumName(row.scheme));
        EXPECT_EQ(themeSchemeArgb(row.scheme), row.accent);

        // In dark mode the three panel backgrounds differ slightly from scheme to scheme, so each
        // row carries its own level values, and the accent panel shows the scheme colour
        // unchanged.
        auto dark = ThemeBuilder::buildDarkTheme(themeSchemeColor(row.scheme));
        const auto& d = dark->registry();
        EXPECT_EQ(hex(d.level1().backgroundColor), hex(row.level1));
        EXPECT_EQ(hex(d.level2().backgroundColor), hex(row.level2));
        EXPECT_EQ(hex(d.level3().backgroundColor), hex(row.level3));
        EXPECT_EQ(hex(d.accent().backgroundColor), hex(row.accent));
        // Every dark level, whatever its background, uses the same text, heading and icon colour;
        // iconTheme.color is optional and must be set here.
        for (const auto* p : {&d.level1(), &d.level2(), &d.level3()}) {
            EXPECT_EQ(hex(p->normal.color), hex(0xFFE4E4E4));
            EXPECT_EQ(hex(p->heading1.color), hex(0xFFE4E4E4));
            EXPECT_EQ(hex(*p->iconTheme.color), hex(0xFFE4E4E4));
        }
        EXPECT_EQ(hex(d.accent().normal.color), hex(0xFF0D0D0D));
        EXPECT_EQ(hex(dark->applicationData().backgroundColor), hex(0xFF0D0D0D));
        EXPECT_EQ(hex(dark->applicationData().tabsAreaColor), hex(0xFF0D0D0D));
        EXPECT_EQ(hex(dark->applicationData().dividerColor), hex(0xFF0D0D0D));
        EXPECT_TRUE(dark->isDark());

        // Unlike dark mode, the light panel backgrounds are the same for every scheme; only the
        // accent panel changes with the row.
        auto light = ThemeBuilder::buildLightTheme(themeSchemeColor(row.scheme));
        const auto& l = light->registry();
        EXPECT_EQ(hex(l.level1().backgroundColor), hex(0xFFF5F5FA));
        EXPECT_EQ(hex(l.level2().backgroundColor), hex(0xFFEBEBF0));
        EXPECT_EQ(hex(l.level3().backgroundColor), hex(0xFFDCDCE1));
        EXPECT_EQ(hex(l.accent().backgroundColor), hex(row.accent));
        EXPECT_EQ(hex(l.level2().normal.color), hex(0xFF424242));
        EXPECT_EQ(hex(l.accent().normal.color), hex(0xFFFFFFFF));
        EXPECT_EQ(hex(light->applicationData().backgroundColor), hex(0xFFFFFFFF));
        EXPECT_FALSE(light->isDark());
    }
}

// The site theme takes no accent argument and has its own fixed levels, fonts and sizes; it
// carries no tooltip, unlike the root theme that build makes.
TEST(ThemeBuilder, SiteThemeAndAForeignAccent) {
    auto site = ThemeBuilder::buildSiteTheme();
    const auto& s = site->registry();
    EXPECT_EQ(hex(s.level1().backgroundColor), hex(0xFF232325));
    EXPECT_EQ(hex(s.level2().backgroundColor), hex(0xFF2E2E30));
    EXPECT_EQ(hex(s.level3().backgroundColor), hex(0xFF39393B));
    EXPECT_EQ(hex(s.accent().backgroundColor), hex(0xFF6E62E5));
    EXPECT_EQ(hex(s.level1().normal.color), hex(0xFFDEDEDE));
    EXPECT_EQ(hex(s.accent().normal.color), hex(0xFF1A1A1A));
    EXPECT_EQ(hex(site->applicationData().dividerColor), hex(0xFF1A1A1A));
    EXPECT_EQ(s.level1().heading1.family, QStringLiteral("Bebas Neue"));
    EXPECT_EQ(s.level1().heading1.size, 30);
    EXPECT_EQ(s.level1().normal.family, QStringLiteral("Comfortaa"));
    EXPECT_FALSE(site->tooltip.has_value());

    // An accent that is none of the ten builds normally and shows as it is.
    auto foreign = ThemeBuilder::buildLightTheme(colorFromArgb(0xFF123456));
    EXPECT_EQ(hex(foreign->registry().accent().backgroundColor), hex(0xFF123456));
    EXPECT_EQ(hex(foreign->registry().accent().normal.color), hex(0xFFFFFFFF));
    // The chart title is drawn in the accent colour, so a foreign accent reaches the chart styles
    // as well as the accent panel.
    EXPECT_EQ(hex(foreign->chartData().title.color), hex(0xFF123456));
}

// build reads the global dark flag rather than taking a mode argument, and stores its result as
// the root theme; unlike buildDarkTheme and buildLightTheme, it also adds tooltip settings.
TEST(ThemeBuilder, BuildFollowsTheFlagAndAddsTheTooltip) {
    FlagGuard guard;
    ThemeBuilder::setDarkTheme(false);
    ThemeBuilder::build(themeSchemeColor(ThemeScheme::green));
    auto first = ThemeBuilder::root();
    EXPECT_FALSE(first->isDark());
    ASSERT_TRUE(first->tooltip.has_value());
    EXPECT_EQ(first->tooltip->waitMs, 1000);
    EXPECT_FALSE(first->tooltip->preferBelow);
    EXPECT_EQ(first->tooltip->cornerRadius, 5);
    // The tooltip background is the scheme's accent and its text matches the accent panel's text
    // colour of the same mode: white in light, 0xFF0D0D0D in dark.
    EXPECT_EQ(hex(first->tooltip->backgroundColor), hex(0xFF62E578));
    EXPECT_EQ(hex(first->tooltip->textStyle.color), hex(0xFFFFFFFF));

    ThemeBuilder::setDarkTheme(true);
    ThemeBuilder::build(themeSchemeColor(ThemeScheme::green));
    auto second = ThemeBuilder::root();
    // Each build makes a new root object rather than changing the previous one, so holders of the
    // old pointer keep the old theme.
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(second->isDark());
    EXPECT_EQ(hex(second->tooltip->textStyle.color), hex(0xFF0D0D0D));
}

TEST(ThemeBuilder, DataRecordsAndStyles) {
    auto theme = ThemeBuilder::buildDarkTheme(themeSchemeColor(ThemeScheme::purple));
    const auto& app = theme->applicationData();
    EXPECT_EQ(app.radius, 3);
    EXPECT_EQ(app.gap, 5);
    EXPECT_EQ(app.margin, 4);
    EXPECT_EQ(app.padding, 2);
    EXPECT_EQ(hex(ApplicationThemeData::successColor()), hex(0xFF60E7AA));
    // The prebuilt objects are shared, not made per request.
    EXPECT_EQ(app.prebuiltBorderRadius().get(), app.prebuiltBorderRadius().get());
    // The shared radius uses the application radius of 3 on every corner.
    EXPECT_EQ(*app.prebuiltBorderRadius(), BorderRadius::all(3));

    const auto& chart = theme->chartData();
    struct StyleRow {
        const TextStyle* style;
        double size;
        std::optional<int> weight;
    };
    // All chart text styles take the accent colour and a line height of 1.0; only body leaves the
    // weight unset, so it inherits whatever weight the renderer applies.
    for (const auto& row : {StyleRow{&chart.title, 16, 700}, StyleRow{&chart.subtitle, 14, 700},
                            StyleRow{&chart.label, 12, 600}, StyleRow{&chart.caption, 10, 500},
                            StyleRow{&chart.tiny, 8, 400}, StyleRow{&chart.value, 14, 500},
                            StyleRow{&chart.body, 12, std::nullopt}}) {
        EXPECT_EQ(row.style->size, row.size);
        EXPECT_EQ(row.style->weight, row.weight);
        EXPECT_EQ(row.style->lineHeight, 1.0);
        EXPECT_EQ(hex(row.style->color), hex(0xFF6E62E5));
    }

    const auto& l2 = theme->registry().level2();
    EXPECT_EQ(l2.heading1.size, 14);
    EXPECT_EQ(l2.heading2.size, 13);
    EXPECT_EQ(l2.small.size, 10);
    EXPECT_EQ(l2.code.size, 12);
    // The message styles keep their own colours on every level.
    EXPECT_EQ(hex(l2.error.color), hex(0xFFF44336));
    EXPECT_EQ(hex(l2.warning.color), hex(0xFFFF9800));
    EXPECT_EQ(hex(l2.info.color), hex(0xFF2196F3));
    EXPECT_EQ(hex(l2.success.color), hex(0xFF60E7AA));
    EXPECT_EQ(hex(l2.highlight.color), hex(0xFF3282B8));
    EXPECT_EQ(l2.iconTheme.size, 16);
    EXPECT_EQ(l2.iconSmallTheme.size, 10);
    // Check boxes: level2 fill, accent mark, transparent overlay.
    EXPECT_EQ(hex(theme->checkbox.fillColor), hex(l2.backgroundColor));
    EXPECT_EQ(hex(theme->checkbox.checkColor), hex(0xFF6E62E5));
    // Shifting the ARGB value right by 24 keeps only the alpha byte, so zero here means the
    // overlay is fully transparent whatever its RGB.
    EXPECT_EQ(toArgb(theme->checkbox.overlayColor) >> 24, 0u);
}

TEST(ThemeBuilder, HoversAreLinkedOnlyInTheRegistry) {
    auto theme = ThemeBuilder::buildDarkTheme(themeSchemeColor(ThemeScheme::red));
    const auto& reg = theme->registry();
    // Hovers in the registry are linked to their panel: level1 hovers in the accent colour, and
    // its hover text uses the level2 background; the accent panel does the reverse, hovering in
    // the level2 background with accent-coloured text.
    EXPECT_EQ(hex(reg.level1().hover.color()), hex(0xFFE56262));
    EXPECT_EQ(hex(reg.level1().hover.normal().color), hex(reg.level2().backgroundColor));
    EXPECT_EQ(reg.level3().hover.level(), PanelThemeLevel::level3);
    EXPECT_EQ(&reg.level3().hover.parent(), &reg.level3());
    EXPECT_EQ(hex(reg.accent().hover.color()), hex(reg.level2().backgroundColor));
    EXPECT_EQ(hex(reg.accent().hover.normal().color), hex(0xFFE56262));

    // withFontColor returns a copy that is detached from the registry, so its hover has no parent,
    // and color() and parent() throw UnlinkedHoverError instead of answering.
    const PanelThemeData copy = reg.level1().withFontColor(colorFromArgb(0xFF00FF00));
    EXPECT_FALSE(copy.hover.isLinked());
    EXPECT_THROW(copy.hover.color(), UnlinkedHoverError);
    EXPECT_THROW(copy.hover.parent(), UnlinkedHoverError);
    // Interpolated panels are detached in the same way, so only panels read from a registry can
    // answer hover queries.
    EXPECT_FALSE(reg.level1().lerp(reg.level2(), 0.5).hover.isLinked());
    // withFontColor leaves the background and the message styles alone.
    EXPECT_EQ(hex(copy.backgroundColor), hex(reg.level1().backgroundColor));
    EXPECT_EQ(hex(copy.error.color), hex(0xFFF44336));
    EXPECT_EQ(hex(copy.small.color), hex(0xFF00FF00));
    EXPECT_EQ(hex(*copy.iconSmallTheme.color), hex(0xFF00FF00));
}

TEST(ThemeBuilder, TransitionFadesStylesButNotPanels) {
    auto dark = ThemeBuilder::buildDarkTheme(themeSchemeColor(ThemeScheme::purple));
    auto light = ThemeBuilder::buildLightTheme(themeSchemeColor(ThemeScheme::purple));
    const auto mid = dark->applicationData().lerp(light->applicationData(), 0.5);
    // Halfway between the dark background 0xFF0D0D0D and the light 0xFFFFFFFF, each channel is
    // (0x0D + 0xFF) / 2 = 0x86, giving 0xFF868686; the prebuilt radius is not blended and stays at
    // 3.
    EXPECT_EQ(hex(mid.backgroundColor), hex(0xFF868686));
    EXPECT_EQ(*mid.prebuiltBorderRadius(), BorderRadius::all(3));
    const auto registry = dark->registry().lerp(light->registry(), 0.5);
    // Interpolating registries gives a new registry object, but its panels are still the dark
    // theme's own, so panels switch at once while application and chart styles fade.
    EXPECT_EQ(&registry->level1(), &dark->registry().level1());
    EXPECT_NE(registry.get(), dark->panels.get());
}

TEST(ThemeBuilder, CandleAndChartPalettes) {
    // The candle colours are fixed constants for each mode and do not depend on any scheme.
    EXPECT_EQ(toArgb(CandleSticksThemeData::light().upColor), 0xF026A69Au);
    EXPECT_EQ(toArgb(CandleSticksThemeData::dark().upColor), 0xFF5DD69Cu);
    EXPECT_EQ(toArgb(CandleSticksThemeData::dark().neutralColor), 0xFF848E9Cu);
    EXPECT_EQ(toArgb(CandleSticksThemeData::light().downColor), 0xFFEF5350u);

    EXPECT_EQ(toArgb(ChartColorScheme::assets().getAt(7)), 0xFFFCEAE6u);
    EXPECT_EQ(toArgb(ChartColorScheme::seasonal().getAt(0)), 0xFFFF0080u);
    // Past the palette: random colours mixed with the fourth colour, new at every call.
    const uint32_t base = 0xFFDB4CB2;
    std::set<uint32_t> seen;
    for (int i = 0; i < 20; ++i) {
        // Each call past the palette gives a colour with full alpha whose channels sit halfway
        // between a random value and the base channel; for the base red channel 0xDB = 219 the
        // bounds are 219 / 2 = 109 and (255 + 219) / 2 = 237.
        const uint32_t c = toArgb(ChartColorScheme::assets().getAt(8));
        EXPECT_EQ(c >> 24, 0xFFu);
        for (int shift : {16, 8, 0}) {
            const uint32_t v = (c >> shift) & 0xFF, b = (base >> shift) & 0xFF;
            EXPECT_GE(v, b / 2);
            EXPECT_LE(v, (255 + b) / 2);
        }
        seen.insert(c);
    }
    // Twenty calls giving more than one distinct colour shows that the colour is drawn anew at
    // each call and not cached.
    EXPECT_GT(seen.size(), 1u);
}
