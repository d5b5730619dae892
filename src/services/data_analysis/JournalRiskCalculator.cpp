/*
 * Turns a run of trade PnL into a 0 to 10 risk score. It combines the population volatility, the
 * average PnL over that volatility, and the largest drawdown of the running total, each clamped
 * before weighting.
 */
#include "services/data_analysis/JournalRiskCalculator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zt {

JournalRiskCalculator JournalRiskCalculator::of(const std::vector<AnalysisSpot>& spots) {
    JournalRiskCalculator calculator;
    calculator.pnls.reserve(spots.size());
    for (const AnalysisSpot& spot : spots) calculator.pnls.push_back(spot.PnL);
    return calculator;
}

double JournalRiskCalculator::calculateAverageProfitLoss() const {
    if (pnls.empty()) return 0;
    double total = 0;
    for (double pnl : pnls) total += pnl;
    return total / static_cast<double>(pnls.size());
}

double JournalRiskCalculator::calculateVolatility() const {
    if (pnls.empty()) return 0;
    const double average = calculateAverageProfitLoss();
    double squares = 0;
    for (double pnl : pnls) squares += (pnl - average) * (pnl - average);
    return std::sqrt(squares / static_cast<double>(pnls.size()));
}

double JournalRiskCalculator::calculateRiskRewardRatio() const {
    const double volatility = calculateVolatility();
    return volatility == 0 ? 0 : calculateAverageProfitLoss() / volatility;
}

// Drawdown is measured from the highest running total, which starts at 0. For PnL 100 then -50,
// the peak is 100 and the total 50, so the ratio is 0.5 and the result 50.
double JournalRiskCalculator::calculateMaxDrawdown() const {
    double cumulated = 0;
    double peak = 0;
    double worst = 0;
    for (double pnl : pnls) {
        cumulated += pnl;
        peak = std::max(peak, cumulated);
        double ratio = 0;
        // With no positive peak yet, any loss counts as an unbounded drawdown.
        if (peak != 0)
            ratio = (peak - cumulated) / peak;
        else if (cumulated < 0)
            ratio = std::numeric_limits<double>::infinity();
        worst = std::max(worst, ratio);
    }
    return worst * 100;
}

double JournalRiskCalculator::calculateRiskScore() const {
    const double volatility = calculateVolatility();
    const double ratio = volatility == 0 ? 0 : calculateAverageProfitLoss() / volatility;
    const double drawdown = calculateMaxDrawdown();
    // Volatility earns its 3 points at 500, the ratio's 3 points fade as it rises to 2, and
    // drawdown earns its 4 points at 100 percent.
    return std::clamp(volatility / 500, 0.0, 1.0) * 10 * 0.3 + (1 - std::clamp(ratio / 2, 0.0, 1.0)) * 10 * 0.3 +
           std::clamp(drawdown, 0.0, 100.0) / 10 * 0.4;
}

}  // namespace zt
