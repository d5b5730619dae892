/*
 * Copy-and-change helpers, font building, interpolation and comparison for text and icon styles;
 * each with* call returns a copy with one field changed.
 */
#include "presentation/theming/TextStyle.h"

namespace zt {

TextStyle TextStyle::withColor(const Color& c) const {
    TextStyle copy = *this;
    copy.color = c;
    return copy;
}

TextStyle TextStyle::withSize(double s) const {
    TextStyle copy = *this;
    copy.size = s;
    return copy;
}

TextStyle TextStyle::withWeight(int w) const {
    TextStyle copy = *this;
    copy.weight = w;
    return copy;
}

QFont TextStyle::font() const {
    QFont f;
    if (!family.isEmpty()) f.setFamilies({family});
    // The size is rounded to whole pixels and held at 1 or more, so 0.4 gives 1 and 10.6 gives 11.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    if (weight) f.setWeight(static_cast<QFont::Weight>(*weight));
    return f;
}

TextStyle TextStyle::lerp(const TextStyle& other, double t) const {
    // Fields that can't be blended, such as the family, come from this style below t = 0.5 and
    // from the other one from there on.
    TextStyle out = t < 0.5 ? *this : other;
    out.size = size + (other.size - size) * t;
    out.lineHeight = lineHeight + (other.lineHeight - lineHeight) * t;
    out.color = lerpColor(color, other.color, t);
    // Weights blend only when both are set, e.g. 400 to 700 at t = 0.5 gives 550; otherwise the
    // picked side's weight stays.
    if (weight && other.weight) out.weight = static_cast<int>(std::lround(*weight + (*other.weight - *weight) * t));
    return out;
}

bool TextStyle::operator==(const TextStyle& other) const {
    return family == other.family && size == other.size && weight == other.weight &&
           sameColor(color, other.color) && lineHeight == other.lineHeight;
}

IconStyle IconStyle::lerp(const IconStyle& other, double t) const {
    IconStyle out = t < 0.5 ? *this : other;
    if (size && other.size) out.size = *size + (*other.size - *size) * t;
    if (color && other.color) out.color = lerpColor(*color, *other.color, t);
    return out;
}

}  // namespace zt
