/*
 * Turns technical metrics into signed scores and averages them overall and per category. Each mean
 * is mapped back to a buy, sell or neutral signal. globalSignals puts the overall signal first and
 * then the category signals in categoryOrder, naming each from the text tables. It keeps only the
 * signals from calculateSpecificSignals and indexes the category table by the same position.
 */
#include "services/metrics/GlobalSignalCalculator.h"

#include <cmath>

#include "l10n/ThreeLanguageText.h"
#include "services/metrics/TechnicalTexts.h"

namespace zt {

namespace {

constexpr ThreeLanguageText kGlobalGeneralSignalText{"General Signal", "Signal général", "Señal General"};

// By GlobalSignalCalculator::categoryOrder.
constexpr ThreeLanguageText kGlobalCategorySignalTexts[] = {
    {"Trend Signal", "Signal de tendance", "Señal de Tendencia"},
    {"Momentum Signal", "Signal de momentum", "Señal de Momentum"},
    {"Volatility Signal", "Signal de volatilité", "Señal de Volatilidad"},
    {"Volume Signal", "Signal de volume", "Señal de Volumen"},
    {"Support/Resistance Signal", "Signal de support/résistance", "Señal de Soporte/Resistencia"},
};

}  // namespace

// Only references are kept, so the metrics and the localizations must outlive the calculator.
GlobalSignalCalculator::GlobalSignalCalculator(const std::vector<TechnicalMetric>& metrics,
                                               const AppLocalizations& language)
    : metrics_(metrics), language_(language) {}

double GlobalSignalCalculator::signedStrength(const std::optional<MetricSignal>& signal) {
    if (!signal) return 0;
    switch (signal->type()) {
        case SignalType::buy: return signal->strength();
        case SignalType::sell: return -signal->strength();
        case SignalType::neutral: return 0;
    }
    // Reached only by a value outside the three listed ones.
    return 0;
}

MetricSignal GlobalSignalCalculator::_mapScoreToSignal(double score) {
    // Mean strengths of 0.8 buy, 0.4 sell and a neutral give (0.8 - 0.4 + 0) / 3 ≈ 0.133, a buy of
    // strength 0.133.
    if (score > 0) return MetricSignal(SignalType::buy, score);
    if (score < 0) return MetricSignal(SignalType::sell, -score);
    return MetricSignal(SignalType::neutral, 0);  // 0 or not a number
}

MetricSignal GlobalSignalCalculator::calculateGeneralSignal() const {
    double sum = 0;
    int count = 0;
    for (const TechnicalMetric& m : metrics_) {
        // Metrics without a signal are skipped here, while the category mean still counts them
        // with 0.
        if (!m.signal()) continue;
        sum += signedStrength(m.signal());
        ++count;
    }
    return _mapScoreToSignal(count == 0 ? 0.0 : sum / count);
}

MetricSignal GlobalSignalCalculator::_calculateCategorySignal(TechnicalCategory category) const {
    double sum = 0;
    int count = 0;
    for (const TechnicalMetric& m : metrics_) {
        if (m.category() != category) continue;
        sum += signedStrength(m.signal());
        ++count;
    }
    return _mapScoreToSignal(count == 0 ? 0.0 : sum / count);
}

std::vector<std::pair<QString, MetricSignal>> GlobalSignalCalculator::calculateSpecificSignals() const {
    std::vector<std::pair<QString, MetricSignal>> out;
    for (TechnicalCategory category : categoryOrder)
        out.emplace_back(technicalCategoryText(category, language_), _calculateCategorySignal(category));
    return out;
}

std::vector<GlobalSignal> GlobalSignalCalculator::globalSignals() const {
    std::vector<GlobalSignal> out;
    out.reserve(1 + std::size(categoryOrder));
    out.emplace_back(QString::fromUtf8(kGlobalGeneralSignalText.en), kGlobalGeneralSignalText.in(language_),
                     calculateGeneralSignal());
    const auto specific = calculateSpecificSignals();
    for (size_t i = 0; i < specific.size(); ++i) {
        // Entry i must describe categoryOrder[i]; reordering one without the other mislabels the
        // signals.
        const ThreeLanguageText& text = kGlobalCategorySignalTexts[i];
        out.emplace_back(QString::fromUtf8(text.en), text.in(language_), specific[i].second);
    }
    return out;
}

}  // namespace zt
