#include "presentation/theming/ThemeManager.h"

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeBuilder.h"

namespace zt {

Color ThemeManager::fontColor() {
    return colorFromArgb(ThemeBuilder::isDarkTheme() ? 0xFFCFD8DC : 0xFF616161);
}

TextStyle ThemeManager::defaultTextStyle() { return TextStyle{QString(), 11, std::nullopt, fontColor(), 1.0}; }

TextStyle ThemeManager::defaultTitleTextStyle() { return TextStyle{QString(), 14, 600, fontColor(), 1.0}; }

TextStyle ThemeManager::defaultCodeEditorTextStyle() {
    return TextStyle{QStringLiteral("Fira Code"), 12, 600, fontColor(), 1.0};
}

CandleSticksThemeData ThemeManager::candleSticksStyle() {
    return ThemeBuilder::isDarkTheme() ? CandleSticksThemeData::dark() : CandleSticksThemeData::light();
}

DockingThemeData ThemeManager::getDockingThemeData() { return DockingThemeData{}; }

MultiSplitViewThemeData ThemeManager::getMultiSplitViewThemeData(const QWidget* context) {
    MultiSplitViewThemeData data;
    data.dividerThickness = 4;
    data.dividerColor = ApplicationTheme::of(context).dividerColor;
    data.highlightedDividerColor = ApplicationTheme::panelOf(context, PanelThemeLevel::accent).backgroundColor;
    return data;
}

TabbedViewThemeData ThemeManager::getTabbedViewThemeData(const QWidget* context) {
    const ApplicationThemeData& app = ApplicationTheme::of(context);
    const PanelThemeData& l1 = ApplicationTheme::panelOf(context, PanelThemeLevel::level1);
    const PanelThemeData& l2 = ApplicationTheme::panelOf(context, PanelThemeLevel::level2);
    const PanelThemeData& l3 = ApplicationTheme::panelOf(context, PanelThemeLevel::level3);
    const PanelThemeData& ac = ApplicationTheme::panelOf(context, PanelThemeLevel::accent);
    const Color font = fontColor();

    TabbedViewThemeData data;
    data.swatchSeed = l2.normal.color;
    data.tabTextStyle = l2.normal;

    auto status = [&](Color decoration, BorderRadius radius, Color fontColor) {
        TabStatusTheme s;
        s.decorationColor = decoration;
        s.decorationRadius = radius;
        s.fontColor = fontColor;
        s.buttonColor = fontColor;
        s.buttonBackground = l2.backgroundColor;
        s.buttonHoverBackground = l3.backgroundColor;
        s.buttonDisabledBackground = l2.backgroundColor;
        s.buttonRadius = BorderRadius::all(3);
        return s;
    };
    data.normal = status(withOpacity(l2.backgroundColor, l2.backgroundColor.a * 0.9), BorderRadius::all(3), font);
    data.highlighted = status(l2.backgroundColor, BorderRadius::all(3), font);
    data.selected = status(l2.backgroundColor, BorderRadius{3, 3, 0, 0}, ac.backgroundColor);

    data.tabsAreaColor = app.tabsAreaColor;
    data.contentAreaColor = l1.backgroundColor;
    data.contentAreaRadius = BorderRadius{0, 3, 3, 3};
    return data;
}

}  // namespace zt
