/*
 * Turns a panel's look into a divider style and paints that divider as a filled strip.
 */
#include "presentation/theming/DividerStyle.h"

#include "presentation/theming/PanelThemeData.h"

#include <QPainter>

namespace zt {

DividerStyle DividerStyle::of(const PanelThemeData& panel) {
    DividerStyle style;
    style.color = panel.normal.color;
    return style;
}

void paintDivider(QPainter& painter, const QRectF& rect, const DividerStyle& style) {
    // For a band 9 high at y 0 with thickness 1, the line spans y 4 to 5; a band narrower than
    // both indents paints nothing.
    const double top = rect.center().y() - style.thickness / 2;
    const QRectF line(rect.left() + style.indent, top, rect.width() - style.indent - style.endIndent, style.thickness);
    if (line.width() <= 0 || line.height() <= 0) return;
    painter.fillRect(line, toQColor(style.color));
}

}  // namespace zt
