/*
 * Builds the three general metrics from newest-first bars, each keyed by its English text and
 * named in the given language.
 */
#include "services/metrics/GeneralCalculator.h"

#include <algorithm>
#include <utility>

#include "l10n/ThreeLanguageText.h"

namespace zt {

namespace {

constexpr ThreeLanguageText kGeneralAverageVolumeText{"Average Volume (30D)", "Volume moyen (30J)",
                                                      "Volumen Promedio (30D)"};
constexpr ThreeLanguageText kGeneralVolumeText{"Volume 24H", "Volume 24H", "Volumen 24H"};
constexpr ThreeLanguageText kGeneralPriceText{"Price", "Prix", "Precio"};

}  // namespace

GeneralCalculator::GeneralCalculator(std::vector<CandleStick> candles, QString timeframe,
                                     const AppLocalizations& language)
    : BaseMetricCalculator(std::move(candles), std::move(timeframe)), language_(language) {}

std::vector<GeneralMetric> GeneralCalculator::calculate() const {
    const auto& bars = candles();
    // Returning early keeps the average from dividing by zero bars.
    if (bars.empty()) return {};
    const size_t n = std::min<size_t>(bars.size(), averagedBars);
    double sum = 0;
    // A bar without volume adds 0 but still counts in n: volumes 10, none and 20 over three bars
    // average 10.
    for (size_t i = 0; i < n; ++i) sum += bars[i].volume.value_or(0.0);
    auto make = [this](const ThreeLanguageText& text, double value) {
        return GeneralMetric(QString::fromUtf8(text.en), text.in(language_), value);
    };
    // The volume and the close come from bars[0], the newest bar.
    return {make(kGeneralAverageVolumeText, sum / double(n)), make(kGeneralVolumeText, bars[0].volume.value_or(0.0)),
            make(kGeneralPriceText, bars[0].close)};
}

}  // namespace zt
