/*
 * Turns an analysis summary into the buckets of a time-series chart. bucketValues cuts the period
 * into units taken from the range, or from the summary's own start and end, and gets one value per
 * bucket from the summary. getBars and getLines then shape those values into bars or a single line
 * series. Each bucket start is computed from the first bucket and its index rather than from the
 * previous bucket, so a corrected calendar bucket does not shift the ones after it. A cumulated
 * sum, average, rate or count walks the summary once with a running total; every other case
 * queries each bucket on its own.
 */
#include "services/data_analysis/ChartTimeSeriesGenerator.h"

#include <algorithm>
#include <cmath>

#include "core/formatters/DateTimeHelper.h"
#include "services/data_analysis/EpochMsCache.h"

namespace zt {

namespace {

// Bounds that always hold 0, from the finite values only, and the axis steps.
ChartDatas chartDatasFrame(DateTimeUnit unit, const QDateTime& start, const std::vector<double>& values) {
    ChartDatas datas;
    datas.unit = unit;
    datas.start = start;
    // maxX is the index of the last bucket; with no values it is -1.
    datas.maxX = static_cast<double>(values.size()) - 1;
    for (double value : values) {
        if (!std::isfinite(value)) continue;
        datas.minY = std::min(datas.minY, value);
        datas.maxY = std::max(datas.maxY, value);
    }
    // If every value is zero, none is finite, or there are none at all, both bounds stay 0; adding
    // 100 keeps the axis from having zero height.
    if (datas.minY == datas.maxY) datas.maxY += 100;
    // Aims for about six left titles: values {-30, 90} give bounds -30..90 and a step of 120 / 6 =
    // 20, while a range under 6 still steps by 1.
    datas.leftInterval = std::max(1, static_cast<int>((datas.maxY - datas.minY) / datas.leftTitlesCount));
    // With 31 buckets, maxX is 30 and the bottom step is 30 / 7 = 4; eight buckets or fewer label
    // every one.
    datas.bottomInterval =
        datas.maxX >= datas.bottomTitlesCount ? std::max(1, static_cast<int>(datas.maxX / datas.bottomTitlesCount)) : 1;
    return datas;
}

// The length of a unit that DateTimeHelper::addPeriod adds as a fixed duration, else 0.
qint64 chartFixedStepMs(DateTimeUnit unit) {
    switch (unit) {
        case DateTimeUnit::minute: return 60'000;
        case DateTimeUnit::hour: return 3'600'000;
        default: return 0;
    }
}

// Start of bucket k, counted from the first bucket's start. Calendar buckets start at the
// beginning of their unit: a day whose midnight falls in a daylight-saving gap starts after the
// gap, and the days after it start at midnight again.
QDateTime chartBucketStart(const QDateTime& first, DateTimeUnit unit, int k) {
    const QDateTime stepped = DateTimeHelper::addPeriod(first, unit, k);
    if (chartFixedStepMs(unit) > 0 || stepped.time() == QTime(0, 0)) return stepped;
    return DateTimeHelper::begin(stepped, unit);
}

// Epoch milliseconds of the start of bucket k. Local days and weeks read the zone's offsets
// through the cache: a local date-time made for each bucket would ask the system's zone anew.
qint64 chartBucketStartMs(const QDateTime& first, DateTimeUnit unit, int k, EpochMsCache& cache) {
    // For an hourly series starting at 10:00, k = 3 gives 10:00 + 3 × 3 600 000 ms = 13:00,
    // without building a date-time.
    if (const qint64 stepMs = chartFixedStepMs(unit); stepMs > 0) return first.toMSecsSinceEpoch() + k * stepMs;
    // A week is seven days from the first bucket's date, so every week bucket keeps the first
    // bucket's weekday.
    if (first.timeSpec() == Qt::LocalTime && (unit == DateTimeUnit::day || unit == DateTimeUnit::week))
        return cache.startOfLocalDayMs(first.date().addDays(unit == DateTimeUnit::week ? 7LL * k : k));
    // Other units and non-local time specs build the bucket's date-time and convert it.
    return chartBucketStart(first, unit, k).toMSecsSinceEpoch();
}

}  // namespace

// Drawdowns and realized PnL read trade spots only; equity also moves with deposits, withdrawals
// and fees. Any other metric queries no kinds.
AnalysisSpotTypes ChartTimeSeriesGenerator::typesOf(AnalysisMetrics metric) {
    using T = AnalysisSpotType;
    switch (metric) {
        case AnalysisMetrics::realized_pnl:
        case AnalysisMetrics::drawdown_absolute:
        case AnalysisMetrics::drawdown_relative: return {T::trade};
        case AnalysisMetrics::equity: return {T::deposit, T::withdraw, T::feeOrCommission, T::trade};
        case AnalysisMetrics::feeOrCommission: return {T::feeOrCommission};
        case AnalysisMetrics::dividend: return {T::dividend};
        default: return {};
    }
}

std::vector<double> ChartTimeSeriesGenerator::bucketValues(const AnalysisSummary& summary, AnalysisMetrics metric,
                                                           AnalysisAggregate aggregate, const AnalysisDatesRange& range,
                                                           ChartTimeseriesCalculationType calculation, QDateTime* start) {
    const AnalysisSpotTypes types = typesOf(metric);
    const QDateTime from = range.start ? *range.start : summary.startAt();
    const QDateTime to = range.end ? *range.end : summary.endAt();
    // Both ends widen to whole units, so a unit that is only partly covered still gets a full
    // bucket.
    const QDateTime first = DateTimeHelper::begin(from, range.unit);
    const QDateTime last = DateTimeHelper::end(to, range.unit);
    // start may be null when the caller needs only the values.
    if (start) *start = first;
    // A cumulated sum, average or count carries on from the previous bucket.
    const bool running = calculation == ChartTimeseriesCalculationType::cumulated &&
                         (aggregate == AnalysisAggregate::sum || aggregate == AnalysisAggregate::avg ||
                          aggregate == AnalysisAggregate::rate || aggregate == AnalysisAggregate::count);
    double total = 0;
    int count = 0;
    std::vector<double> values;
    // Sum shows the running total and count the number of entries; every other aggregate, rate
    // included, shows total / count, or 0 while nothing has been counted.
    const auto push = [&] {
        if (aggregate == AnalysisAggregate::sum) values.push_back(total);
        else if (aggregate == AnalysisAggregate::count) values.push_back(count);
        else values.push_back(count == 0 ? 0 : total / count);
    };
    if (running) {
        // The buckets carry on from one another without a search; minutes and hours step in
        // fixed milliseconds.
        const qint64 firstMs = first.toMSecsSinceEpoch();
        const qint64 lastMs = last.toMSecsSinceEpoch();
        // Only fixed steps can be counted ahead: hourly from 10:00 to 12:59:59.999 gives 10 799
        // 999 / 3 600 000 = 2, plus 1, so three buckets.
        if (const qint64 stepMs = chartFixedStepMs(range.unit); stepMs > 0)
            values.reserve(static_cast<std::size_t>(std::max<qint64>(0, (lastMs - firstMs) / stepMs + 1)));
        EpochMsCache cache;
        // Each bucket resumes from the place where the previous one stopped, and total and count
        // are never reset, so each value includes all earlier buckets.
        std::size_t place = summary.placeAfterMs(firstMs);
        for (qint64 bucketMs = firstMs, k = 1; bucketMs <= lastMs; ++k) {
            // nextMs is both this bucket's end and the next bucket's start, so neighbouring
            // buckets share one boundary.
            const qint64 nextMs = chartBucketStartMs(first, range.unit, static_cast<int>(k), cache);
            place = summary.accumulateUntilMs(place, nextMs, types, metric, total, count);
            push();
            bucketMs = nextMs;
        }
        return values;
    }
    // From here on, each bucket is a separate query of the summary.
    QDateTime bucket = first;
    for (int k = 1; bucket <= last; ++k) {
        const QDateTime next = chartBucketStart(first, range.unit, k);
        // A cumulated value that cannot run on is queried from the first bucket's start to this
        // bucket's end each time, so later buckets span more of the summary.
        const QDateTime& bucketFrom = calculation == ChartTimeseriesCalculationType::cumulated ? first : bucket;
        values.push_back(summary.aggregate(bucketFrom, next, types, metric, aggregate));
        bucket = next;
    }
    return values;
}

ChartDatas ChartTimeSeriesGenerator::getBars(const AnalysisSummary& summary, AnalysisMetrics metric,
                                             AnalysisAggregate aggregate, const AnalysisDatesRange& range,
                                             ChartTimeseriesCalculationType calculation) const {
    QDateTime start;
    const std::vector<double> values = bucketValues(summary, metric, aggregate, range, calculation, &start);
    // The bounds include 0, so every bar rises or falls from the axis.
    ChartDatas datas = chartDatasFrame(range.unit, start, values);
    for (std::size_t k = 0; k < values.size(); ++k) {
        // A non-finite value leaves a gap: it gets no bar, and the other bars keep their own
        // index.
        if (!std::isfinite(values[k])) continue;
        ChartBarGroup bar;
        bar.x = static_cast<int>(k);
        bar.value = values[k];
        // Zero counts as up.
        bar.up = values[k] >= 0;
        datas.barsDataSet.push_back(bar);
    }
    return datas;
}

ChartDatas ChartTimeSeriesGenerator::getLines(const AnalysisSummary& summary, AnalysisMetrics metric,
                                              AnalysisAggregate aggregate, const AnalysisDatesRange& range,
                                              ChartTimeseriesCalculationType calculation,
                                              const ChartTimeSeriesStyle& style) const {
    QDateTime start;
    std::vector<double> values = bucketValues(summary, metric, aggregate, range, calculation, &start);
    for (double& value : values) {
        // Fees are drawn negated and the relative drawdown is multiplied by 100; the bounds below
        // are computed from these transformed values.
        if (metric == AnalysisMetrics::feeOrCommission) value = -value;
        if (metric == AnalysisMetrics::drawdown_relative) value *= 100;
    }
    ChartDatas datas = chartDatasFrame(range.unit, start, values);
    ChartLineSeries series;
    series.color = style.lineColor;
    series.areaGradient = style.areaGradient;
    series.points.reserve(values.size());
    for (std::size_t k = 0; k < values.size(); ++k)
        if (std::isfinite(values[k])) series.points.push_back({static_cast<double>(k), values[k]});
    datas.linesDataSet.push_back(std::move(series));
    return datas;
}

}  // namespace zt
