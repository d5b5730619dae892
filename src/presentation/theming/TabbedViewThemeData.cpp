#include "presentation/theming/TabbedViewThemeData.h"

namespace zt {

namespace {
QMarginsF all(double v) { return {v, v, v, v}; }

TabsAreaThemeData tabsArea(const MaterialColor& s) {
    TabsAreaThemeData t;
    t.color = s[900];
    t.gapBetweenTabs = 0;
    t.minimalFinalGap = 4;
    t.buttonPadding = all(2);
    t.buttonsAreaDecoration = {s[800], {}};
    t.normalButtonColor = s[400];
    t.hoverButtonColor = s[100];
    t.disabledButtonColor = s[700];
    return t;
}

TabThemeData tab(const MaterialColor& s, double fontSize) {
    TabThemeData t;
    t.textStyle = TextStyle{QString(), fontSize, std::nullopt, s[400], 1.0};
    t.padding = QMarginsF(10, 4, 10, 4);
    t.buttonsPadding = all(0);
    t.buttonsOffset = 8;
    t.decoration = {s[800], BorderRadius{8, 8, 0, 0}};
    t.normalButtonColor = s[400];
    t.hoverButtonColor = s[100];
    t.disabledButtonColor = s[700];
    t.highlightedStatus.decoration = BoxDecoration{s[700], BorderRadius{8, 8, 0, 0}};
    t.highlightedStatus.normalButtonColor = s[100];
    t.selectedStatus.decoration = BoxDecoration{s[600], BorderRadius{8, 8, 0, 0}};
    t.selectedStatus.fontColor = s[100];
    t.selectedStatus.normalButtonColor = s[100];
    return t;
}

TabbedViewMenuThemeData menu(const MaterialColor& s, double fontSize) {
    TabbedViewMenuThemeData m;
    m.textStyle = TextStyle{QString(), fontSize, std::nullopt, s[100], 1.0};
    m.color = s[800];
    m.borderColor = s[700];
    m.hoverColor = s[500];
    m.dividerColor = s[700];
    m.menuItemPadding = all(8);
    return m;
}
}  // namespace

TabbedViewThemeData DarkTheme::build(const MaterialColor& swatch, double fontSize) {
    TabbedViewThemeData data;
    data.tabsArea = tabsArea(swatch);
    data.tab = tab(swatch, fontSize);
    data.contentArea = {{swatch[600], {}}, all(8)};
    data.menu = menu(swatch, fontSize);
    return data;
}

}  // namespace zt
