#pragma once

#include "core/drawing/MaterialColorGenerator.h"
#include "presentation/theming/ApplicationThemeData.h"
#include "presentation/theming/TextStyle.h"

#include <QMarginsF>
#include <QString>
#include <optional>

namespace zt {

// A filled box with rounded corners.
struct BoxDecoration {
    Color color = colorFromArgb(0x00000000);
    BorderRadius radius;
};

// The look of one status of a tab; an unset value keeps the tab's own look.
struct TabStatusThemeData {
    std::optional<QMarginsF> padding;
    std::optional<QMarginsF> paddingWithoutButton;
    std::optional<BoxDecoration> decoration;
    std::optional<Color> fontColor;  // the tab text and the drag icon
    std::optional<Color> normalButtonColor;
    std::optional<BoxDecoration> normalButtonBackground;
    std::optional<BoxDecoration> hoverButtonBackground;
    std::optional<BoxDecoration> disabledButtonBackground;
};

// The tabs themselves.
struct TabThemeData {
    TextStyle textStyle;
    QString closeIconName = QStringLiteral("close");
    QMarginsF padding;
    std::optional<QMarginsF> paddingWithoutButton;
    QMarginsF buttonsPadding;
    double buttonsOffset = 0;
    BoxDecoration decoration;
    Color normalButtonColor;
    Color hoverButtonColor;
    Color disabledButtonColor;
    TabStatusThemeData selectedStatus;
    TabStatusThemeData highlightedStatus;
};

// The strip that holds the tabs and its buttons.
struct TabsAreaThemeData {
    Color color;
    double gapBetweenTabs = 0;
    double minimalFinalGap = 0;
    QMarginsF buttonPadding;
    BoxDecoration buttonsAreaDecoration;
    Color normalButtonColor;
    Color hoverButtonColor;
    Color disabledButtonColor;
};

// The area below the tabs that shows the selected tab's content.
struct ContentAreaThemeData {
    BoxDecoration decoration;
    QMarginsF padding;
};

// The menu of the hidden tabs.
struct TabbedViewMenuThemeData {
    TextStyle textStyle;
    Color color;
    Color borderColor;
    double borderWidth = 1;
    Color hoverColor;
    Color dividerColor;
    double dividerThickness = 1;
    QMarginsF menuItemPadding;
};

// Theme of a tabbed view, in parts. `normalStatus` is the status look of the tabs that are
// neither selected nor highlighted.
struct TabbedViewThemeData {
    TabsAreaThemeData tabsArea;
    TabThemeData tab;
    ContentAreaThemeData contentArea;
    TabbedViewMenuThemeData menu;
    TabStatusThemeData normalStatus;
};

// The dark base theme of the tabbed views, coloured from a swatch's shades 100 to 900.
class DarkTheme {
public:
    DarkTheme() = delete;
    static TabbedViewThemeData build(const MaterialColor& swatch, double fontSize = 13);
};

}  // namespace zt
