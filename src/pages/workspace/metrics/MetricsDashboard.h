/*
 * Declares the dashboard. Its visible parts are raw pointers into the widget tree, nulled at each
 * rebuild, so those accessors return null until the next build sets them. State that outlives
 * rebuilds lives in plain fields: the controller and its language, the selected tab, the seasonal
 * lines kept for animation, and the selecting flag. load_ holds the running load, its error text
 * and the latest results.
 */
#pragma once

#include <QPointer>
#include <memory>
#include <optional>

#include "models/instruments/Instrument.h"
#include "pages/workspace/metrics/MetricsSectionServices.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/metrics/CompactLineChart.h"
#include "presentation/metrics/MetricsLoad.h"

class QScrollArea;
class QVBoxLayout;

namespace zt {

class ClickableItem;
class ClickableItemToggleGroup;
class GeneralMetricCard;
class GlobalSignalsRow;
class MetricsErrorView;
class MetricsList;
class MetricsTitle;
class MetricsWarnSection;
class PerformanceWidget;
class SeasonalChartWidget;
class TechnicalIndicatorController;
class TechnicalIndicatorSelector;

// The metrics of the stored ticker: title, general card, the tabs "Main" (performance, the
// technical indicators with their filters, grouping and timeframe, the signal cards) and
// "Seasonal", and the warning. A load reads the ticker and the timeframe once; only the latest
// load's results are kept.
class MetricsDashboard : public ThemedWidget {
    Q_OBJECT
public:
    explicit MetricsDashboard(MetricsSectionServices services, QWidget* parent = nullptr);
    ~MetricsDashboard() override;

    // The stored ticker, or Ticker::invalidTicker(); setTicker stores one.
    Ticker getTicker() const;
    void setTicker(const Ticker& ticker);

    // The parent's rebuild with a new configuration: a load.
    void reload();
    // Starts a load unconditionally, even while a ticker selection is being stored.
    void retry() { load_.start(); }
    void _showTickerSelector();
    void _onSelectInstrument(const InstrumentPtr& instrument);
    void selectTab(int index);

    // Set after construction, since the constructor makes the first controller and makeController
    // only replaces it.
    TechnicalIndicatorController& controller() const { return *controller_; }
    bool isLoading() const { return load_.isLoading(); }
    const std::optional<QString>& errorText() const { return load_.errorText(); }
    const std::optional<MetricsLoadResult>& results() const { return load_.results(); }
    int tabIndex() const { return tab_; }
    int loadCount() const { return load_.loadCount(); }

    // The parts shown now (none when not shown).
    QWidget* content() const { return content_; }
    MetricsTitle* title() const { return title_; }
    GeneralMetricCard* generalCard() const { return general_; }
    ClickableItem* tabButton(int index) const;
    PerformanceWidget* performance() const { return performance_; }
    TechnicalIndicatorSelector* selector() const { return selector_; }
    GlobalSignalsRow* signalsRow() const { return signals_; }
    const std::vector<MetricsList*>& lists() const { return lists_; }
    SeasonalChartWidget* seasonal() const { return seasonal_; }
    QWidget* pageMessage() const { return pageMessage_; }
    MetricsWarnSection* warnSection() const { return warn_; }
    MetricsErrorView* errorView() const { return errorView_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void makeController();
    // Static and given a QPointer, so the dialog's selection callback can check that the dashboard
    // still exists instead of relying on this.
    static QCoro::Task<> showSelectorDialog(QPointer<MetricsDashboard> self);
    void rebuild();
    void clearParts();
    void keepDroppedSeasonal();
    QWidget* buildLoaded();
    QWidget* buildTabBar();
    QWidget* buildPage();
    QWidget* buildMainMetrics();
    void rebuildGroups();
    MetricDescriptionSource descriptions() const;

    MetricsSectionServices services_;
    std::unique_ptr<TechnicalIndicatorController> controller_;
    // Language code the controller's texts were made in; showEvent compares it with the view's
    // current language.
    QString controllerLanguage_;
    MetricsLoadState load_;
    // Lines of the seasonal chart last dropped, read by the next buildPage and then cleared.
    std::vector<ChartLine> droppedSeasonal_;
    // True only while _onSelectInstrument stores a ticker; reload() does nothing meanwhile.
    bool selecting_ = false;
    // The selected tab, 0 for main and 1 for seasonal; it survives rebuilds.
    int tab_ = 0;

    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    MetricsTitle* title_ = nullptr;
    GeneralMetricCard* general_ = nullptr;
    std::vector<ClickableItem*> tabs_;
    // Shared with the tab buttons and remade by each buildTabBar.
    std::shared_ptr<ClickableItemToggleGroup> tabToggle_;
    QVBoxLayout* pageLayout_ = nullptr;
    QWidget* page_ = nullptr;
    QScrollArea* pageScroll_ = nullptr;
    PerformanceWidget* performance_ = nullptr;
    TechnicalIndicatorSelector* selector_ = nullptr;
    // Column of the main page that receives the group cards; it is null when the main page is not
    // built.
    QVBoxLayout* groupsLayout_ = nullptr;
    QWidget* groups_ = nullptr;
    GlobalSignalsRow* signals_ = nullptr;
    std::vector<MetricsList*> lists_;
    SeasonalChartWidget* seasonal_ = nullptr;
    QWidget* pageMessage_ = nullptr;
    MetricsWarnSection* warn_ = nullptr;
    MetricsErrorView* errorView_ = nullptr;
};

}  // namespace zt
