/*
 * Checks how GlobalSignalCalculator folds the signals of technical metrics into one overall
 * signal, five per-category signals and the six named global signals that combine them. Each test
 * builds metrics from only a category and an optional signal, with every other field fixed, so
 * those two alone drive the result. The expected strengths show buys scoring positive, sells
 * negative and neutrals zero. The scores are averaged and turned back into a type and a strength.
 */
#include <gtest/gtest.h>

#include "l10n/AppLocalizations.h"
#include "services/metrics/GlobalSignalCalculator.h"

namespace zt {
namespace {

struct GlobalSignalCase {
    TechnicalCategory category;
    std::optional<MetricSignal> signal;
};

std::vector<TechnicalMetric> globalMetrics(const std::vector<GlobalSignalCase>& cases) {
    std::vector<TechnicalMetric> out;
    // Id, name and value are fixed placeholders; only the signal and the category matter to the
    // calculator.
    for (const auto& c : cases) out.emplace_back("X", "X", 1.0, c.signal, c.category, TechnicalMetric::Texts{});
    return out;
}

MetricSignal globalBuy(double s) { return MetricSignal(SignalType::buy, s); }
MetricSignal globalSell(double s) { return MetricSignal(SignalType::sell, s); }
MetricSignal globalNeutral(double s) { return MetricSignal(SignalType::neutral, s); }

TEST(GlobalSignalCalculatorTest, OverallAndCategoryScores) {
    using C = TechnicalCategory;
    // Overall for the second case: (0.6 - 0.2 + 0) / 3 = 0.4 / 3, a buy because the sum is
    // positive; the neutral signal counts in the divisor with score 0.
    const struct {
        const char* name;
        // A metric without a signal is left out of the overall average, 0.8 / 1 = 0.8, but still
        // counts in its category's divisor, 0.8 / 2 = 0.4.
        std::vector<GlobalSignalCase> metrics;
        // An equal buy and sell cancel to 0, which reads as neutral; a lone sell of 0.05 still
        // reads as sell, so a small nonzero average keeps its direction.
        SignalType overall;
        // A volume metric moves the overall signal but leaves the trend category neutral with
        // strength 0.
        double overallStrength;
        SignalType trend;  // the trend category's signal
        double trendStrength;
    } cases[] = {
        {"no metrics", {}, SignalType::neutral, 0, SignalType::neutral, 0},
        {"buy 0.6, sell 0.2, neutral 0.5",
         {{C::trend, globalBuy(0.6)}, {C::trend, globalSell(0.2)}, {C::trend, globalNeutral(0.5)}},
         SignalType::buy, 0.4 / 3, SignalType::buy, 0.4 / 3},
        {"a member without signal counts in its category only",
         {{C::trend, globalBuy(0.8)}, {C::trend, std::nullopt}}, SignalType::buy, 0.8, SignalType::buy, 0.4},
        {"a single small sell", {{C::trend, globalSell(0.05)}}, SignalType::sell, 0.05, SignalType::sell, 0.05},
        {"buy 0.5 against sell 0.5", {{C::trend, globalBuy(0.5)}, {C::trend, globalSell(0.5)}}, SignalType::neutral, 0,
         SignalType::neutral, 0},
        {"other categories leave the trend alone", {{C::volume, globalBuy(0.3)}}, SignalType::buy, 0.3,
         SignalType::neutral, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto metrics = globalMetrics(c.metrics);
        const GlobalSignalCalculator calculator(metrics, AppLocalizations::english());
        const MetricSignal overall = calculator.calculateGeneralSignal();
        EXPECT_EQ(overall.type(), c.overall);
        EXPECT_NEAR(overall.strength(), c.overallStrength, 1e-12);
        const auto specific = calculator.calculateSpecificSignals();
        // There are five categories, trend first, whatever metrics are given.
        ASSERT_EQ(specific.size(), 5u);
        EXPECT_EQ(specific[0].first, "Trend");
        EXPECT_EQ(specific[0].second.type(), c.trend);
        EXPECT_NEAR(specific[0].second.strength(), c.trendStrength, 1e-12);
        EXPECT_EQ(calculator.globalSignals().size(), 6u) << "six signals even without metrics";
    }
}

TEST(GlobalSignalCalculatorTest, SixNamedSignalsInEachLanguage) {
    const auto metrics = globalMetrics({{TechnicalCategory::supportResistance, globalSell(0.7)},
                                        {TechnicalCategory::momentum, globalBuy(0.2)}});
    // The English names are the ids in every language.
    const QStringList english{"General Signal", "Trend Signal", "Momentum Signal", "Volatility Signal",
                              "Volume Signal", "Support/Resistance Signal"};
    const QStringList french{"Signal général",   "Signal de tendance", "Signal de momentum", "Signal de volatilité",
                             "Signal de volume", "Signal de support/résistance"};
    const QStringList spanish{"Señal General",       "Señal de Tendencia", "Señal de Momentum",
                              "Señal de Volatilidad", "Señal de Volumen",  "Señal de Soporte/Resistencia"};
    const auto inFrench = GlobalSignalCalculator(metrics, AppLocalizations::french()).globalSignals();
    const auto inSpanish = GlobalSignalCalculator(metrics, AppLocalizations::spanish()).globalSignals();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(inFrench[size_t(i)].id(), english[i]);
        EXPECT_EQ(inFrench[size_t(i)].name(), french[i]);
        EXPECT_EQ(inSpanish[size_t(i)].name(), spanish[i]);
    }
    EXPECT_EQ(inFrench[0].signal().type(), SignalType::sell);
    // Overall: (0.2 - 0.7) / 2 = -0.25, a sell of strength 0.25.
    EXPECT_NEAR(inFrench[0].signal().strength(), 0.25, 1e-12);
    // Global signals 1 to 5 follow the category order trend, momentum, volatility, volume,
    // support/resistance. So index 2 is momentum and index 5 is support/resistance, and each
    // equals the signal of its lone metric.
    EXPECT_EQ(inFrench[2].signal(), globalBuy(0.2));
    EXPECT_EQ(inFrench[5].signal(), globalSell(0.7));
    // Trend has no metrics and reads neutral with strength 0.
    EXPECT_EQ(inFrench[1].signal(), globalNeutral(0));
    const auto categories = GlobalSignalCalculator(metrics, AppLocalizations::french()).calculateSpecificSignals();
    // Category names from calculateSpecificSignals are localized too, in the same order: index 2
    // is volatility and index 4 is support/resistance.
    EXPECT_EQ(categories[2].first, "Volatilité");
    EXPECT_EQ(categories[4].first, "Support/Résistance");
}

}  // namespace
}  // namespace zt
