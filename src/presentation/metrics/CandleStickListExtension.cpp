/*
 * Turns daily candles into one percent-change line per recent year, each placed on a shared
 * calendar so that the years lie over one another.
 */
#include "presentation/metrics/CandleStickListExtension.h"

#include <QDateTime>
#include <algorithm>
#include <utility>

namespace zt::CandleStickListExtension {

std::vector<ChartLine> toChartLines(const std::vector<CandleStick>& candles,
                                    const std::function<QColor(int year)>& colorOfYear, int currentYear) {
    // Groups by local year, in the order the years first occur.
    std::vector<std::pair<int, std::vector<const CandleStick*>>> years;
    // Each candle's year is found by a linear scan of the groups met so far.
    for (const CandleStick& candle : candles) {
        const int year = candle.date().date().year();
        auto found = std::find_if(years.begin(), years.end(), [year](const auto& g) { return g.first == year; });
        if (found == years.end()) {
            years.emplace_back(year, std::vector<const CandleStick*>{});
            found = std::prev(years.end());
        }
        found->second.push_back(&candle);
    }
    std::vector<ChartLine> lines;
    for (auto& [year, group] : years) {
        // Four years are kept: for 2024, the years 2021 to 2024; later years are skipped as well.
        if (year > currentYear || year < currentYear - 3) continue;
        std::reverse(group.begin(), group.end());  // oldest first
        // The base is the oldest kept candle's close, so each line starts at 0.
        const double base = group.front()->close;
        ChartLine line;
        QColor colour = colorOfYear ? colorOfYear(year) : QColor();
        line.color = colour.isValid() ? colour : QColor(Qt::gray);
        for (const CandleStick* candle : group) {
            const QDate day = candle->date().date();
            // 2000 is a leap year: 29 February has its place.
            const QDateTime at(QDate(2000, day.month(), day.day()), QTime(0, 0));
            // x is the day's midnight in 2000 in milliseconds; y is the change from base in
            // percent, so a base of 100 and a close of 105 give 5.
            line.points.emplace_back(static_cast<double>(at.toMSecsSinceEpoch()), (candle->close - base) / base * 100);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace zt::CandleStickListExtension
