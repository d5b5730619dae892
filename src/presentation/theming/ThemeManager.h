#pragma once

#include "presentation/theming/AppTheme.h"

#include <QWidget>

namespace zt {

// Theme of the docking toolkit around the workspace.
struct DockingThemeData {
    double iconSize = 15;
};

// Theme of the split views: a plain divider in the application's divider colour.
struct MultiSplitViewThemeData {
    double dividerThickness = 4;
    Color dividerColor;
    Color highlightedDividerColor;
};

// Look of one status of a tab of the tabbed views.
struct TabStatusTheme {
    Color decorationColor;
    BorderRadius decorationRadius;
    Color fontColor;
    Color buttonColor;
    Color buttonBackground;
    Color buttonHoverBackground;
    Color buttonDisabledBackground;
    BorderRadius buttonRadius;
    double padding = 2;
    double paddingWithoutButton = 2;
};

// Theme of the tabbed views of the charting workspace, from the panel levels.
struct TabbedViewThemeData {
    TextStyle tabTextStyle;
    QString closeIconName = QStringLiteral("close");
    double tabPadding = 2;
    double tabPaddingWithoutButton = 2;
    double tabButtonsPadding = 2;
    TabStatusTheme normal;
    TabStatusTheme highlighted;
    TabStatusTheme selected;
    Color tabsAreaColor;
    double gapBetweenTabs = 2;
    double minimalFinalGap = 0;
    double tabsAreaButtonsPadding = 0;
    Color contentAreaColor;
    BorderRadius contentAreaRadius;
    double contentAreaPadding = 0;
    // The swatch the dark tabbed-view theme starts from (shades keyed 50 to 900).
    Color swatchSeed;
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

    static DockingThemeData getDockingThemeData();
    static MultiSplitViewThemeData getMultiSplitViewThemeData(const QWidget* context);
    static TabbedViewThemeData getTabbedViewThemeData(const QWidget* context);
};

}  // namespace zt
