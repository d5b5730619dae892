/*
 * Holds application, chart and candle look values, built from presets or by interpolation. Each
 * ApplicationThemeData derives shared, immutable size objects from its plain fields at
 * construction. Plain copies share those objects, while copyWith and lerp build fresh ones.
 * ChartColorScheme returns a stored colour for indexes 0 to 7 and a randomised one otherwise.
 */
#include "presentation/theming/ApplicationThemeData.h"

#include <QRandomGenerator>

namespace zt {

ApplicationThemeData::ApplicationThemeData(Color backgroundColor, Color tabsAreaColor, Color dividerColor,
                                           double radius, double gap, double margin, double padding)
    : backgroundColor(backgroundColor),
      tabsAreaColor(tabsAreaColor),
      dividerColor(dividerColor),
      radius(radius),
      gap(gap),
      margin(margin),
      padding(padding) {
    // The prebuilt objects reflect the field values at this point; assigning radius, gap or margin
    // later leaves them unchanged.
    prebuild();
}

void ApplicationThemeData::prebuild() {
    // Padding has no prebuilt counterpart; gap becomes a square size of gap by gap.
    prebuiltGap_ = std::make_shared<const QSizeF>(gap, gap);
    prebuiltMargin_ = std::make_shared<const QMarginsF>(margin, margin, margin, margin);
    prebuiltRadius_ = std::make_shared<const double>(radius);
    prebuiltBorderRadius_ = std::make_shared<const BorderRadius>(BorderRadius::all(radius));
}

ApplicationThemeData ApplicationThemeData::copyWith(Color bg, Color tabs, Color divider) const {
    return ApplicationThemeData(bg, tabs, divider, radius, gap, margin, padding);
}

// Each numeric field moves linearly and t is not clamped: radius 3 to 5 at t 0.5 gives 4, and at t
// 2 gives 7.
ApplicationThemeData ApplicationThemeData::lerp(const ApplicationThemeData& o, double t) const {
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return ApplicationThemeData(lerpColor(backgroundColor, o.backgroundColor, t),
                                lerpColor(tabsAreaColor, o.tabsAreaColor, t),
                                lerpColor(dividerColor, o.dividerColor, t), mix(radius, o.radius), mix(gap, o.gap),
                                mix(margin, o.margin), mix(padding, o.padding));
}

const ApplicationThemeData& defaultApplicationTheme() {
    static const ApplicationThemeData value(colorFromArgb(0), colorFromArgb(0), colorFromArgb(0));
    return value;
}

ChartThemeData ChartThemeData::lerp(const ChartThemeData& o, double t) const {
    return {title.lerp(o.title, t), subtitle.lerp(o.subtitle, t), label.lerp(o.label, t),
            caption.lerp(o.caption, t), tiny.lerp(o.tiny, t),         value.lerp(o.value, t),
            body.lerp(o.body, t)};
}

CandleSticksThemeData CandleSticksThemeData::light() {
    return {colorFromArgb(0xFF848E9C), colorFromArgb(0xF026A69A), colorFromArgb(0xFFEF5350)};
}

CandleSticksThemeData CandleSticksThemeData::dark() {
    return {colorFromArgb(0xFF848E9C), colorFromArgb(0xFF5DD69C), colorFromArgb(0xFFEF5350)};
}

// Indexes 0 to 7 read the palette directly; negative or larger indexes take a fresh random colour
// on every call, so the same index can differ between calls.
Color ChartColorScheme::getAt(int index) const {
    if (index >= 0 && index < 8) return colorFromArgb(colors_[static_cast<size_t>(index)]);
    const uint32_t base = colors_[3];
    auto channel = [&](int shift) {
        const uint32_t draw = QRandomGenerator::global()->bounded(256u);
        // The base channel as a 0..1 value times 255 is its 8-bit value.
        const uint32_t value = (base >> shift) & 0xFF;
        // Averages a random draw with the base channel, pulling the result halfway toward it: a
        // channel of 100 with a draw of 200 gives 150.
        return ((draw + value) / 2) & 0xFF;
    };
    const uint32_t r = channel(16), g = channel(8), b = channel(0);
    // The alpha byte is always set to full, whatever the base colour's alpha.
    return colorFromArgb(0xFF000000u | (r << 16) | (g << 8) | b);
}

const ChartColorScheme& ChartColorScheme::assets() {
    static const ChartColorScheme value({0xFF29066B, 0xFF7D3AC6, 0xFFAF4BCE, 0xFFDB4CB2, 0xFFEE548C, 0xFFEA7369,
                                         0xFFF0A58F, 0xFFFCEAE6});
    return value;
}

const ChartColorScheme& ChartColorScheme::seasonal() {
    static const ChartColorScheme value({0xFFFF0080, 0xFF0080FF, 0xFFFFFF00, 0xFF00FF00, 0xFFFF00FF, 0xFF00FFFF,
                                         0xFFFF8000, 0xFF8000FF});
    return value;
}

}  // namespace zt
