/*
 * Stores the bars and the timeframe text that derived calculators read through the accessors.
 */
#include "services/metrics/BaseMetricCalculator.h"

#include <utility>

namespace zt {

BaseMetricCalculator::BaseMetricCalculator(std::vector<CandleStick> candles, QString timeframe)
    : candles_(std::move(candles)), timeframe_(std::move(timeframe)) {}

}  // namespace zt
