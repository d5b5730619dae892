/*
 * Builds the chart's colours and fonts from a theme, and compares two palettes field by field so a
 * caller can tell whether a theme change alters what the chart paints.
 */
#include "presentation/widgets/tradingwidget/utils/ChartPalette.h"

#include "presentation/theming/ThemeManager.h"

namespace zt {

ChartPalette ChartPalette::from(const AppTheme& theme) {
    // The candle colours come from ThemeManager rather than from the passed theme.
    const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
    const PanelThemeData& accentPanel = theme.registry().accent();
    ChartPalette palette;
    palette.neutral = toQColor(candles.neutralColor);
    palette.up = toQColor(candles.upColor);
    palette.down = toQColor(candles.downColor);
    palette.accent = accentPanel.qbackground();
    palette.level1Background = theme.registry().level1().qbackground();
    const TextStyle text = ThemeManager::defaultTextStyle();
    palette.defaultText = TextPaintStyle{text.font(), text.qcolor()};
    QFont price = accentPanel.normal.font();
    // Only the family is replaced, so the price label keeps the accent panel's normal size and
    // weight.
    price.setFamilies({QStringLiteral("Comfortaa")});
    palette.priceLabel = TextPaintStyle{price, palette.accent};
    palette.timeLabel = TextPaintStyle{accentPanel.normal.font(), palette.accent};
    return palette;
}

namespace {

// Two text styles count as equal when both font and colour match.
bool sameStyle(const TextPaintStyle& a, const TextPaintStyle& b) { return a.font == b.font && a.color == b.color; }

}  // namespace

bool ChartPalette::operator==(const ChartPalette& other) const {
    return neutral == other.neutral && up == other.up && down == other.down && accent == other.accent &&
           level1Background == other.level1Background && sameStyle(defaultText, other.defaultText) &&
           sameStyle(priceLabel, other.priceLabel) && sameStyle(timeLabel, other.timeLabel);
}

}  // namespace zt
