/*
 * Compares TechnicalCalculator's figures with those of a Node script,
 * tests/tools/metrics_oracle.js, run once over all fixtures. Each fixture is sent as a JSON array
 * of [high, low, close, volume] rows in the bars' own order. The script answers with one object
 * per fixture keyed by metric id. Every metric the calculator gives, except the derived ones, must
 * match within a relative 1e-9, and the reference may hold no id the calculator left out.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "MetricFixtures.h"
#include "l10n/AppLocalizations.h"
#include "services/metrics/TechnicalCalculator.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

// Metrics made of others' figures or of bar 0 alone, which the reference libraries do not give.
const QStringList kTechnicalDerivedIds{"Ichimoku Senkou Span A", "Ichimoku Senkou Span B",
                                       "Ichimoku Tenkan-Kijun Signal", "Ichimoku Price-Cloud Signal",
                                       "Pivot Point", "Resistance 1", "Support 1"};

QJsonArray technicalOracleInput(const std::vector<CandleStick>& bars) {
    QJsonArray list;
    // A missing volume is sent as 0.
    for (const auto& b : bars) list.append(QJsonArray{b.high, b.low, b.close, b.volume.value_or(0.0)});
    return list;
}

// The shared fixtures: a 300-bar random walk, one with bars lacking volume or range, and short
// series that cut the windows (the Parabolic SAR over fewer than 10 bars among them).
TEST(TechnicalOracleTest, MetricsMatchTheReferenceLibraries) {
    const struct {
        const char* name;
        std::vector<CandleStick> bars;
    } fixtures[] = {
        {"random walk", test::randomWalk(300, 7)},
        {"gaps", test::randomWalk(300, 11, true)},
        {"67 bars", test::randomWalk(67, 13)},
        {"29 bars with gaps", test::randomWalk(29, 17, true)},
        {"6 bars", test::randomWalk(6, 19)},
    };
    QJsonArray input;
    for (const auto& f : fixtures) input.append(technicalOracleInput(f.bars));
    const QByteArray output = test::runNode({test::sourcePath(QStringLiteral("tests/tools/metrics_oracle.js"))},
                                            QJsonDocument(input).toJson(QJsonDocument::Compact));
    const QJsonArray references = QJsonDocument::fromJson(output).array();
    // On a count mismatch, the first 500 bytes of the script's output are printed to show what it
    // returned.
    ASSERT_EQ(references.size(), int(std::size(fixtures))) << output.left(500).toStdString();

    for (size_t f = 0; f < std::size(fixtures); ++f) {
        SCOPED_TRACE(fixtures[f].name);
        const QJsonObject reference = references[int(f)].toObject();
        const auto metrics = TechnicalCalculator(fixtures[f].bars, QStringLiteral("InstrumentTimeframe.h1"),
                                                 AppLocalizations::english())
                                 .calculate();
        int compared = 0;
        for (const auto& m : metrics) {
            SCOPED_TRACE(m.id().toStdString());
            if (kTechnicalDerivedIds.contains(m.id())) continue;
            // Every metric outside the derived list must have a reference value, including those
            // from short series.
            ASSERT_TRUE(reference.contains(m.id()));
            const double expected = reference.value(m.id()).toDouble();
            // The bound scales with the larger magnitude, so two zeros must match exactly.
            EXPECT_LE(std::abs(m.value() - expected), 1e-9 * std::max(std::abs(expected), std::abs(m.value())))
                << "ours " << m.value() << ", reference " << expected;
            ++compared;
        }
        // Every compared id was found in the reference, so equal counts mean the reference holds
        // no extra key.
        EXPECT_EQ(compared, reference.size()) << "a reference value has no metric of ours";
    }
}

}  // namespace
}  // namespace zt
