#pragma once

#include "presentation/theming/ThemeColor.h"

#include <QRectF>

class QPainter;

namespace zt {

class PanelThemeData;

// The look of a divider under a panel level: a line `thickness` thick in the middle of a band
// `space` high, inset by `indent` at its start and `endIndent` at its end.
struct DividerStyle {
    Color color = colorFromArgb(0xFF000000);
    double space = 9;
    double thickness = 1;
    double indent = 4;
    double endIndent = 4;

    // The divider of a panel: the colour of its normal text.
    static DividerStyle of(const PanelThemeData& panel);
};

// Paints a horizontal divider across the band `rect` (its height is the band's space).
void paintDivider(QPainter& painter, const QRectF& rect, const DividerStyle& style);

}  // namespace zt
