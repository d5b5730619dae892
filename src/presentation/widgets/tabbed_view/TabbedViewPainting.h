#pragma once

#include "presentation/theming/TabbedViewThemeData.h"

#include <QMarginsF>
#include <QRectF>

class QPainter;

namespace zt {

// Paints a box: its fill, rounded as given, and each drawn side of its border inside its edge.
void paintBoxDecoration(QPainter& painter, const QRectF& rect, const BoxDecoration& decoration);

// The room a frame takes around its content: margin, border and padding.
QMarginsF frameMargins(const QMarginsF& margin, const BoxDecoration& decoration, const QMarginsF& padding);

}  // namespace zt
