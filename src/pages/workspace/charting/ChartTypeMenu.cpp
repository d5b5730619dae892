/*
 * Lists the chart types the menu offers, in order, with empty entries as dividers. It also maps
 * each type to a font glyph and, for six of them, to an SVG resource path. Types with no case in
 * the switches fall back to the help icon or to an empty path.
 */
#include "pages/workspace/charting/ChartTypeMenu.h"

#include "pages/workspace/charting/ChartingSectionTexts.h"

namespace zt {

// The list is built once on the first call and shared by reference after that. An entry written as
// {} has no type and an empty label, which the header treats as a divider. The four dividers split
// the fourteen entries into five groups.
const std::vector<ChartTypeEntry>& chartTypeEntries() {
    namespace T = ChartingTexts;
    static const std::vector<ChartTypeEntry> entries{
        {ChartingType::japanese_candlestick, T::japaneseCandlesticks},
        {ChartingType::hollow_candlestick, T::hollowCandlesticks},
        {},
        {ChartingType::line, T::line},
        {ChartingType::line_markers, T::lineWithMarkers},
        {ChartingType::step_line, T::stepLine},
        {},
        {ChartingType::area, T::area},
        {},
        {ChartingType::ohlc, T::ohlc},
        {ChartingType::oc, T::oc},
        {ChartingType::hl, T::hl},
        {},
        {ChartingType::heikin_ashi, T::heikinAshi},
    };
    return entries;
}

// Any type without a case here, kagi for one, gets the help icon. A type added to ChartingType
// shows help until it is given its own case.
IconData chartTypeIcon(ChartingType type) {
    // Material icons glyphs.
    switch (type) {
    case ChartingType::japanese_candlestick: return {0xE24B};  // insert_chart
    case ChartingType::hollow_candlestick: return {0xE26A};    // insert_chart_outlined
    case ChartingType::line: return {0xE6E1};                  // show_chart
    case ChartingType::line_markers: return {0xE922};          // timeline
    case ChartingType::step_line: return {0xE6DF};             // multiline_chart
    case ChartingType::area: return {0xE770};                  // area_chart
    case ChartingType::ohlc: return {0xE26B};                  // bar_chart
    case ChartingType::oc: return {0xE01D};                    // equalizer
    case ChartingType::hl: return {0xEA16};                    // height: a low-to-high span
    case ChartingType::heikin_ashi: return {0xE1DB};           // data_usage
    default: return Icons::help;
    }
}

// A null chart pointer gives the help icon without calling into the chart.
IconData chartTypeIcon(const ChartingContextPtr& chart) {
    return chart ? chartTypeIcon(chart->chartingType()) : Icons::help;
}

// Only six types have an asset path. The two candlestick types, line and line with markers get an
// empty string. Callers can test isEmpty() to choose between drawing the SVG and drawing the
// glyph.
QString chartTypeSvgAsset(ChartingType type) {
    switch (type) {
    case ChartingType::step_line: return QStringLiteral(":/assets/icons/icon_chart_type_step_line.svg");
    case ChartingType::area: return QStringLiteral(":/assets/icons/icon_chart_type_area.svg");
    case ChartingType::ohlc: return QStringLiteral(":/assets/icons/icon_chart_type_ohlc.svg");
    case ChartingType::oc: return QStringLiteral(":/assets/icons/icon_chart_type_oc.svg");
    case ChartingType::hl: return QStringLiteral(":/assets/icons/icon_chart_type_hl.svg");
    case ChartingType::heikin_ashi: return QStringLiteral(":/assets/icons/icon_chart_type_heikin_ashi.svg");
    default: return {};
    }
}

}  // namespace zt
