#pragma once

#include <QString>
#include <vector>

#include "models/candles/CandleStick.h"
#include "services/metrics/MetricModel.h"

namespace zt {

// The base of the candle calculators: the bars to work on, newest first (index 0 is the latest
// bar), and the timeframe's text form ("InstrumentTimeframe.d1").
class BaseMetricCalculator {
public:
    BaseMetricCalculator(std::vector<CandleStick> candles, QString timeframe);
    virtual ~BaseMetricCalculator() = default;

    const std::vector<CandleStick>& candles() const { return candles_; }
    const QString& timeframe() const { return timeframe_; }

    // Every signal a calculator attaches to a metric is made here: the strength clamped to [0, 1].
    static MetricSignal createSignal(SignalType type, double strength) { return MetricSignal(type, strength); }

private:
    std::vector<CandleStick> candles_;
    QString timeframe_;
};

}  // namespace zt
