#pragma once

#include "core/drawing/MaterialColorGenerator.h"
#include "presentation/theming/ApplicationThemeData.h"
#include "presentation/theming/TextStyle.h"
#include "presentation/widgets/tabbed_view/TabStatus.h"

#include <QMarginsF>
#include <QString>
#include <cstddef>
#include <optional>

namespace zt {

enum class BorderStyle { none, solid };

// One side of a box's border; drawn only when solid and wider than 0.
struct BorderSide {
    Color color = colorFromArgb(0xFF000000);
    double width = 1;
    BorderStyle style = BorderStyle::solid;

    static BorderSide none() { return {colorFromArgb(0xFF000000), 0, BorderStyle::none}; }
    bool isDrawn() const { return style == BorderStyle::solid && width > 0; }
    bool operator==(const BorderSide&) const = default;
};

struct Border {
    BorderSide top = BorderSide::none();
    BorderSide right = BorderSide::none();
    BorderSide bottom = BorderSide::none();
    BorderSide left = BorderSide::none();

    static Border all(const BorderSide& side) { return {side, side, side, side}; }
    // Room the border takes on each side.
    QMarginsF widths() const;
    bool operator==(const Border&) const = default;
};

// A filled box with rounded corners and a border.
struct BoxDecoration {
    Color color = colorFromArgb(0x00000000);
    BorderRadius radius;
    Border border;
    bool operator==(const BoxDecoration&) const = default;
};

// The look of one status of a tab; an unset value keeps the tab's own look.
struct TabStatusThemeData {
    std::optional<QMarginsF> padding;
    std::optional<QMarginsF> margin;
    std::optional<BoxDecoration> decoration;
    std::optional<Color> fontColor;  // the tab text and the drag icon
    std::optional<Color> normalButtonColor;
    std::optional<BoxDecoration> normalButtonBackground;
    std::optional<BoxDecoration> hoverButtonBackground;
    std::optional<BoxDecoration> disabledButtonBackground;

    bool operator==(const TabStatusThemeData&) const = default;
    std::size_t hash() const;
};

// The tabs themselves.
struct TabThemeData {
    QMarginsF padding;
    std::optional<QMarginsF> margin;
    BoxDecoration decoration;
    TextStyle textStyle;
    double buttonIconSize = 14;
    Color normalButtonColor;
    Color hoverButtonColor;
    Color disabledButtonColor;
    BoxDecoration hoverButtonBackground;
    double textToButtonsGap = 4;
    QMarginsF buttonPadding{2, 2, 2, 2};
    TabStatusThemeData selectedStatus;
    TabStatusThemeData highlightedStatus;
    QString closeIconName = QStringLiteral("close");

    bool operator==(const TabThemeData&) const = default;
    std::size_t hash() const;
};

// How the heights of the tabs and the corner are evened out.
enum class EqualHeights { none, tabs, all };

// The row of tabs and its corner.
struct TabsAreaThemeData {
    std::optional<Color> color;
    double tabsGap = 0;  // may be negative: tabs overlap
    double minimalFinalGap = 0;
    BorderSide gapBottomBorder = BorderSide::none();
    EqualHeights equalHeights = EqualHeights::none;
    double buttonIconSize = 14;
    Color normalButtonColor;
    Color hoverButtonColor;
    Color disabledButtonColor;
    BoxDecoration hoverButtonBackground;
    QMarginsF buttonPadding{2, 2, 2, 2};

    bool operator==(const TabsAreaThemeData&) const = default;
    std::size_t hash() const;
};

// The area below the tabs that shows the selected tab's content.
struct ContentAreaThemeData {
    BoxDecoration decoration;
    QMarginsF padding;

    bool operator==(const ContentAreaThemeData&) const = default;
    std::size_t hash() const;
};

// The menu of the hidden tabs (no view shows it).
struct TabbedViewMenuThemeData {
    TextStyle textStyle;
    Color color;
    Color borderColor;
    double borderWidth = 1;
    Color hoverColor;
    Color dividerColor;
    double dividerThickness = 1;
    QMarginsF menuItemPadding;

    bool operator==(const TabbedViewMenuThemeData&) const = default;
    std::size_t hash() const;
};

// Theme of a tabbed view, in parts, compared by value. `normalStatus` is the status look of the
// tabs that are neither selected nor highlighted; the workspace theme fills it.
struct TabbedViewThemeData {
    TabsAreaThemeData tabsArea;
    TabThemeData tab;
    ContentAreaThemeData contentArea;
    TabbedViewMenuThemeData menu;
    TabStatusThemeData normalStatus;

    // The status look of a tab: the selected, highlighted or normal status theme.
    const TabStatusThemeData& getTabThemeFor(TabStatus status) const;

    bool operator==(const TabbedViewThemeData&) const = default;
    std::size_t hash() const;
};

// Light greys with black one-pixel lines; the theme of views with no theme above them.
class ClassicTheme {
public:
    ClassicTheme() = delete;
    static TabbedViewThemeData build();
};

// The dark base theme of the tabbed views, coloured from a swatch's shades 100 and 600 to 900.
class DarkTheme {
public:
    DarkTheme() = delete;
    static TabbedViewThemeData build(const MaterialColor& swatch, double fontSize = 13);
};

}  // namespace zt
