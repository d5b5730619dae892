#pragma once

#include <QColor>
#include <QFont>

#include "core/drawing/PainterHelper.h"
#include "presentation/theming/AppTheme.h"

namespace zt {

// The colours and fonts the chart paints with, taken from a theme once per paint: the candle
// colours of the theme's brightness, the accent colour, the panel backgrounds, the default
// text style, the price label and time label styles.
struct ChartPalette {
    QColor neutral;
    QColor up;
    QColor down;
    QColor accent;             // the user's colour scheme colour
    QColor level1Background;
    TextPaintStyle defaultText;  // the default text style (11 px)
    TextPaintStyle priceLabel;   // Comfortaa at the accent panel's normal size, in the accent colour
    TextPaintStyle timeLabel;    // the accent panel's normal style in the accent colour

    static ChartPalette from(const AppTheme& theme);
    bool operator==(const ChartPalette& other) const;
};

}  // namespace zt
