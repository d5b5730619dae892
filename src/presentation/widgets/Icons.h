#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace zt {

// An icon of the Material icon font, by code point.
struct IconData {
    char32_t codePoint = 0;
    bool isNull() const { return codePoint == 0; }
    bool operator==(const IconData&) const = default;
};

namespace Icons {
inline constexpr IconData infoOutline{0xE88F};
inline constexpr IconData keyboardArrowDown{0xE313};
inline constexpr IconData keyboardArrowLeft{0xE314};
inline constexpr IconData keyboardArrowRight{0xE315};
inline constexpr IconData arrowDownward{0xE5DB};
inline constexpr IconData arrowUpward{0xE5D8};
inline constexpr IconData dragIndicator{0xE945};
inline constexpr IconData cancel{0xE5C9};
inline constexpr IconData close{0xE5CD};
inline constexpr IconData person{0xE7FD};
inline constexpr IconData add{0xE145};
inline constexpr IconData darkMode{0xE51C};
inline constexpr IconData lightMode{0xE518};
inline constexpr IconData logout{0xE9BA};
inline constexpr IconData help{0xE887};
}  // namespace Icons

// Paints the icon centred in the rectangle at the given size, in the colour.
void paintIcon(QPainter& painter, IconData icon, const QRectF& rect, double size, const QColor& color);

}  // namespace zt
