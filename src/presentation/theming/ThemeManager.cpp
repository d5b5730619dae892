/*
 * Builds style values for several views: fixed text styles whose colour follows only
 * ThemeBuilder's dark-theme flag, and themes for docking, split and tabbed views read from the
 * application theme of the scope around a widget. The tabbed-view theme starts from a full dark
 * base theme and overrides the tabs, their three status looks, the tabs area and the content area.
 */
#include "presentation/theming/ThemeManager.h"

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeBuilder.h"

namespace zt {

Color ThemeManager::fontColor() {
    // Follows the global flag, not the theme of any scope, so a scope with another theme still
    // gets these colours.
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

DockingThemeData ThemeManager::getDockingThemeData() {
    DockingThemeData data;
    data.iconSize = 15;
    return data;
}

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
    const QMarginsF two(2, 2, 2, 2);

    // The swatch comes from level2's normal text colour; every field not set below keeps
    // DarkTheme's value.
    TabbedViewThemeData data = DarkTheme::build(MaterialColorGenerator::from(l2.normal.color));

    TabThemeData& tab = data.tab;
    tab.textStyle = l2.normal;
    tab.closeIconName = QStringLiteral("close");
    tab.padding = two;
    tab.buttonPadding = two;

    // Button backgrounds are the same for every status: level2 for normal and disabled, level3 on
    // hover, all with radius 3.
    auto status = [&](Color decoration, BorderRadius radius, Color fontColor) {
        TabStatusThemeData s;
        s.padding = two;
        s.decoration = BoxDecoration{decoration, radius, {}};
        s.fontColor = fontColor;
        s.normalButtonColor = fontColor;
        s.normalButtonBackground = BoxDecoration{l2.backgroundColor, BorderRadius::all(3), {}};
        s.hoverButtonBackground = BoxDecoration{l3.backgroundColor, BorderRadius::all(3), {}};
        s.disabledButtonBackground = BoxDecoration{l2.backgroundColor, BorderRadius::all(3), {}};
        return s;
    };
    // Normal tabs differ from highlighted ones only by the 0.9 opacity of their background;
    // selected tabs also take the accent background as their text and button colour.
    data.normalStatus = status(withOpacity(l2.backgroundColor, 0.9), BorderRadius::all(3), font);
    tab.highlightedStatus = status(l2.backgroundColor, BorderRadius::all(3), font);
    tab.selectedStatus = status(l2.backgroundColor, BorderRadius{3, 3, 0, 0}, ac.backgroundColor);

    data.tabsArea.color = app.tabsAreaColor;
    data.tabsArea.tabsGap = 2;
    data.tabsArea.minimalFinalGap = 0;
    // Zero padding around the tabs area buttons, unlike the 2 used for tab buttons.
    data.tabsArea.buttonPadding = QMarginsF();

    // The selected tab joins the content at its top left.
    data.contentArea.decoration = BoxDecoration{l1.backgroundColor, BorderRadius{0, 3, 3, 3}, {}};
    data.contentArea.padding = QMarginsF();
    return data;
}

}  // namespace zt
