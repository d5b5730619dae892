/*
 * Turns daily bars, newest first, into percent changes of the newest close against older closes,
 * one per row of kPerformancePeriods. It then maps that list back into a PerformanceMetrics
 * struct. Each row ties a period's texts, bar offset and struct field together, so calculate and
 * assemble walk it in the same order. They match entries by the English text, which serves as the
 * metric id.
 */
#include "services/metrics/PerformanceCalculator.h"

#include <QDateTime>
#include <utility>

#include "l10n/ThreeLanguageText.h"

namespace zt {

namespace {

struct PerformancePeriod {
    ThreeLanguageText text;
    int bars;  // 0: since the start of the year
    // Pointer to the member that assemble fills for this period.
    std::optional<double> PerformanceMetrics::*field;
};

const PerformancePeriod kPerformancePeriods[] = {
    {{"1 Week Performance", "Performance sur 1 semaine", "Rendimiento 1 Semana"}, 7, &PerformanceMetrics::oneWeek},
    {{"1 Month Performance", "Performance sur 1 mois", "Rendimiento 1 Mes"}, 30, &PerformanceMetrics::oneMonth},
    {{"3 Months Performance", "Performance sur 3 mois", "Rendimiento 3 Meses"}, 90, &PerformanceMetrics::threeMonths},
    {{"6 Months Performance", "Performance sur 6 mois", "Rendimiento 6 Meses"}, 180, &PerformanceMetrics::sixMonths},
    {{"YTD Performance", "Performance depuis le début de l'année", "Rendimiento YTD"}, 0,
     &PerformanceMetrics::yearToDate},
    {{"1 Year Performance", "Performance sur 1 an", "Rendimiento 1 Año"}, 365, &PerformanceMetrics::oneYear},
};

}  // namespace

PerformanceCalculator::PerformanceCalculator(std::vector<CandleStick> candles, QString timeframe,
                                             const AppLocalizations& language, qint64 nowMs)
    : BaseMetricCalculator(std::move(candles), std::move(timeframe)), language_(language), nowMs_(nowMs) {}

std::vector<PerformanceMetric> PerformanceCalculator::calculate() const {
    const auto& bars = candles();
    std::vector<PerformanceMetric> out;
    if (bars.empty()) return out;
    for (const PerformancePeriod& period : kPerformancePeriods) {
        double value;
        // A fixed period needs a bar at that offset. With 366 bars the 365-bar figure compares
        // against bars[365]; with 200 bars the 180-bar figure exists and the 365-bar one is
        // skipped.
        if (period.bars == 0) value = change(yearToDateReference());
        else if (bars.size() > size_t(period.bars)) value = change(bars[size_t(period.bars)].close);
        else continue;
        // The English text doubles as the id that assemble looks up, and the localised text is the
        // display name.
        out.emplace_back(QString::fromUtf8(period.text.en), period.text.in(language_), value);
    }
    return out;
}

double PerformanceCalculator::change(double reference) const {
    // Example: a newest close of 110 against a reference of 100 gives 10. A zero reference gives a
    // non-finite value.
    return (candles().front().close - reference) / reference * 100;
}

// The close of the oldest bar opened strictly after 00:00 local time on 1 January of the current
// year; the oldest bar's when none did.
double PerformanceCalculator::yearToDateReference() const {
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs_).date();
    const qint64 start = QDateTime(QDate(today.year(), 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    const auto& bars = candles();
    // Walks from the oldest bar toward the newest, so the first match is the oldest bar of the new
    // year.
    for (auto it = bars.rbegin(); it != bars.rend(); ++it)
        if (it->time > start) return it->close;
    return bars.back().close;
}

PerformanceMetrics PerformanceCalculator::assemble(const std::vector<PerformanceMetric>& metrics) {
    PerformanceMetrics figures;
    for (const PerformancePeriod& period : kPerformancePeriods) {
        const QLatin1String id(period.text.en);
        for (const PerformanceMetric& m : metrics) {
            if (m.id() != id) continue;
            // Only the first metric with a matching id is taken, and a missing id leaves the field
            // empty.
            figures.*period.field = m.value();
            break;
        }
    }
    return figures;
}

}  // namespace zt
