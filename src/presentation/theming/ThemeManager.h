#pragma once

#include "presentation/theming/AppTheme.h"
#include "presentation/theming/DockingThemeData.h"
#include "presentation/theming/TabbedViewThemeData.h"

#include <QWidget>

namespace zt {

// Theme of the split views: a plain divider in the application's divider colour.
struct MultiSplitViewThemeData {
    double dividerThickness = 4;
    Color dividerColor;
    Color highlightedDividerColor;
};

// Static helpers that follow only the dark-theme flag, and the themes of the docking toolkit,
// the split views and the tabbed views.
class ThemeManager {
public:
    ThemeManager() = delete;

    static Color fontColor();
    static TextStyle defaultTextStyle();
    static TextStyle defaultTitleTextStyle();
    static TextStyle defaultCodeEditorTextStyle();
    static CandleSticksThemeData candleSticksStyle();

    // The docking views' icons at size 15.
    static DockingThemeData getDockingThemeData();
    static MultiSplitViewThemeData getMultiSplitViewThemeData(const QWidget* context);
    // The tabbed views of the charting workspace: the dark base theme of the level2 text colour's
    // swatch, with the tabs, their statuses, the tabs area and the content area from the panels.
    static TabbedViewThemeData getTabbedViewThemeData(const QWidget* context);
};

}  // namespace zt
