#include "services/metrics/SeasonalCalculator.h"

#include <QDateTime>
#include <cmath>
#include <utility>

#include "l10n/ThreeLanguageText.h"

namespace zt {

namespace {

struct SeasonalGroupingInfo {
    ThreeLanguageText text;
    int first;      // number of the first position
    int positions;  // number of positions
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

}  // namespace

SeasonalCalculator::SeasonalCalculator(std::vector<CandleStick> candles, QString timeframe,
                                       const AppLocalizations& language)
    : BaseMetricCalculator(std::move(candles), std::move(timeframe)), language_(language) {}

std::vector<SeasonalMetric> SeasonalCalculator::calculate() const {
    std::vector<SeasonalMetric> out;
    if (candles().empty()) return out;
    const std::vector<Change> all = changes();
    append(out, Grouping::monthly, all);
    append(out, Grouping::dayOfWeek, all);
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
    return timeframe() == QLatin1String("InstrumentTimeframe.h1") || timeframe() == QLatin1String("InstrumentTimeframe.h4");
}

std::vector<SeasonalCalculator::Change> SeasonalCalculator::changes() const {
    const auto& bars = candles();
    std::vector<Change> out;
    if (bars.size() < 2) return out;
    out.reserve(bars.size() - 1);
    for (size_t i = 0; i + 1 < bars.size(); ++i) {
        const double previous = bars[i + 1].close;
        const QDateTime local = bars[i].date();
        const QDate day = local.date();
        out.push_back({(bars[i].close - previous) / previous * 100, day.month(), day.dayOfWeek(), local.time().hour()});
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
            case Grouping::quarterly: number = (c.month - 1) / 3 + 1; break;
        }
        const size_t slot = size_t(number - info.first);
        sums[slot] += c.percent;
        ++counts[slot];
    }
    const QString id = QString::fromUtf8(info.text.en) + QLatin1Char(' ');
    const QString name = info.text.in(language_) + QLatin1Char(' ');
    for (size_t slot = 0; slot < sums.size(); ++slot) {
        if (counts[slot] == 0) continue;
        const double mean = sums[slot] / counts[slot];
        const SignalType type = mean >= info.threshold    ? SignalType::buy
                                : mean <= -info.threshold ? SignalType::sell
                                                          : SignalType::neutral;
        const QString number = QString::number(int(slot) + info.first);
        out.emplace_back(id + number, name + number, mean, createSignal(type, std::abs(mean)));
    }
}

}  // namespace zt
