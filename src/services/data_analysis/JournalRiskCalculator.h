#pragma once

#include <vector>

#include "services/data_analysis/AnalysisSpot.h"

namespace zt {

// The risk score of a run of trades, 0 to 10, from their PnL in list order: up to 3 points for
// volatility, 3 for a poor reward/risk ratio and 4 for drawdown.
struct JournalRiskCalculator {
    std::vector<double> pnls;

    static JournalRiskCalculator of(const std::vector<AnalysisSpot>& spots);

    double calculateRiskScore() const;
    // Population standard deviation.
    double calculateVolatility() const;
    double calculateAverageProfitLoss() const;
    // Average over volatility, 0 when the volatility is 0.
    double calculateRiskRewardRatio() const;
    // In percent; unbounded for a loss before any peak.
    double calculateMaxDrawdown() const;
};

}  // namespace zt
