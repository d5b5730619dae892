/*
 * Maps the level-2 and accent panels of the application theme onto the date range picker's colours
 * and text styles.
 */
#include "presentation/widgets/daterange/CalendarTheme.h"

#include "presentation/theming/AppTheme.h"

namespace zt {

CalendarTheme CalendarTheme::fromTheme(const AppTheme& theme) {
    const PanelThemeData& level2 = theme.registry().level2();
    const PanelThemeData& accent = theme.registry().accent();
    CalendarTheme out;
    // The start and end tiles and the preset marker share the level-2 hover colour, while the
    // range band and separator share the accent background; radius, tileSize and gap keep their
    // defaults.
    out.selectedColor = level2.hover.color();
    out.rangeColor = accent.backgroundColor;
    out.rangeTextStyle = accent.normal;
    out.selectedTextStyle = accent.normal;
    out.disabledTextStyle = level2.normal;
    out.todayTextStyle = level2.normal;
    out.dayTextStyle = level2.normal;
    out.monthTitleStyle = level2.normal;
    out.dayNamesStyle = level2.normal;
    out.presetTextStyle = level2.normal;
    out.presetMarkerColor = level2.hover.color();
    out.backgroundColor = level2.backgroundColor;
    out.separatorColor = accent.backgroundColor;
    return out;
}

}  // namespace zt
