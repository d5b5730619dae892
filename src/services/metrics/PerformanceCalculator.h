#pragma once

#include <vector>

#include "services/metrics/BaseMetricCalculator.h"

namespace zt {

class AppLocalizations;

// The percent change of the newest close over 7, 30, 90, 180 and 365 bars and since the start of
// the current year (local time). A fixed period longer than the history gives no figure.
class PerformanceCalculator final : public BaseMetricCalculator {
public:
    // nowMs: the current time, whose local year the year-to-date figure starts from.
    PerformanceCalculator(std::vector<CandleStick> candles, QString timeframe, const AppLocalizations& language,
                          qint64 nowMs);

    // The figures that the history allows, in the order of PerformanceMetrics (year to date
    // before one year); nothing without bars.
    std::vector<PerformanceMetric> calculate() const;

    // The figures found by metric id.
    static PerformanceMetrics assemble(const std::vector<PerformanceMetric>& metrics);

private:
    double change(double reference) const;
    double yearToDateReference() const;

    const AppLocalizations& language_;
    qint64 nowMs_;
};

}  // namespace zt
