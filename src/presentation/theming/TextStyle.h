#pragma once

#include "presentation/theming/ThemeColor.h"

#include <QFont>
#include <QString>
#include <optional>

namespace zt {

// A text style of the theme: font family (empty: the ambient one), pixel size, weight (none:
// regular), colour and line height as a factor of the size.
struct TextStyle {
    QString family;
    double size = 11;
    std::optional<int> weight;
    Color color = colorFromArgb(0xFF000000);
    double lineHeight = 1.0;

    TextStyle withColor(const Color& c) const;
    TextStyle withSize(double s) const;
    TextStyle withWeight(int w) const;
    // The font to paint the style with; a weight on the 100..900 scale.
    QFont font() const;
    QColor qcolor() const { return toQColor(color); }
    // Height of one line of this style in pixels.
    double lineHeightPx() const { return size * lineHeight; }

    // Interpolation for a theme transition: colour per channel, sizes linearly.
    TextStyle lerp(const TextStyle& other, double t) const;

    bool operator==(const TextStyle& other) const;
};

// Size and colour of icons; an unset value follows the surrounding icon style.
struct IconStyle {
    std::optional<double> size;
    std::optional<Color> color;

    IconStyle lerp(const IconStyle& other, double t) const;
};

}  // namespace zt
