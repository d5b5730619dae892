#pragma once

#include <memory>
#include <vector>

#include "l10n/ThreeLanguageText.h"
#include "presentation/gadgets/ChartTimeseries.h"
#include "presentation/gadgets/GadgetStateDataAnalysisSupport.h"

class QBoxLayout;

namespace zt {

class ClickableItem;
class ClickableItemToggleGroup;
class TextView;

// One choice of a chart gadget: its button, the metric and aggregate it shows, and its title.
struct JournalChartChoice {
    const ThreeLanguageText* button;
    AnalysisMetrics metric;
    AnalysisAggregate aggregate;
    const ThreeLanguageText* title;
};

// What tells one chart gadget from another.
struct JournalChartKind {
    std::vector<JournalChartChoice> choices;
    AnalysisMetrics defaultMetric;
    AnalysisAggregate defaultAggregate;
    ChartTimeseriesType type;
    ChartTimeseriesCalculationType calculation;
    // Whether the settings text keeps the aggregate.
    bool storesAggregate = true;
    // The line look for the metric shown.
    ChartTimeSeriesStyle (*style)(AnalysisMetrics metric);
};

// The family of the journal's chart gadgets: a header with the title of the current choice and a
// toolbar of metric buttons and unit buttons, over a chart of the section's period. The choices
// are kept in the settings text: {"metric":"…", "aggregate":"…", "datesRangeUnit": "…"}.
class GadgetJournalChart : public GadgetStateDataAnalysisSupport {
    Q_OBJECT
public:
    GadgetJournalChart(JournalChartKind kind, EditableLayoutItemPtr item,
                       std::shared_ptr<JournalSectionContext> section, GadgetEnvironment environment,
                       QWidget* parent = nullptr);

    AnalysisMetrics metric() const { return metric_; }
    AnalysisAggregate aggregate() const { return aggregate_; }
    const AnalysisDatesRange& datesRange() const { return *range_; }
    // The position of the current metric and aggregate among the choices, or -1.
    int metricIndex() const;
    QString title() const;
    ChartTimeseries* chart() const;
    const std::vector<ClickableItem*>& metricButtons() const { return metricButtons_; }
    const std::vector<ClickableItem*>& unitButtons() const { return unitButtons_; }

    // The settings text of the current choices.
    QString statusText() const;
    // Shows the choice, as its button does.
    void chooseMetric(int index);
    void chooseUnit(DateTimeUnit unit);

    // The two line looks: purple for trends and per-period bars, red for drawdowns.
    static ChartTimeSeriesStyle purpleStyle(AnalysisMetrics metric);
    static ChartTimeSeriesStyle redStyle(AnalysisMetrics metric);

protected:
    QWidget* buildAnalysisContent() override;
    void refreshAnalysisContent() override;

private:
    void loadStatus();
    void updateStatus();
    void syncToolbar();
    void readPeriod();
    QWidget* buildHeader();

    JournalChartKind kind_;
    std::shared_ptr<AnalysisDatesRange> range_;
    AnalysisMetrics metric_;
    AnalysisAggregate aggregate_;
    TextView* title_ = nullptr;
    std::shared_ptr<ClickableItemToggleGroup> metricToggles_;
    std::shared_ptr<ClickableItemToggleGroup> unitToggles_;
    std::vector<ClickableItem*> metricButtons_;
    std::vector<ClickableItem*> unitButtons_;
};

// A cumulated line of equity, profit and loss, fees or dividends.
class GadgetJournalMetricsTrends : public GadgetJournalChart {
    Q_OBJECT
public:
    GadgetJournalMetricsTrends(EditableLayoutItemPtr item, std::shared_ptr<JournalSectionContext> section,
                               GadgetEnvironment environment, QWidget* parent = nullptr);
    static JournalChartKind kind();
};

// One bar per period of profit and loss, fees or dividends.
class GadgetJournalMetricsPerPeriod : public GadgetJournalChart {
    Q_OBJECT
public:
    GadgetJournalMetricsPerPeriod(EditableLayoutItemPtr item, std::shared_ptr<JournalSectionContext> section,
                                  GadgetEnvironment environment, QWidget* parent = nullptr);
    static JournalChartKind kind();
};

// A line of the relative or the absolute drawdown.
class GadgetJournalDrawdown : public GadgetJournalChart {
    Q_OBJECT
public:
    GadgetJournalDrawdown(EditableLayoutItemPtr item, std::shared_ptr<JournalSectionContext> section,
                          GadgetEnvironment environment, QWidget* parent = nullptr);
    static JournalChartKind kind();
};

}  // namespace zt
