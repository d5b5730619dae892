/*
 * Holds the user's filter and grouping choices for technical metrics and turns the stored metrics
 * into named groups. Each setter but setTimeframe stores its value and calls publish(), which
 * recomputes groups_ and emits groupsChanged. Options, filters, group names and the grouping
 * choice are all texts of the language given at construction, so metrics match only with texts in
 * that language.
 */
#include "presentation/metrics/TechnicalIndicatorController.h"

#include "services/metrics/GlobalSignalCalculator.h"
#include "services/metrics/TechnicalTexts.h"
#include "presentation/metrics/MetricsViewTexts.h"

namespace zt {

TechnicalIndicatorController::TechnicalIndicatorController(const AppLocalizations& language, QObject* parent)
    : QObject(parent) {
    // Order matters: getMetricsGroups groups by style at index 0, by category at 1, by complexity
    // at 2.
    groupings_ = {MetricsViewTexts::tradingStyle.in(language), MetricsViewTexts::category.in(language),
                  MetricsViewTexts::complexity.in(language)};
    for (TradingStyle style : {TradingStyle::scalping, TradingStyle::dayTrading, TradingStyle::swingTrading,
                               TradingStyle::investing})
        styleOptions_ << tradingStyleText(style, language);
    for (TechnicalCategory category : GlobalSignalCalculator::categoryOrder)
        categoryOptions_ << technicalCategoryText(category, language);
    for (TechnicalComplexity complexity :
         {TechnicalComplexity::simple, TechnicalComplexity::intermediate, TechnicalComplexity::advanced})
        complexityOptions_ << technicalComplexityText(complexity, language);
    // Grouping starts by trading style, and every option starts selected.
    groupBy_ = groupings_.first();
    styles_ = QSet<QString>(styleOptions_.begin(), styleOptions_.end());
    categories_ = QSet<QString>(categoryOptions_.begin(), categoryOptions_.end());
    complexities_ = QSet<QString>(complexityOptions_.begin(), complexityOptions_.end());
    // Publishes once so groups() is ready, empty until metrics arrive.
    publish();
}

void TechnicalIndicatorController::setTechnicalMetrics(const std::vector<TechnicalMetric>& metrics) {
    metrics_ = metrics;
    publish();
}

// remove returns false when the text was absent, and it is added then; toggling twice restores the
// set.
void TechnicalIndicatorController::toggle(QSet<QString>& set, const QString& text) {
    if (!set.remove(text)) set.insert(text);
}

void TechnicalIndicatorController::toggleStyleFilter(const QString& text) {
    toggle(styles_, text);
    publish();
}

void TechnicalIndicatorController::toggleCategoryFilter(const QString& text) {
    toggle(categories_, text);
    publish();
}

void TechnicalIndicatorController::toggleComplexityFilter(const QString& text) {
    toggle(complexities_, text);
    publish();
}

void TechnicalIndicatorController::setGroupBy(const QString& text) {
    groupBy_ = text;
    publish();
}

void TechnicalIndicatorController::setTimeframe(InstrumentTimeframe timeframe) {
    if (timeframe == timeframe_) return;
    timeframe_ = timeframe;
    emit timeframeChanged(timeframe);
}

std::vector<TechnicalMetric> TechnicalIndicatorController::_applyFilters() const {
    std::vector<TechnicalMetric> out;
    for (const TechnicalMetric& metric : metrics_) {
        // An empty set means no filter on that kind, so deselecting all styles lets every metric
        // through again; otherwise any one selected style passes.
        bool styleOk = styles_.isEmpty();
        for (const QString& style : metric.tradingStyles()) styleOk = styleOk || styles_.contains(style);
        if (!styleOk) continue;
        if (!categories_.isEmpty() && !categories_.contains(metric.categoryName())) continue;
        if (!complexities_.isEmpty() && !complexities_.contains(metric.complexity())) continue;
        out.push_back(metric);
    }
    return out;
}

TechnicalMetricGroups TechnicalIndicatorController::getMetricsGroups() const {
    TechnicalMetricGroups groups;
    const int kind = static_cast<int>(groupings_.indexOf(groupBy_));
    // A groupBy text not among groupings_, such as one of another language, yields no groups.
    if (kind < 0) return groups;
    auto join = [&groups](const QString& name, const TechnicalMetric& metric) {
        for (auto& group : groups) {
            if (group.first != name) continue;
            group.second.push_back(metric);
            return;
        }
        groups.emplace_back(name, std::vector<TechnicalMetric>{metric});
    };
    for (const TechnicalMetric& metric : _applyFilters()) {
        if (kind == 0) {
            // A metric with several styles joins each style's group, so it can appear more than
            // once.
            for (const QString& style : metric.tradingStyles()) join(style, metric);
        } else {
            join(kind == 1 ? metric.categoryName() : metric.complexity(), metric);
        }
    }
    return groups;
}

void TechnicalIndicatorController::publish() {
    groups_ = getMetricsGroups();
    emit groupsChanged();
}

}  // namespace zt
