#pragma once

#include <QPointer>
#include <functional>
#include <optional>

#include "models/candles/InstrumentTimeframe.h"
#include "models/instruments/Ticker.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/metrics/CompactLineChart.h"
#include "presentation/metrics/MetricsList.h"
#include "presentation/metrics/MetricsLoad.h"
#include "presentation/metrics/MetricsViewParts.h"

class QScrollArea;
class QVBoxLayout;

namespace zt {

class BrokersServiceMarket;
class GeneralMetricCard;
class GlobalSignalsRow;
class MetricsErrorView;
class PerformanceWidget;
class SeasonalChartWidget;
class TradingIconsService;
class UserContext;

// The metrics of one ticker on one timeframe in a scrolling column under the watch list: title,
// general card, performance, a small seasonal chart, the overview signal card, every technical
// metric and the warning. Its three dots open the metrics section on the same ticker.
class MetricsCompactDashboard : public ThemedWidget {
    Q_OBJECT
public:
    struct Dependencies {
        MetricsProvider* metrics = nullptr;
        std::function<UserContext&()> userContext;
        // Shows the section of that id (SectionsController::showSection).
        std::function<void(const QString& sectionId)> showSection;
        // The broker logo of the title; none: no logo.
        BrokersServiceMarket* market = nullptr;
        TradingIconsService* icons = nullptr;
        MetricsVendorSite vendorSite;
        MetricsUrlOpener openUrl;
        // The help texts; default: the technical descriptions in the view's language.
        MetricDescriptionSource descriptions;
        // The current local year of the seasonal chart; default: this year.
        int currentYear = 0;
    };

    MetricsCompactDashboard(Ticker ticker, InstrumentTimeframe timeframe, Dependencies dependencies,
                            QWidget* parent = nullptr);

    const Ticker& ticker() const { return ticker_; }
    InstrumentTimeframe timeframe() const { return timeframe_; }
    // The parent's rebuild: a load starts only when the ticker or the timeframe differs.
    void setParameters(Ticker ticker, InstrumentTimeframe timeframe);

    // Stores the ticker in the metrics section context (made when missing) and shows that section.
    void _onOpenMetricsSection();
    void retry();

    bool isLoading() const { return load_.isLoading(); }
    const std::optional<QString>& errorText() const { return load_.errorText(); }
    const std::optional<MetricsLoadResult>& results() const { return load_.results(); }
    int loadCount() const { return load_.loadCount(); }

    // The parts shown now (none when not shown).
    MetricsTitle* title() const { return title_; }
    GeneralMetricCard* generalCard() const { return general_; }
    PerformanceWidget* performance() const { return performance_; }
    SeasonalChartWidget* seasonal() const { return seasonal_; }
    GlobalSignalsRow* signalsRow() const { return signals_; }
    MetricsList* technicalList() const { return technical_; }
    MetricsWarnSection* warnSection() const { return warn_; }
    MetricsErrorView* errorView() const { return errorView_; }
    QWidget* content() const { return content_; }

private:
    void rebuild();
    QWidget* buildColumn();
    void clearParts();

    Ticker ticker_;
    InstrumentTimeframe timeframe_;
    Dependencies deps_;
    MetricsLoadState load_;
    std::vector<ChartLine> droppedSeasonal_;

    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    MetricsTitle* title_ = nullptr;
    GeneralMetricCard* general_ = nullptr;
    PerformanceWidget* performance_ = nullptr;
    SeasonalChartWidget* seasonal_ = nullptr;
    GlobalSignalsRow* signals_ = nullptr;
    MetricsList* technical_ = nullptr;
    MetricsWarnSection* warn_ = nullptr;
    MetricsErrorView* errorView_ = nullptr;
};

}  // namespace zt
