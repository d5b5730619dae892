#pragma once

#include <QString>
#include <optional>

#include "core/enums/EnumInfo.h"

namespace zt {

// The journal's metrics. Stored by name: "AnalysisMetrics.win_rate" in a layout item, bare names
// in gadget settings.
ZT_ENUM(AnalysisMetrics, realized_pnl, equity, feeOrCommission, dividend, deposit, withdrawal, unrealized_pnl,
        realized_pnl_avg, win_rate, trades_count, biggest_profit, biggest_loss, risk_score, drawdown_absolute,
        drawdown_relative)

// The metric of a name. Names written by earlier versions in camel case ("realizedPnl",
// "winRate") read as the same metric: case and underscores are not compared.
inline std::optional<AnalysisMetrics> analysisMetricsFromName(const QString& name) {
    const auto folded = [](QString text) { return text.remove(QLatin1Char('_')).toLower(); };
    const QString wanted = folded(name);
    if (wanted.isEmpty()) return std::nullopt;
    const EnumInfo<AnalysisMetrics>& info = enumInfoOf<AnalysisMetrics>();
    for (AnalysisMetrics metric : info.values())
        if (folded(QString::fromStdString(info.name(metric))) == wanted) return metric;
    return std::nullopt;
}

// "AnalysisMetrics.win_rate"
inline QString analysisMetricsText(AnalysisMetrics metric) {
    return QString::fromStdString(enumInfoOf<AnalysisMetrics>().text(metric));
}

}  // namespace zt
