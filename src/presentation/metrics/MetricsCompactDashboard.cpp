/*
 * Shows one ticker's metrics on one timeframe by letting a MetricsLoadState fetch them and calling
 * rebuild each time that state changes. Rebuild drops the shown parts and asks the state for a
 * view: busy, an error with retry, an empty widget, or the column that buildColumn makes from the
 * results. The load's request callback reads ticker_ and timeframe_ when a load starts, so
 * setParameters stores them before it calls start. The part pointers hold only between one rebuild
 * and the next, and the seasonal chart's lines are carried across a rebuild so the new chart
 * animates from the old one.
 */
#include "presentation/metrics/MetricsCompactDashboard.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "core/async/Launch.h"
#include "models/user_context/MetricsSectionContext.h"
#include "presentation/theming/ThemeScope.h"
#include "services/metrics/TechnicalDescriptions.h"
#include "presentation/metrics/CompactLineChart.h"
#include "presentation/metrics/GeneralMetricCard.h"
#include "presentation/metrics/GlobalSignalsRow.h"
#include "presentation/metrics/MetricsViewTexts.h"
#include "presentation/metrics/PerformanceWidget.h"
#include "presentation/metrics/SeasonalChartWidget.h"

namespace zt {

MetricsCompactDashboard::MetricsCompactDashboard(Ticker ticker, InstrumentTimeframe timeframe,
                                                 Dependencies dependencies, QWidget* parent)
    : ThemedWidget(parent),
      ticker_(std::move(ticker)),
      timeframe_(timeframe),
      deps_(std::move(dependencies)),
      load_(QStringLiteral("Loading the compact metrics"),
            {[this] { return MetricsLoadState::Request{ticker_, timeframe_, deps_.metrics}; }, [this] { rebuild(); }, {}}) {
    // The layout must exist before load_.start(), because start calls the changed callback, and so
    // rebuild, at once.
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    load_.start();
}

void MetricsCompactDashboard::setParameters(Ticker ticker, InstrumentTimeframe timeframe) {
    // Equal values start nothing, so the generation stays the same and the shown content is kept.
    if (ticker == ticker_ && timeframe == timeframe_) return;
    ticker_ = std::move(ticker);
    timeframe_ = timeframe;
    // Starting bumps the load generation, so a load still in flight is dropped when it finishes.
    load_.start();
}

void MetricsCompactDashboard::retry() { load_.start(); }

void MetricsCompactDashboard::_onOpenMetricsSection() {
    // Without a user context source nothing happens, and showSection is not called either.
    if (!deps_.userContext) return;
    const auto context = findOrCreateMetricsSectionContext(deps_.userContext());
    context->ticker.setValue(ticker_);
    if (deps_.showSection) deps_.showSection(context->id);
}

void MetricsCompactDashboard::clearParts() {
    // The next chart moves from these lines to its own.
    if (seasonal_) droppedSeasonal_ = seasonal_->chart()->lines();
    // The parts sit inside content_ and are deleted with it, which is why each pointer below is
    // cleared.
    discardMetricsView(content_);
    title_ = nullptr;
    general_ = nullptr;
    performance_ = nullptr;
    seasonal_ = nullptr;
    signals_ = nullptr;
    technical_ = nullptr;
    warn_ = nullptr;
    errorView_ = nullptr;
}

void MetricsCompactDashboard::rebuild() {
    clearParts();
    // buildColumn runs only when the state is neither loading nor failed, a ticker is set and
    // results exist.
    const MetricsLoadState::View view = load_.makeView(isMetricsTickerSet(ticker_), [this] { return buildColumn(); });
    content_ = view.content;
    errorView_ = view.errorView;
    // content_ may be the error view, the busy view, an empty widget or the scroll area from
    // buildColumn.
    layout_->addWidget(content_);
}

QWidget* MetricsCompactDashboard::buildColumn() {
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    // Callbacks that outlive the dashboard find the pointer null and do nothing.
    QPointer<MetricsCompactDashboard> self(this);
    title_ = new MetricsTitle(ticker_, deps_.market, deps_.icons, [self] {
        if (self) self->_onOpenMetricsSection();
    });
    layout->addWidget(title_);
    // makeView calls this builder only when results exist, so dereferencing them here is covered.
    const MetricsLoadResult& r = *load_.results();
    // A missing general list still gives a card, built from an empty vector.
    general_ = new GeneralMetricCard(r.general ? *r.general : std::vector<GeneralMetric>{}, 300, 120);
    layout->addWidget(general_);
    if (r.performance) {
        performance_ = new PerformanceWidget(*r.performance, PerformanceAlignment::spaceBetween);
        layout->addWidget(performance_);
    }
    if (!r.seasonal.empty()) {
        seasonal_ = new SeasonalChartWidget(r.seasonal, MetricsViewTexts::seasonal, 200, 4,
                                            CandleValueUnit::percentChange, deps_.currentYear);
        // The chart animates from the lines clearParts saved from the previous chart.
        seasonal_->chart()->animateFrom(droppedSeasonal_);
        layout->addWidget(seasonal_);
    }
    // The saved lines are cleared even when no chart was built, so a later chart never animates
    // from lines two rebuilds old.
    droppedSeasonal_.clear();
    // The signals row needs the provider itself, so without one it is left out.
    if (deps_.metrics) {
        signals_ = new GlobalSignalsRow(*deps_.metrics, ticker_, timeframe_, {});
        layout->addWidget(signals_);
    }
    if (r.technical) {
        MetricDescriptionSource descriptions = deps_.descriptions;
        // The fallback looks up the language at each call through the QPointer, and uses English
        // once the dashboard is gone.
        if (!descriptions) {
            descriptions = [self](const QString& id) -> std::optional<QString> {
                return technicalDescription(id, self ? appLocalizationsOf(self) : AppLocalizations::english());
            };
        }
        technical_ = new MetricsList(MetricsList::pointersOf(*r.technical), MetricsViewTexts::technicalIndicators,
                                     descriptions, ticker_);
        layout->addWidget(technical_);
    }
    warn_ = new MetricsWarnSection(deps_.vendorSite, deps_.openUrl);
    layout->addWidget(warn_);
    layout->addStretch(1);
    // The vertical scroll area turns its horizontal bar off.
    return makeMetricsScrollArea(column, Qt::Vertical);
}

}  // namespace zt
