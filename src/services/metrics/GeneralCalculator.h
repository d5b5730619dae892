#pragma once

#include <vector>

#include "services/metrics/BaseMetricCalculator.h"

namespace zt {

class AppLocalizations;

// The average volume of the 30 newest bars, the newest bar's volume and its close.
class GeneralCalculator final : public BaseMetricCalculator {
public:
    GeneralCalculator(std::vector<CandleStick> candles, QString timeframe, const AppLocalizations& language);

    // "Average Volume (30D)", "Volume 24H" and "Price", in this order; nothing without bars.
    std::vector<GeneralMetric> calculate() const;

    static constexpr int averagedBars = 30;

private:
    const AppLocalizations& language_;
};

}  // namespace zt
