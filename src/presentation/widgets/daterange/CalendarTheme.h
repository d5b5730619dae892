#pragma once

#include "presentation/theming/TextStyle.h"

#include <optional>

namespace zt {

struct AppTheme;

// Colours and sizes of the date range picker, given by its caller.
struct CalendarTheme {
    Color selectedColor;            // fill of the start and end tiles
    Color rangeColor;               // band behind the days of a complete range
    TextStyle rangeTextStyle;
    TextStyle selectedTextStyle;
    TextStyle disabledTextStyle;
    TextStyle todayTextStyle;
    TextStyle dayTextStyle;         // base style of the day numbers
    double radius = 5;              // tiles, preset rows and the presets column
    double tileSize = 26;
    TextStyle monthTitleStyle;
    TextStyle dayNamesStyle;
    TextStyle presetTextStyle;
    std::optional<Color> presetMarkerColor;  // none: the accent colour of the theme
    Color backgroundColor;
    Color separatorColor;           // the line between the two months
    double gap = 8;

    // The look of the journal's filter bar in the theme: level-2 texts and background, accent
    // band, fills and separator.
    static CalendarTheme fromTheme(const AppTheme& theme);
};

}  // namespace zt
