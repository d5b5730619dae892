#pragma once

#include "services/data_analysis/AnalysisSummary.h"
#include "services/data_analysis/ChartTimeSeries.h"

namespace zt {

// Cuts a period into calendar buckets and asks the summary for one aggregated value of a metric
// per bucket. Holds no state.
class ChartTimeSeriesGenerator {
public:
    ChartDatas getBars(const AnalysisSummary& summary, AnalysisMetrics metric, AnalysisAggregate aggregate,
                       const AnalysisDatesRange& range, ChartTimeseriesCalculationType calculation) const;
    ChartDatas getLines(const AnalysisSummary& summary, AnalysisMetrics metric, AnalysisAggregate aggregate,
                        const AnalysisDatesRange& range, ChartTimeseriesCalculationType calculation,
                        const ChartTimeSeriesStyle& style) const;

    // The entry kinds a chart of the metric queries.
    static AnalysisSpotTypes typesOf(AnalysisMetrics metric);
    // The bucket values of the period, untransformed, with the first bucket's start.
    static std::vector<double> bucketValues(const AnalysisSummary& summary, AnalysisMetrics metric,
                                            AnalysisAggregate aggregate, const AnalysisDatesRange& range,
                                            ChartTimeseriesCalculationType calculation, QDateTime* start);
};

}  // namespace zt
