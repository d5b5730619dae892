#pragma once

#include "presentation/theming/AppTheme.h"

namespace zt {

// Builds the application, light and site themes from the dark-theme flag and an accent colour.
// The flag and the last built theme are application-wide values of the user-interface thread.
class ThemeBuilder {
public:
    static bool isDarkTheme();
    static void setDarkTheme(bool dark);

    // Builds the theme for the current flag and the accent, with its tooltip style, and keeps
    // it as the root theme.
    static void build(const Color& colorScheme);
    // The last theme made by build; before any build, the dark purple theme.
    static AppThemePtr root();

    static std::shared_ptr<AppTheme> buildDarkTheme(const Color& seed);
    static std::shared_ptr<AppTheme> buildLightTheme(const Color& seed);
    static std::shared_ptr<AppTheme> buildSiteTheme();

    static ChartThemeData buildChartThemeData(const Color& color);
    static void linkHovers(AppTheme& theme);

private:
    static std::shared_ptr<AppTheme> finish(std::shared_ptr<PanelThemeData> l1, std::shared_ptr<PanelThemeData> l2,
                                            std::shared_ptr<PanelThemeData> l3, std::shared_ptr<PanelThemeData> accent,
                                            const ApplicationThemeData& application, const Color& seed,
                                            Brightness brightness, const Color& iconColor, const Color& dividerColor);
};

// Module-level styles made once at first use.
const PanelThemeData& defaultPanelStyle();
const PanelThemeData& siteDefaultPanelStyle();
const TextStyle& siteBaseTextStyle();
const TextStyle& siteBaseTextStyle2();

}  // namespace zt
