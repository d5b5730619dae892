/*
 * Checks the whole catalogue that TechnicalCalculator::calculate produces on hourly bars. It
 * compares the order and count of ids with technicalMetricIds and tests the fewest bars each
 * metric needs against a local table. It also checks the category, complexity and trading styles
 * each metric carries, which texts follow the language, and that flat, zero or volume-less series
 * give only finite figures. Series come from the randomWalk and newestFirst fixtures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "MetricFixtures.h"
#include "l10n/AppLocalizations.h"
#include "services/metrics/TechnicalCalculator.h"
#include "services/metrics/TechnicalDescriptions.h"

namespace zt {
namespace {

using test::randomWalk;

// Every catalogue test uses the hourly timeframe; only the bars and the language vary.
std::vector<TechnicalMetric> technicalMetricsOf(const std::vector<CandleStick>& bars,
                                                const AppLocalizations& language = AppLocalizations::english()) {
    return TechnicalCalculator(bars, QStringLiteral("InstrumentTimeframe.h1"), language).calculate();
}

QStringList technicalIdsOf(const std::vector<TechnicalMetric>& metrics) {
    QStringList ids;
    for (const auto& m : metrics) ids << m.id();
    return ids;
}

// The fewest bars each metric needs.
const std::map<QString, int>& technicalMinimumBars() {
    static const std::map<QString, int> bars = [] {
        std::map<QString, int> m;
        for (const char* id : {"MACD Line", "MACD Signal", "MACD Histogram"}) m[id] = 67;
        for (const char* id : {"BB Middle", "BB Upper", "BB Lower", "BB Width", "BB %B", "CCI", "CMF", "VWAP"}) m[id] = 20;
        for (const char* id : {"Ichimoku Tenkan-sen", "Ichimoku Kijun-sen", "Ichimoku Senkou Span A",
                               "Ichimoku Senkou Span B", "Ichimoku Tenkan-Kijun Signal", "Ichimoku Price-Cloud Signal"})
            m[id] = 52;
        for (const char* id : {"Pivot Point", "Resistance 1", "Support 1"}) m[id] = 1;
        for (const char* id : {"RSI", "Momentum", "ATR", "ADX", "DMI"}) m[id] = 15;
        for (const char* id : {"Stochastic %K", "Williams %R", "Volatility"}) m[id] = 14;
        // Commas chain several assignments into one statement.
        m["SMA10"] = 10, m["SMA20"] = 20, m["SMA50"] = 50, m["SMA100"] = 100, m["SMA200"] = 200;
        m["Parabolic SAR"] = 2, m["Awesome Oscillator"] = 34, m["Bull Bear Power"] = 13;
        m["Ultimate Oscillator"] = 29, m["Ichimoku Base Line"] = 26, m["Hull Moving Average"] = 9;
        return m;
    }();
    return bars;
}

TEST(TechnicalCatalogueTest, TwoHundredBarsGiveEveryMetricInCatalogueOrder) {
    // 200 bars reach the largest minimum, SMA200's, so every metric appears, in catalogue order.
    const auto metrics = technicalMetricsOf(randomWalk(200, 5));
    EXPECT_EQ(technicalIdsOf(metrics), technicalMetricIds());
    EXPECT_EQ(technicalMetricIds().size(), 39);
    int signalled = 0;
    for (const auto& m : metrics) signalled += m.signal().has_value();
    // The other 12 metrics come as figures without a signal.
    EXPECT_EQ(signalled, 27);
}

// Each operation gives nothing below its bars, and the others keep their order.
TEST(TechnicalCatalogueTest, MetricsAppearFromTheirNumberOfBars) {
    // Counts sit on each distinct minimum and one below it, plus 0 and 260, so each metric is seen
    // both just missing and just reached.
    for (int count : {0, 1, 2, 8, 9, 12, 13, 14, 15, 19, 20, 25, 26, 28, 29, 33, 34, 51, 52, 66, 67, 199, 200, 260}) {
        SCOPED_TRACE(count);
        QStringList expected;
        for (const QString& id : technicalMetricIds())
            if (count > 0 && count >= technicalMinimumBars().at(id)) expected << id;
        EXPECT_EQ(technicalIdsOf(technicalMetricsOf(randomWalk(count, 9))), expected);
    }
    // 51 bars lack the 11 metrics that need more: three MACD needing 67, six Ichimoku needing 52,
    // SMA100 and SMA200, so 39 − 11 = 28 remain.
    EXPECT_EQ(technicalMetricsOf(randomWalk(51, 9)).size(), 28u);
    // A single bar is enough only for the pivot levels.
    EXPECT_EQ(technicalIdsOf(technicalMetricsOf(randomWalk(1, 9))),
              QStringList({"Pivot Point", "Resistance 1", "Support 1"}));
}

TEST(TechnicalCatalogueTest, MetricsCarryTheirCategoryComplexityAndStyles) {
    // Trading-style sets shared by several rows.
    const QStringList a{"Scalping", "Day Trading", "Swing Trading", "Investing"};
    const QStringList b{"Swing Trading", "Investing"};
    const QStringList c{"Scalping", "Day Trading"};
    const QStringList d{"Scalping", "Day Trading", "Swing Trading"};
    const struct {
        const char* id;
        TechnicalCategory category;
        const char* categoryName;
        const char* complexity;
        QStringList styles;
    } rows[] = {
        {"RSI", TechnicalCategory::momentum, "Momentum", "Simple", a},
        {"MACD Histogram", TechnicalCategory::momentum, "Momentum", "Intermediate", b},
        {"SMA50", TechnicalCategory::trend, "Trend", "Simple", c},
        {"BB %B", TechnicalCategory::volatility, "Volatility", "Intermediate", b},
        {"Momentum", TechnicalCategory::momentum, "Momentum", "Simple", a},
        {"Volatility", TechnicalCategory::volatility, "Volatility", "Intermediate", b},
        {"Ichimoku Price-Cloud Signal", TechnicalCategory::trend, "Trend", "Advanced", b},
        {"Parabolic SAR", TechnicalCategory::trend, "Trend", "Intermediate", b},
        {"ATR", TechnicalCategory::volatility, "Volatility", "Intermediate", b},
        {"VWAP", TechnicalCategory::volume, "Volume", "Intermediate", b},
        {"Support 1", TechnicalCategory::supportResistance, "Support/Resistance", "Simple", d},
        {"Bull Bear Power", TechnicalCategory::trend, "Trend", "Intermediate", b},
        {"Ichimoku Base Line", TechnicalCategory::trend, "Trend", "Advanced", b},
    };
    const auto metrics = technicalMetricsOf(randomWalk(200, 5));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const auto it = std::find_if(metrics.begin(), metrics.end(), [&](const auto& m) { return m.id() == row.id; });
        ASSERT_NE(it, metrics.end());
        // In English each metric's name equals its id.
        EXPECT_EQ(it->name(), row.id);
        EXPECT_EQ(it->category(), row.category);
        EXPECT_EQ(it->categoryName(), row.categoryName);
        EXPECT_EQ(it->complexity(), row.complexity);
        EXPECT_EQ(it->tradingStyles(), row.styles);
    }
    std::map<TechnicalCategory, int> perCategory;
    for (const auto& m : metrics) ++perCategory[m.category()];
    // Category counts over the 200-bar run: 10 + 17 + 7 + 2 + 3 = 39, the whole catalogue.
    EXPECT_EQ(perCategory[TechnicalCategory::momentum], 10);
    EXPECT_EQ(perCategory[TechnicalCategory::trend], 17);
    EXPECT_EQ(perCategory[TechnicalCategory::volatility], 7);
    EXPECT_EQ(perCategory[TechnicalCategory::volume], 2);
    EXPECT_EQ(perCategory[TechnicalCategory::supportResistance], 3);
}

// Only the volatility metric's name follows the language; ids and figures stay.
TEST(TechnicalCatalogueTest, TextsFollowTheLanguageOfTheComputation) {
    const auto bars = randomWalk(200, 5);
    // The English run on the same bars is the baseline that each language is compared with element
    // by element.
    const auto english = technicalMetricsOf(bars);
    const struct {
        // Bound to the shared localisation objects, not copies.
        const AppLocalizations& language;
        const char* volatility;
        const char* trend;
        const char* advanced;
        QStringList setA;
    } languages[] = {
        {AppLocalizations::french(), "Volatilité", "Tendance", "Avancé",
         {"Scalping", "Day Trading", "Swing Trading", "Investissement"}},
        {AppLocalizations::spanish(), "Volatilidad", "Tendencia", "Avanzado",
         {"Scalping", "Trading Diario", "Swing Trading", "Inversión"}},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language.languageCode().toStdString());
        const auto metrics = technicalMetricsOf(bars, l.language);
        // Same ids in the same order, so index i pairs the same metric in both runs.
        ASSERT_EQ(technicalIdsOf(metrics), technicalIdsOf(english));
        for (size_t i = 0; i < metrics.size(); ++i) {
            const auto& m = metrics[i];
            // Values and signals compare exactly, because the language must not reach the
            // arithmetic.
            EXPECT_EQ(m.value(), english[i].value());
            EXPECT_EQ(m.signal(), english[i].signal());
            EXPECT_EQ(m.category(), english[i].category());
            if (m.id() == "Volatility") {
                EXPECT_EQ(m.name(), QString::fromUtf8(l.volatility));
                // Volatility is both a metric and a category, so its name and category name
                // translate to the same word.
                EXPECT_EQ(m.categoryName(), QString::fromUtf8(l.volatility));
            } else {
                EXPECT_EQ(m.name(), m.id());
            }
            if (m.id() == "Ichimoku Base Line") {
                EXPECT_EQ(m.categoryName(), QString::fromUtf8(l.trend));
                EXPECT_EQ(m.complexity(), QString::fromUtf8(l.advanced));
            }
            if (m.id() == "RSI") {
                EXPECT_EQ(m.tradingStyles(), l.setA);
            }
        }
    }
}

// Flat, zero and volume-less series: no figure that is not finite, no saturated strength out of
// a division by nothing.
TEST(TechnicalCatalogueTest, DegenerateSeriesGiveOnlyFiniteFigures) {
    const auto flat = [](double high, double low, double close, std::optional<double> volume) {
        // Two hundred identical bars, enough for every metric, passed through newestFirst.
        return test::newestFirst(std::vector<test::Bar>(200, test::Bar{high, low, close, volume}));
    };
    // Closes at the low of every bar truly saturate the volume signals; the others move nothing.
    const struct {
        const char* name;
        std::vector<CandleStick> bars;
        // When false, strengths are not checked, only finiteness.
        bool flat;
    } series[] = {
        {"flat", flat(100, 100, 100, 1000), true},
        {"flat closes", flat(101, 99, 100, 1000), true},
        {"zero prices", flat(0, 0, 0, 1000), true},
        {"zero closes at the low", flat(1, 0, 0, 1000), false},
        {"no volume", flat(101, 99, 100, std::nullopt), true},
    };
    for (const auto& s : series) {
        SCOPED_TRACE(s.name);
        for (const auto& m : technicalMetricsOf(s.bars)) {
            SCOPED_TRACE(m.id().toStdString());
            EXPECT_TRUE(std::isfinite(m.value()));
            if (m.signal() && s.flat) {
                EXPECT_LT(m.signal()->strength(), 1.0);
            }
        }
    }
    // On the fully flat series five metrics are left out rather than given a figure, and RSI with
    // no gains or losses sits at 50, neutral at 0.
    const auto metrics = technicalMetricsOf(series[0].bars);
    const QStringList ids = technicalIdsOf(metrics);
    for (const char* absent : {"BB %B", "Stochastic %K", "Williams %R", "ADX", "CCI"})
        EXPECT_FALSE(ids.contains(absent)) << absent;
    const auto rsi = std::find_if(metrics.begin(), metrics.end(), [](const auto& m) { return m.id() == "RSI"; });
    ASSERT_NE(rsi, metrics.end());
    EXPECT_EQ(rsi->value(), 50);
    EXPECT_EQ(rsi->signal(), MetricSignal(SignalType::neutral, 0));
}

}  // namespace
}  // namespace zt
