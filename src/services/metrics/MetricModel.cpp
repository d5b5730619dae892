/*
 * Implements the metric value types: each constructor moves its texts in, and toText renders the
 * enums through their enum info.
 */
#include "services/metrics/MetricModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zt {

namespace {

template <typename E>
QString metricModelEnumText(E value) {
    return QString::fromStdString(enumInfoOf<E>().text(value));
}

}  // namespace

QString toText(MetricType value) { return metricModelEnumText(value); }
QString toText(SignalType value) { return metricModelEnumText(value); }
QString toText(CandleValueUnit value) { return metricModelEnumText(value); }

MetricSignal::MetricSignal(SignalType type, double strength)
    : type_(type), strength_(std::isnan(strength) ? 0.0 : std::clamp(strength, 0.0, 1.0)) {}

// The signal is stored as given; its strength was already clamped when it was built.
BaseMetric::BaseMetric(QString id, QString name, double value, std::optional<MetricSignal> signal)
    : id_(std::move(id)), name_(std::move(name)), value_(value), signal_(signal) {}

TechnicalMetric::TechnicalMetric(QString id, QString name, double value, std::optional<MetricSignal> signal,
                                 TechnicalCategory category, Texts texts)
    : BaseMetric(std::move(id), std::move(name), value, signal), category_(category), texts_(std::move(texts)) {}

SeasonalMetric::SeasonalMetric(QString id, QString name, double value, MetricSignal signal)
    : BaseMetric(std::move(id), std::move(name), value, signal) {}

GeneralMetric::GeneralMetric(QString id, QString name, double value)
    : BaseMetric(std::move(id), std::move(name), value, std::nullopt) {}

PerformanceMetric::PerformanceMetric(QString id, QString name, double value)
    : BaseMetric(std::move(id), std::move(name), value, std::nullopt) {}

GlobalSignal::GlobalSignal(QString id, QString name, MetricSignal signal)
    : id_(std::move(id)), name_(std::move(name)), signal_(signal) {}

}  // namespace zt
