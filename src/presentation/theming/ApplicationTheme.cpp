/*
 * Resolves the theme and panel a widget should draw with, and holds two painting helpers. The
 * theme comes from the nearest ThemeScope that has one, else from ThemeBuilder's root theme. A
 * panel comes either from that theme's registry by level or from the nearest PanelTheme ancestor.
 * panelOrLevel combines both: it falls back to a level and logs a visible unframed view once per
 * class.
 */
#include "presentation/theming/ApplicationTheme.h"

#include "core/log/LogService.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/theming/ThemeScope.h"

#include <QPainter>
#include <QPainterPath>
#include <set>
#include <string>

namespace zt {

AppThemePtr ApplicationTheme::themeOf(const QWidget* widget) {
    if (ThemeScope* scope = ThemeScope::of(widget); scope && scope->theme()) return scope->theme();
    return ThemeBuilder::root();
}

const ApplicationThemeData& ApplicationTheme::of(const QWidget* widget) {
    return themeOf(widget)->applicationData();
}

const ChartThemeData& ApplicationTheme::chartOf(const QWidget* widget) { return themeOf(widget)->chartData(); }

const PanelThemeData& ApplicationTheme::panelOf(const QWidget* widget, PanelThemeLevel level) {
    return themeOf(widget)->registry().panel(level);
}

const PanelThemeData* ApplicationTheme::nearestPanel(const QWidget* widget) {
    // The widget itself counts, so a PanelTheme asking for its own panel finds it.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* panel = qobject_cast<const PanelTheme*>(w)) return &panel->panel();
    return nullptr;
}

const PanelThemeData& ApplicationTheme::panelOf(const QWidget* widget) {
    if (const PanelThemeData* panel = nearestPanel(widget)) return *panel;
    throw NoPanelStyleError();
}

const PanelThemeData& ApplicationTheme::panelOrLevel(const QWidget* widget, PanelThemeLevel fallback) {
    if (const PanelThemeData* panel = nearestPanel(widget)) return *panel;
    // A view measured while it is being built, before it is placed, takes the level quietly;
    // one shown outside any frame is a fault worth a line.
    if (!widget || !widget->isVisible()) return panelOf(widget, fallback);
    // Keyed by class name and kept for the whole run, so each view class is logged at most once
    // however many of its instances are shown.
    static std::set<std::string> reported;
    const std::string className = widget ? widget->metaObject()->className() : "";
    if (reported.insert(className).second)
        LogService::error(NoPanelStyleError(), QStringLiteral("View built outside any panel: %1")
                                                   .arg(QString::fromStdString(className)));
    return panelOf(widget, fallback);
}

QPainterPath roundedRectPath(const QRectF& r, const BorderRadius& radius) {
    QPainterPath path;
    const double tl = radius.topLeft, tr = radius.topRight, br = radius.bottomRight, bl = radius.bottomLeft;
    // The path is traced clockwise from the top edge, and a corner with radius 0 gets no arc and
    // stays square. For a top-right radius of 8 on a rect spanning x 0 to 100, the top edge stops
    // at 92 and the arc sweeps from 90° to 0° inside the 16 by 16 square at x 84.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0) path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0) path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

void paintPanelBox(QPainter& painter, const QRectF& rect, const PanelThemeData& panel,
                   const ApplicationThemeData& application) {
    const BorderRadius& r = *application.prebuiltBorderRadius();
    // Saved and restored so the caller's pen, brush and hints are unchanged; with no pen, only the
    // background fill is drawn.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(panel.qbackground());
    painter.drawPath(roundedRectPath(rect, r));
    painter.restore();
}

}  // namespace zt
