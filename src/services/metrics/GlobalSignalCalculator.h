#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "services/metrics/MetricModel.h"

namespace zt {

class AppLocalizations;

// Sums technical metrics up into an overall signal and one signal per category: the mean of the
// signed strengths (buy +, sell -, neutral 0), any positive mean a buy, any negative a sell.
class GlobalSignalCalculator {
public:
    GlobalSignalCalculator(const std::vector<TechnicalMetric>& metrics, const AppLocalizations& language);

    // Over the metrics that carry a signal; neutral with strength 0 when none does.
    MetricSignal calculateGeneralSignal() const;
    // The five categories in order (trend, momentum, volatility, volume, support/resistance), each
    // under its name in the language given, over all its members, those without a signal adding 0.
    std::vector<std::pair<QString, MetricSignal>> calculateSpecificSignals() const;

    // The overall signal then the five category signals, named in the language given.
    std::vector<GlobalSignal> globalSignals() const;

    static constexpr TechnicalCategory categoryOrder[] = {TechnicalCategory::trend, TechnicalCategory::momentum,
                                                         TechnicalCategory::volatility, TechnicalCategory::volume,
                                                         TechnicalCategory::supportResistance};

private:
    MetricSignal _calculateCategorySignal(TechnicalCategory category) const;
    static MetricSignal _mapScoreToSignal(double score);
    static double signedStrength(const std::optional<MetricSignal>& signal);

    const std::vector<TechnicalMetric>& metrics_;
    const AppLocalizations& language_;
};

}  // namespace zt
