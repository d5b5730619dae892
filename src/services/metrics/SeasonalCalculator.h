#pragma once

#include <vector>

#include "services/metrics/BaseMetricCalculator.h"

namespace zt {

class AppLocalizations;

// The mean percent change of a bar over the bar before it, by the newer bar's month, weekday,
// hour (hourly and 4-hour bars only) and quarter, read in local time; each mean signals buy at
// or above its grouping's threshold and sell at or below its opposite.
class SeasonalCalculator final : public BaseMetricCalculator {
public:
    SeasonalCalculator(std::vector<CandleStick> candles, QString timeframe, const AppLocalizations& language);

    // The monthly, day-of-week, hour-of-day and quarterly metrics, in this order.
    std::vector<SeasonalMetric> calculate() const;

    std::vector<SeasonalMetric> calculateMonthlySeasonality() const;
    std::vector<SeasonalMetric> calculateDayOfWeekSeasonality() const;
    std::vector<SeasonalMetric> calculateTimeOfDaySeasonality() const;
    std::vector<SeasonalMetric> calculateQuarterlySeasonality() const;

private:
    enum class Grouping { monthly, dayOfWeek, timeOfDay, quarterly };
    // One bar-over-bar change with the local calendar position of its newer bar.
    struct Change {
        double percent;
        int month;      // 1 to 12
        int dayOfWeek;  // 1 (Monday) to 7
        int hour;       // 0 to 23
    };

    std::vector<Change> changes() const;
    void append(std::vector<SeasonalMetric>& out, Grouping grouping, const std::vector<Change>& changes) const;
    bool hasHourOfDay() const;

    const AppLocalizations& language_;
};

}  // namespace zt
