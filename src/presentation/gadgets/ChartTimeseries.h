#pragma once

#include <QChartView>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "services/data_analysis/AnalysisEnums.h"
#include "services/data_analysis/ChartTimeSeries.h"
#include "services/data_analysis/ChartTimeSeriesGenerator.h"

class QAbstractAxis;
class QAreaSeries;
class QBarSet;
class QCategoryAxis;
class QLineSeries;
class QStackedBarSeries;

namespace zt {

class AnalysisSummary;

// What a journal chart shows: its kind, how buckets aggregate, the gadget's own range (whose
// unit the chart may coarsen), the metric and aggregate, and the line look.
struct ChartTimeseriesOptions {
    ChartTimeseriesType type = ChartTimeseriesType::lines;
    ChartTimeseriesCalculationType calculationType = ChartTimeseriesCalculationType::cumulated;
    std::shared_ptr<AnalysisDatesRange> datesRange;
    AnalysisMetrics metric = AnalysisMetrics::realized_pnl;
    AnalysisAggregate aggregate = AnalysisAggregate::sum;
    ChartTimeSeriesStyle style;
};

// One journal time series as a line or bar chart. Each build first coarsens the range's unit
// when the period needs it, then generates the buckets over the summary. The value axis has a
// title and a grid line at every multiple of `leftInterval`, the time axis a title at every
// multiple of `bottomInterval`; hovering a point or bar shows its bucket and value.
class ChartTimeseries : public QChartView {
    Q_OBJECT
public:
    // The summary to read at every build; the chart keeps no copy of it.
    ChartTimeseries(ChartTimeseriesOptions options, std::function<const AnalysisSummary*()> summary,
                    QWidget* parent = nullptr);
    ~ChartTimeseries() override;

    const ChartTimeseriesOptions& options() const { return options_; }
    const ChartDatas& datas() const { return datas_; }
    int buildCount() const { return buildCount_; }

    // Regenerates the series from the current summary and range; the chart objects stay.
    void rebuild();

    // The coarser unit the range's period needs, or none.
    static std::optional<AnalysisDatesRangeCorrection> enforceMinimumUnit(const AnalysisDatesRange& range);
    // The text naming bucket x: also the start of its tooltip.
    static QString bottomTitleText(const ChartDatas& datas, double x);
    // The time-axis title at bucket x: empty off the multiples of bottomInterval.
    static QString bottomTitle(const ChartDatas& datas, double x);
    // The value-axis title at a value: empty off the multiples of leftInterval.
    QString leftTitle(double value) const;
    // A value as the axis and the tooltips write it.
    QString valueText(double value) const;

    // The titles on the axes now, by position.
    std::vector<std::pair<double, QString>> leftTitles() const;
    std::vector<std::pair<double, QString>> bottomTitles() const;

    // The tooltip shown now, if any, and the bucket it names.
    std::optional<int> hoveredIndex() const { return hovered_; }
    QString tooltipText() const;
    // Hover as the pointer at that position in the view does; none hides the tooltip.
    void hoverAt(std::optional<QPointF> position);
    // The position in the view of bucket x at value y.
    QPointF positionOf(double x, double y) const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    bool event(QEvent* event) override;

private:
    void setUpChart();
    void applyTheme();
    void fillAxes();
    void fillLines();
    void fillBars();
    void updateBarWidth();
    std::optional<int> indexNear(QPointF position) const;
    double valueAt(int index) const;

    ChartTimeseriesOptions options_;
    std::function<const AnalysisSummary*()> summary_;
    ChartTimeSeriesGenerator generator_;
    ChartDatas datas_;
    QChart* chart_ = nullptr;
    QCategoryAxis* axisX_ = nullptr;
    QCategoryAxis* axisY_ = nullptr;
    QLineSeries* line_ = nullptr;
    QLineSeries* base_ = nullptr;
    QAreaSeries* area_ = nullptr;
    QStackedBarSeries* bars_ = nullptr;
    QBarSet* upBars_ = nullptr;
    QBarSet* downBars_ = nullptr;
    std::optional<int> hovered_;
    int buildCount_ = 0;
};

}  // namespace zt
