#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QString>
#include <optional>

#include "presentation/theming/TextStyle.h"

namespace zt {

// A horizontal and a vertical spacing, the same at both ends.
struct SideBarInsets {
    double horizontal = 0;
    double vertical = 0;
};

// The look of one depth of items.
struct SideBarItemStyle {
    TextStyle textStyle;
    QColor iconColor;
    QColor hoverColor;
    QColor splashColor;
    QColor highlightColor;
    double height = 25;
    double iconSize = 26;
    std::optional<QColor> selectedIconColor;
    TextStyle selectedTextStyle;
    QColor selectedBackgroundColor;
};

struct SideBarTheme {
    QColor backgroundColor;
    QColor accentColor;
    QColor dividerColor;
    std::optional<QColor> headerColor;
    double cornerRadius = 3;
    int animationDurationMs = 300;
    QEasingCurve animationCurve{QEasingCurve::OutCubic};
    SideBarInsets itemMargin{8, 4};
    SideBarInsets itemPadding{3, 2};
    SideBarItemStyle itemStyle;       // top-level items
    SideBarItemStyle childItemStyle;  // children, and the rows of the hover panel
};

// The side bar's geometry.
struct SideBarConfig {
    double expandedWidth = 200;
    double collapsedWidth = 56;
    int breakpoint = 700;        // window width from which the bar may be expanded
    QString headerImage;         // asset path; empty: no header
};

}  // namespace zt
