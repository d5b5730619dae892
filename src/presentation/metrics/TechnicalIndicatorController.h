#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "models/candles/InstrumentTimeframe.h"
#include "services/metrics/MetricModel.h"

namespace zt {

class AppLocalizations;

// Groups of technical metrics by name, in the order the metrics first name them.
using TechnicalMetricGroups = std::vector<std::pair<QString, std::vector<TechnicalMetric>>>;

// The user's choice of trading styles, categories and complexities, the grouping and the
// timeframe of the technical metrics; it publishes the filtered groups at every change of choice.
// The texts are those of the language given when it is made.
class TechnicalIndicatorController : public QObject {
    Q_OBJECT
public:
    explicit TechnicalIndicatorController(const AppLocalizations& language, QObject* parent = nullptr);

    // The option texts of each kind, in the order the selector shows them.
    const QStringList& groupings() const { return groupings_; }
    const QStringList& styleOptions() const { return styleOptions_; }
    const QStringList& categoryOptions() const { return categoryOptions_; }
    const QStringList& complexityOptions() const { return complexityOptions_; }

    const QString& groupBy() const { return groupBy_; }
    const QSet<QString>& selectedStyles() const { return styles_; }
    const QSet<QString>& selectedCategories() const { return categories_; }
    const QSet<QString>& selectedComplexities() const { return complexities_; }
    const TechnicalMetricGroups& groups() const { return groups_; }
    InstrumentTimeframe timeframe() const { return timeframe_; }
    const std::vector<TechnicalMetric>& technicalMetrics() const { return metrics_; }

    // Keeps the technical metrics of the list, in order, and publishes.
    void setTechnicalMetrics(const std::vector<TechnicalMetric>& metrics);
    void toggleStyleFilter(const QString& text);
    void toggleCategoryFilter(const QString& text);
    void toggleComplexityFilter(const QString& text);
    void setGroupBy(const QString& text);
    // Tells timeframeChanged only when the value differs; the groups stay as they are.
    void setTimeframe(InstrumentTimeframe timeframe);

    TechnicalMetricGroups getMetricsGroups() const;

signals:
    // A new map of groups is published (every publication, even of equal groups).
    void groupsChanged();
    void timeframeChanged(zt::InstrumentTimeframe timeframe);

private:
    std::vector<TechnicalMetric> _applyFilters() const;
    void publish();
    static void toggle(QSet<QString>& set, const QString& text);

    QStringList groupings_;
    QStringList styleOptions_;
    QStringList categoryOptions_;
    QStringList complexityOptions_;
    QString groupBy_;
    QSet<QString> styles_;
    QSet<QString> categories_;
    QSet<QString> complexities_;
    TechnicalMetricGroups groups_;
    InstrumentTimeframe timeframe_ = InstrumentTimeframe::d1;
    std::vector<TechnicalMetric> metrics_;
};

}  // namespace zt
