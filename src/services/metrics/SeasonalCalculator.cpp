/*
 * Groups the bar-over-bar percent changes of a series, newest bar first, by the local month,
 * weekday, hour and quarter of each newer bar, and turns each group's mean into a metric with a
 * signal. changes builds the list of changes once, and append folds it into one grouping using the
 * kSeasonalGroupings row at the grouping's enum index, so the table's order must match Grouping.
 * calculate runs every grouping over one shared change list, while each single-grouping method
 * builds its own.
 */
#include "services/metrics/SeasonalCalculator.h"

#include <cmath>
#include <ctime>
#include <utility>

#include "l10n/ThreeLanguageText.h"

namespace zt {

namespace {

struct SeasonalGroupingInfo {
    ThreeLanguageText text;
    int first;      // number of the first position
    int positions;  // number of positions
    // The mean percent at or beyond which a position signals buy (positive) or sell (negative).
    double threshold;
};

// By SeasonalCalculator::Grouping.
const SeasonalGroupingInfo kSeasonalGroupings[] = {
    {{"Monthly Seasonality", "Saisonnalité mensuelle", "Estacionalidad Mensual"}, 1, 12, 1.0},
    {{"Day of Week Seasonality", "Saisonnalité par jour de la semaine", "Estacionalidad por Día de la Semana"}, 1, 7,
     0.5},
    {{"Hour of Day Seasonality", "Saisonnalité par heure", "Estacionalidad por Hora del Día"}, 0, 24, 0.3},
    {{"Quarterly Seasonality", "Saisonnalité trimestrielle", "Estacionalidad Trimestral"}, 1, 4, 2.0},
};

// The local calendar fields of an open time. The C library's conversion: a QDateTime in local
// time costs some 100 times more, which 1825 bars per refresh would feel.
struct SeasonalLocalFields {
    int month;      // 1 to 12
    int dayOfWeek;  // 1 (Monday) to 7
    int hour;
};

SeasonalLocalFields seasonalLocalFieldsOf(qint64 ms) {
    // Rounds toward negative infinity for times before the epoch, so -1 ms maps to second -1
    // rather than 0.
    const std::time_t seconds = std::time_t(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    // tm_mon counts from 0 and tm_wday counts Sunday as 0, so months become 1 to 12 and Sunday
    // becomes 7.
    return {local.tm_mon + 1, local.tm_wday == 0 ? 7 : local.tm_wday, local.tm_hour};
}

}  // namespace

SeasonalCalculator::SeasonalCalculator(std::vector<CandleStick> candles, QString timeframe,
                                       const AppLocalizations& language)
    : BaseMetricCalculator(std::move(candles), std::move(timeframe)), language_(language) {}

std::vector<SeasonalMetric> SeasonalCalculator::calculate() const {
    std::vector<SeasonalMetric> out;
    // Without bars no grouping runs. A single bar gives an empty change list and so no metrics.
    if (candles().empty()) return out;
    const std::vector<Change> all = changes();
    append(out, Grouping::monthly, all);
    append(out, Grouping::dayOfWeek, all);
    // The hour grouping is added only for the timeframes that hasHourOfDay accepts.
    if (hasHourOfDay()) append(out, Grouping::timeOfDay, all);
    append(out, Grouping::quarterly, all);
    return out;
}

std::vector<SeasonalMetric> SeasonalCalculator::calculateMonthlySeasonality() const {
    std::vector<SeasonalMetric> out;
    append(out, Grouping::monthly, changes());
    return out;
}

std::vector<SeasonalMetric> SeasonalCalculator::calculateDayOfWeekSeasonality() const {
    std::vector<SeasonalMetric> out;
    append(out, Grouping::dayOfWeek, changes());
    return out;
}

std::vector<SeasonalMetric> SeasonalCalculator::calculateTimeOfDaySeasonality() const {
    std::vector<SeasonalMetric> out;
    if (hasHourOfDay()) append(out, Grouping::timeOfDay, changes());
    return out;
}

std::vector<SeasonalMetric> SeasonalCalculator::calculateQuarterlySeasonality() const {
    std::vector<SeasonalMetric> out;
    append(out, Grouping::quarterly, changes());
    return out;
}

bool SeasonalCalculator::hasHourOfDay() const {
    // Compares against the text form of the timeframe handed to the constructor, so any other
    // spelling turns the hour grouping off.
    return timeframe() == QLatin1String("InstrumentTimeframe.h1") || timeframe() == QLatin1String("InstrumentTimeframe.h4");
}

std::vector<SeasonalCalculator::Change> SeasonalCalculator::changes() const {
    const auto& bars = candles();
    std::vector<Change> out;
    if (bars.size() < 2) return out;
    out.reserve(bars.size() - 1);
#ifdef _WIN32
    _tzset();  // the conversions below read the zone as it is now
#else
    tzset();
#endif
    for (size_t i = 0; i + 1 < bars.size(); ++i) {
        const double previous = bars[i + 1].close;
        const SeasonalLocalFields local = seasonalLocalFieldsOf(bars[i].time);
        // Example: a close of 102 after 100 gives 2 percent, filed under the calendar fields of
        // the newer bar.
        out.push_back({(bars[i].close - previous) / previous * 100, local.month, local.dayOfWeek, local.hour});
    }
    return out;
}

void SeasonalCalculator::append(std::vector<SeasonalMetric>& out, Grouping grouping,
                                const std::vector<Change>& changes) const {
    const SeasonalGroupingInfo& info = kSeasonalGroupings[static_cast<int>(grouping)];
    std::vector<double> sums(size_t(info.positions), 0.0);
    std::vector<int> counts(size_t(info.positions), 0);
    for (const Change& c : changes) {
        int number = 0;
        switch (grouping) {
            case Grouping::monthly: number = c.month; break;
            case Grouping::dayOfWeek: number = c.dayOfWeek; break;
            case Grouping::timeOfDay: number = c.hour; break;
            // Months 1 to 3 give quarter 1; October gives (10 - 1) / 3 + 1 = 4.
            case Grouping::quarterly: number = (c.month - 1) / 3 + 1; break;
        }
        // Numbers are shifted by the grouping's first value: months 1 to 12 go to slots 0 to 11,
        // and hours 0 to 23 stay in slots 0 to 23.
        const size_t slot = size_t(number - info.first);
        sums[slot] += c.percent;
        ++counts[slot];
    }
    // The id is the English text plus the position number, for example "Monthly Seasonality 3" for
    // March; the name uses the active language.
    const QString id = QString::fromUtf8(info.text.en) + QLatin1Char(' ');
    const QString name = info.text.in(language_) + QLatin1Char(' ');
    for (size_t slot = 0; slot < sums.size(); ++slot) {
        // Positions without changes produce no metric, so a grouping can yield fewer entries than
        // it has positions.
        if (counts[slot] == 0) continue;
        const double mean = sums[slot] / counts[slot];
        // Example for monthly, threshold 1.0: a mean of 1.4 is buy, -1.0 is sell and 0.6 is
        // neutral; the strength is always the absolute mean.
        const SignalType type = mean >= info.threshold    ? SignalType::buy
                                : mean <= -info.threshold ? SignalType::sell
                                                          : SignalType::neutral;
        const QString number = QString::number(int(slot) + info.first);
        out.emplace_back(id + number, name + number, mean, createSignal(type, std::abs(mean)));
    }
}

}  // namespace zt
