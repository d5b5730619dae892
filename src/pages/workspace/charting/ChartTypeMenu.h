#pragma once

#include <optional>
#include <vector>

#include "l10n/ThreeLanguageText.h"
#include "models/user_context/ChartingContext.h"
#include "presentation/widgets/Icons.h"

namespace zt {

// One entry of the chart-type menu; a divider has no type.
struct ChartTypeEntry {
    std::optional<ChartingType> type;
    ThreeLanguageText label{"", "", ""};
};

// The menu in its order: candlesticks, lines, area, bars, Heikin Ashi, with dividers between
// the groups; kagi is not offered.
const std::vector<ChartTypeEntry>& chartTypeEntries();
// The icon of a chart type; the help icon for a type the menu does not offer.
IconData chartTypeIcon(ChartingType type);
// The icon of a chart's type; the help icon without a chart.
IconData chartTypeIcon(const ChartingContextPtr& chart);
// The picture of a chart type drawn from our own SVG asset (step line, area, OHLC, OC, HL,
// Heikin Ashi); empty for the others, which have a glyph.
QString chartTypeSvgAsset(ChartingType type);

}  // namespace zt
