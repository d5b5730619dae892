#pragma once

#include "presentation/theming/ApplicationThemeData.h"
#include "presentation/theming/PanelThemeData.h"

#include <memory>
#include <optional>

namespace zt {

enum class Brightness { light, dark };

struct CheckboxStyle {
    Color fillColor;
    Color checkColor;
    Color overlayColor;
    double cornerRadius = 3;
};

struct TooltipStyle {
    Color backgroundColor;
    double cornerRadius = 5;
    double padding = 5;
    TextStyle textStyle;
    int waitMs = 1000;
    bool preferBelow = false;
};

// One look of the application: the toolkit-level values plus its three extensions.
struct AppTheme {
    Brightness brightness = Brightness::dark;
    IconStyle iconStyle;
    Color dividerColor = colorFromArgb(0xFF000000);
    // The toolkit's default secondary colour for the brightness (dotted frames of "add" items).
    Color secondaryColor = colorFromArgb(0xFF64FFDA);
    bool scrollbarThumbAlwaysVisible = true;
    CheckboxStyle checkbox;
    std::optional<TooltipStyle> tooltip;

    std::shared_ptr<PanelThemeRegistry> panels;
    std::shared_ptr<ApplicationThemeData> application;
    std::shared_ptr<ChartThemeData> chart;

    bool isDark() const { return brightness == Brightness::dark; }
    const PanelThemeRegistry& registry() const;
    const ApplicationThemeData& applicationData() const;
    const ChartThemeData& chartData() const;
};

using AppThemePtr = std::shared_ptr<const AppTheme>;

}  // namespace zt
