/*
 * Builds the application themes: each is four panel levels (l1, l2, l3 and an accent) cut from one
 * shared panel style, plus chart text styles, icon, divider, checkbox and secondary colours, all
 * assembled in finish. build picks the dark or light variant by a file-wide flag, adds a tooltip
 * from the accent panel and stores the result as the root theme that root hands out, building one
 * on first use if none exists. The site theme is assembled the same way from fixed colours and its
 * own fonts, and buildSiteTheme doesn't store it as the root.
 */
#include "presentation/theming/ThemeBuilder.h"

#include "presentation/theming/ThemeScheme.h"

namespace zt {

namespace {

// Read by build; a later setDarkTheme has no effect on themes until the next build.
bool darkThemeFlag = true;
// Replaced, not modified, by each build; holders of an earlier pointer keep the earlier theme.
AppThemePtr rootTheme;

constexpr uint32_t materialRed = 0xFFF44336;
constexpr uint32_t materialOrange = 0xFFFF9800;
constexpr uint32_t materialBlue = 0xFF2196F3;
constexpr uint32_t successArgb = 0xFF60E7AA;
constexpr uint32_t highlightArgb = 0xFF3282B8;
constexpr uint32_t black54 = 0x8A000000;

// The text styles are taken as given; the five message styles all derive from messageBase at size
// 11 and differ only in colour.
PanelThemeData panelStyleFrom(const TextStyle& messageBase, const TextStyle& heading1, const TextStyle& heading2,
                              const TextStyle& normal, const TextStyle& small, const TextStyle& code) {
    PanelThemeData p;
    p.heading1 = heading1;
    p.heading2 = heading2;
    p.normal = normal;
    p.small = small;
    p.code = code;
    const TextStyle message = messageBase.withSize(11);
    p.error = message.withColor(colorFromArgb(materialRed));
    p.warning = message.withColor(colorFromArgb(materialOrange));
    p.info = message.withColor(colorFromArgb(materialBlue));
    p.success = message.withColor(colorFromArgb(successArgb));
    p.highlight = message.withColor(colorFromArgb(highlightArgb));
    p.iconTheme = IconStyle{16.0, colorFromArgb(black54)};
    p.iconSmallTheme = IconStyle{10.0, colorFromArgb(black54)};
    p.backgroundColor = colorFromArgb(0x00000000);
    return p;
}

// Each level gets its own new object: the base with only its background replaced, then
// withFontColor applied with the level's font colour.
std::shared_ptr<PanelThemeData> panel(const PanelThemeData& base, const Color& background, const Color& font) {
    PanelThemeData::Changes changes;
    changes.backgroundColor = background;
    return std::make_shared<PanelThemeData>(base.copyWith(changes).withFontColor(font));
}

}  // namespace

const PanelThemeData& defaultPanelStyle() {
    // Built once, on the first call, by the lambda; later calls return the same object.
    static const PanelThemeData value = [] {
        const TextStyle base{QString(), 11, std::nullopt, colorFromArgb(0xFF000000), 1.0};
        return panelStyleFrom(base, base.withSize(14), base.withSize(13), base.withSize(11), base.withSize(10),
                              base.withSize(12));
    }();
    return value;
}

const TextStyle& siteBaseTextStyle() {
    static const TextStyle value{QStringLiteral("Bebas Neue"), 14, std::nullopt, colorFromArgb(0xFF000000), 1.0};
    return value;
}

const TextStyle& siteBaseTextStyle2() {
    static const TextStyle value{QStringLiteral("Comfortaa"), 12, std::nullopt, colorFromArgb(0xFF000000), 1.0};
    return value;
}

const PanelThemeData& siteDefaultPanelStyle() {
    static const PanelThemeData value = [] {
        const TextStyle& bebas = siteBaseTextStyle();
        const TextStyle& comfortaa = siteBaseTextStyle2();
        return panelStyleFrom(comfortaa, bebas.withSize(30), comfortaa.withSize(22), comfortaa.withSize(10),
                              comfortaa.withSize(8), comfortaa.withSize(12));
    }();
    return value;
}

bool ThemeBuilder::isDarkTheme() { return darkThemeFlag; }

void ThemeBuilder::setDarkTheme(bool dark) { darkThemeFlag = dark; }

// The tooltip takes the accent panel's background and normal text style, so it follows the accent
// colour passed here.
void ThemeBuilder::build(const Color& colorScheme) {
    std::shared_ptr<AppTheme> theme = darkThemeFlag ? buildDarkTheme(colorScheme) : buildLightTheme(colorScheme);
    const PanelThemeData& accent = theme->registry().accent();
    TooltipStyle tooltip;
    tooltip.backgroundColor = accent.backgroundColor;
    tooltip.cornerRadius = 5;
    tooltip.padding = 5;
    tooltip.textStyle = accent.normal;
    tooltip.waitMs = 1000;
    tooltip.preferBelow = false;
    theme->tooltip = tooltip;
    rootTheme = theme;
}

AppThemePtr ThemeBuilder::root() {
    // With no theme yet, builds one from the purple scheme under the current dark-theme flag.
    if (!rootTheme) build(themeSchemeColor(ThemeScheme::purple));
    return rootTheme;
}

std::shared_ptr<AppTheme> ThemeBuilder::buildDarkTheme(const Color& seed) {
    const Color base = colorFromArgb(0xFF1B1B1B);
    // l1 is the base blended slightly toward the seed; l2 and l3 are l1 at rising withBrightness
    // amounts, and the seed itself is the accent panel's background.
    const Color l1 = blendWithDesaturated(base, seed, 0.025);
    const Color l2 = withBrightness(l1, 0.1);
    const Color l3 = withBrightness(l1, 0.15);
    const Color accentFont = withLightness(base, 0.05);
    const Color font = withInvert(base);
    const auto& style = defaultPanelStyle();
    return finish(panel(style, l1, font), panel(style, l2, font), panel(style, l3, font),
                  panel(style, seed, accentFont),
                  defaultApplicationTheme().copyWith(accentFont, accentFont, accentFont), seed, Brightness::dark,
                  font, colorFromArgb(0xFF000000));
}

std::shared_ptr<AppTheme> ThemeBuilder::buildLightTheme(const Color& seed) {
    const Color font = colorFromArgb(0xFF424242);
    const Color white = colorFromArgb(0xFFFFFFFF);
    const auto& style = defaultPanelStyle();
    return finish(panel(style, colorFromArgb(0xFFF5F5FA), font), panel(style, colorFromArgb(0xFFEBEBF0), font),
                  panel(style, colorFromArgb(0xFFDCDCE1), font), panel(style, seed, white),
                  defaultApplicationTheme().copyWith(white, white, white), seed, Brightness::light,
                  colorFromArgb(0xFFCFD8DC), white);
}

std::shared_ptr<AppTheme> ThemeBuilder::buildSiteTheme() {
    // The seed is the same value as ThemeScheme::purple; this theme is always dark and ignores the
    // flag.
    const Color seed = colorFromArgb(0xFF6E62E5);
    const Color grey900 = colorFromArgb(0xFF212121);
    const Color l1 = blendWithDesaturated(grey900, seed, 0.025);
    const Color l2 = withBrightness(l1, 0.05);
    const Color l3 = withBrightness(l1, 0.1);
    const Color accentFont = withLightness(grey900, 0.1);
    const Color font = withInvert(grey900);
    const auto& style = siteDefaultPanelStyle();
    return finish(panel(style, l1, font), panel(style, l2, font), panel(style, l3, font),
                  panel(style, seed, accentFont),
                  defaultApplicationTheme().copyWith(accentFont, accentFont, accentFont), seed, Brightness::dark,
                  font, colorFromArgb(0xFF000000));
}

ChartThemeData ThemeBuilder::buildChartThemeData(const Color& color) {
    // Every chart style has the given colour; only size and weight vary.
    auto style = [&](double size, std::optional<int> weight) {
        return TextStyle{QString(), size, weight, color, 1.0};
    };
    return {style(16, 700), style(14, 700), style(12, 600), style(10, 500),
            style(8, 400),  style(14, 500), style(12, std::nullopt)};
}

void ThemeBuilder::linkHovers(AppTheme& theme) {
    PanelThemeRegistry& registry = *theme.panels;
    // Indexes panels_ by the level's numeric value, so the registry's slots must follow
    // PanelThemeLevel's order.
    for (PanelThemeLevel level : enumInfoOf<PanelThemeLevel>().values()) {
        PanelThemeData& p = *registry.panels_[static_cast<size_t>(level)];
        p.hover.link(&p, level, &registry);
    }
}

std::shared_ptr<AppTheme> ThemeBuilder::finish(std::shared_ptr<PanelThemeData> l1, std::shared_ptr<PanelThemeData> l2,
                                               std::shared_ptr<PanelThemeData> l3,
                                               std::shared_ptr<PanelThemeData> accent,
                                               const ApplicationThemeData& application, const Color& seed,
                                               Brightness brightness, const Color& iconColor,
                                               const Color& dividerColor) {
    auto theme = std::make_shared<AppTheme>();
    theme->brightness = brightness;
    // The levels go to the registry in the order l1, l2, l3, accent.
    theme->panels = std::make_shared<PanelThemeRegistry>(l1, l2, l3, accent);
    theme->iconStyle = IconStyle{16.0, iconColor};
    theme->application = std::make_shared<ApplicationThemeData>(application);
    theme->chart = std::make_shared<ChartThemeData>(buildChartThemeData(seed));
    theme->dividerColor = dividerColor;
    // The secondary colour depends only on the brightness, not on the seed.
    theme->secondaryColor = colorFromArgb(brightness == Brightness::dark ? 0xFF64FFDA : 0xFF2196F3);
    theme->scrollbarThumbAlwaysVisible = true;
    // The checkbox uses l2's and the accent's backgrounds and the application radius.
    theme->checkbox = CheckboxStyle{l2->backgroundColor, accent->backgroundColor, colorFromArgb(0x00000000),
                                    application.radius};
    // Runs last, after panels is set, because linkHovers reads the registry through theme.panels.
    linkHovers(*theme);
    return theme;
}

}  // namespace zt
