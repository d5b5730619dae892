#pragma once

#include "presentation/theming/AppTheme.h"
#include "presentation/theming/DividerStyle.h"

#include <QPainterPath>
#include <QWidget>
#include <stdexcept>

namespace zt {

// Raised when a view asks for its panel and no PanelTheme stands above it.
class NoPanelStyleError : public std::logic_error {
public:
    NoPanelStyleError() : std::logic_error("No PanelStyle present at the hierarchy level.") {}
};

// Static accessors of the ambient theme of a view.
class ApplicationTheme {
public:
    ApplicationTheme() = delete;

    // The theme of the nearest scope; the root theme outside any scope.
    static AppThemePtr themeOf(const QWidget* widget);
    static const ApplicationThemeData& of(const QWidget* widget);
    static const ChartThemeData& chartOf(const QWidget* widget);
    // The panel of that level in the ambient theme's registry; PanelThemes above do not matter.
    static const PanelThemeData& panelOf(const QWidget* widget, PanelThemeLevel level);
    // The panel of the nearest PanelTheme at or above the widget; NoPanelStyleError without one.
    static const PanelThemeData& panelOf(const QWidget* widget);
    // The same without raising: none when no PanelTheme stands above.
    static const PanelThemeData* nearestPanel(const QWidget* widget);
    // The divider style of the nearest PanelTheme; NoPanelStyleError without one.
    static DividerStyle dividerOf(const QWidget* widget) { return DividerStyle::of(panelOf(widget)); }
    // For painting: the nearest panel, or the given level when the view stands outside any
    // frame (the error is logged once per view class, when the view is shown).
    static const PanelThemeData& panelOrLevel(const QWidget* widget, PanelThemeLevel fallback);
};

// A rounded rectangle with its own radius at each corner.
QPainterPath roundedRectPath(const QRectF& rect, const BorderRadius& radius);

// The box decoration of a panel: its background with the application's corner radius.
void paintPanelBox(class QPainter& painter, const QRectF& rect, const PanelThemeData& panel,
                   const ApplicationThemeData& application);

}  // namespace zt
