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
    static std::set<std::string> reported;
    const std::string className = widget ? widget->metaObject()->className() : "";
    if (reported.insert(className).second)
        LogService::error(NoPanelStyleError(), QStringLiteral("View built outside any panel: %1")
                                                   .arg(QString::fromStdString(className)));
    return panelOf(widget, fallback);
}

void paintPanelBox(QPainter& painter, const QRectF& rect, const PanelThemeData& panel,
                   const ApplicationThemeData& application) {
    const BorderRadius& r = *application.prebuiltBorderRadius();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(panel.qbackground());
    painter.drawRoundedRect(rect, r.topLeft, r.topLeft);
    painter.restore();
}

}  // namespace zt
