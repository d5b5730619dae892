#pragma once

#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "models/user_context/ChartingContext.h"
#include "models/user_context/IndicatorsContext.h"
#include "models/user_context/SubWindowContext.h"
#include "services/indicators/BuiltInIndicators.h"

namespace zt::test {

// The built-in indicator scripts, as the catalogue serves them.
inline std::vector<IndicatorPtr> builtIns() {
    std::vector<IndicatorPtr> out;
    for (auto& i : makeBuiltInIndicators(readResourceAsset)) out.push_back(i);
    return out;
}

inline IndicatorPtr builtIn(const QString& name) {
    for (auto& i : builtIns())
        if (i->name == name) return i;
    return nullptr;
}

// Indicators on a chart: each one's key, and whether it draws in a pane of its own.
using IndicatorPlacements = std::vector<std::pair<QString, bool>>;

// Adds the indicators to the chart; those with a pane of their own get one of the given height
// below the chart's other panes.
inline void placeIndicators(ChartingContext& chart, const IndicatorPlacements& indicators, double paneHeight) {
    for (const auto& [key, ownPane] : indicators) {
        chart.indicatorsContext.contexts.push_back(std::make_shared<IndicatorContext>(key));
        if (ownPane)
            chart.subWindowsContext.push_back(std::make_shared<SubWindowContext>(
                chart.events(), paneHeight, static_cast<int>(chart.subWindowsContext.size()), key));
    }
}

// SMA and Bollinger Bands over the candles, RSI and MACD in panes of their own, found by name
// in the catalogue; those the catalogue lacks are left out.
inline IndicatorPlacements fourIndicators(const std::vector<IndicatorPtr>& catalogue) {
    const std::pair<const char*, bool> wanted[] = {{"SMA - Simple Moving Average", false},
                                                   {"Bollinger Bands", false},
                                                   {"RSI - Relative Strength Index", true},
                                                   {"MACD - Moving Average Convergence / Divergence", true}};
    IndicatorPlacements out;
    for (const auto& [name, ownPane] : wanted)
        for (const IndicatorPtr& indicator : catalogue)
            if (indicator->name == QLatin1String(name)) out.emplace_back(indicator->key, ownPane);
    return out;
}

}  // namespace zt::test
