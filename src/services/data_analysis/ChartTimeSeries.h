#pragma once

#include <QColor>
#include <QDateTime>
#include <optional>
#include <vector>

#include "core/enums/EnumInfo.h"
#include "core/formatters/DateTimeUnit.h"

namespace zt {

ZT_ENUM(ChartTimeseriesType, bars, lines)
ZT_ENUM(ChartTimeseriesCalculationType, per_period, cumulated)
ZT_ENUM(ChartTimeSeriesStyleTextFormatting, price, percentage)

// The period and bucket size of one chart; absent bounds follow the summary.
struct AnalysisDatesRange {
    DateTimeUnit unit = DateTimeUnit::month;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
};

// The coarser unit a chart view imposes on a range.
struct AnalysisDatesRangeCorrection {
    DateTimeUnit unit = DateTimeUnit::month;
};

// Two colours, bottom to top.
struct ChartGradient {
    QColor bottom;
    QColor top;
};

// The constant look of one line chart.
struct ChartTimeSeriesStyle {
    double dotRadius = 4;
    QColor dotColor;
    double dotStrokeWidth = 1;
    QColor dotStrokeColor;
    double indicatorLineWidth = 1;
    ChartGradient indicatorGradient;
    QColor lineColor;
    ChartGradient areaGradient;
    ChartTimeSeriesStyleTextFormatting textFormatting = ChartTimeSeriesStyleTextFormatting::price;
};

// One point of a line; a bucket whose value is not finite has none.
struct ChartLinePoint {
    double x = 0;
    double y = 0;
};

struct ChartLineSeries {
    std::vector<ChartLinePoint> points;
    QColor color;
    ChartGradient areaGradient;
    double width = 2;
    bool curved = false;
    bool roundedCaps = false;
};

// One bucket's bar from 0 to its value; `up` picks the candle theme's up colour, else the down
// one. The far end is rounded with 5, the base with 2.
struct ChartBarGroup {
    int x = 0;
    double value = 0;
    bool up = true;
    double width = 20;
    double farRadius = 5;
    double baseRadius = 2;
};

// The data of one time-series chart: exactly one of the two data sets is filled.
struct ChartDatas {
    DateTimeUnit unit = DateTimeUnit::month;
    QDateTime start;
    double minX = 0;
    double maxX = 0;
    double minY = 0;
    double maxY = 0;
    int leftInterval = 1;
    int bottomInterval = 1;
    int bottomTitlesCount = 7;
    int leftTitlesCount = 6;
    std::vector<ChartLineSeries> linesDataSet;
    std::vector<ChartBarGroup> barsDataSet;
};

}  // namespace zt
