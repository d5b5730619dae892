#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorCandles.h"

namespace zt {
namespace {

constexpr size_t kSix = IndicatorCandles::kValues;

std::vector<double> candleValues(double time, double close) { return {time, close, close, close + 1, close - 1, 5}; }

std::vector<double> valuesOf(const IndicatorCandles& c) {
    std::vector<double> out;
    for (const auto part : c.parts()) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Live updates as they come: the newest bar moves, bars open (enough of them to pass the bound
// of candles held apart), and at each step the candles hold what a whole read would, tell how
// far they match each earlier step they came from, and tell nothing of unrelated candles.
TEST(IndicatorCandles, LiveUpdatesHoldTheWholeValuesAndKnowHowMuchOfEachEarlierStepStays) {
    std::vector<double> reference;
    for (int i = 0; i < 200; ++i) {
        const auto bar = candleValues(i, 100 + i);
        reference.insert(reference.end(), bar.begin(), bar.end());
    }
    auto first = std::make_shared<const IndicatorCandles>(std::make_shared<const std::vector<double>>(reference));
    std::vector<std::pair<IndicatorCandlesPtr, std::vector<double>>> steps{{first, reference}};
    for (int step = 1; step <= 1200; ++step) {
        const auto& [last, lastValues] = steps.back();
        const bool opens = step % 3 != 1;
        std::vector<double> values = lastValues;
        std::vector<double> tail = candleValues(values[values.size() - kSix], 50 + step);  // the newest moves
        if (opens) {
            const auto opened = candleValues(values[values.size() - kSix] + 1, 60 + step);
            tail.insert(tail.end(), opened.begin(), opened.end());
        }
        values.resize(values.size() - kSix);
        values.insert(values.end(), tail.begin(), tail.end());
        auto next = std::make_shared<const IndicatorCandles>(last, last->size() - kSix, tail);
        ASSERT_EQ(valuesOf(*next), values) << "step " << step;
        ASSERT_EQ(*next->series(), values) << "step " << step;
        ASSERT_EQ(next->newest()[1], 50 + step + (opens ? 10 : 0)) << "step " << step;
        // Every earlier step still known: the same start is exactly where the values first differ.
        for (size_t back = 1; back <= 3 && back <= steps.size(); ++back) {
            const auto& [earlier, earlierValues] = steps[steps.size() - back];
            size_t firstDiffering = 0;
            while (firstDiffering < std::min(values.size(), earlierValues.size()) &&
                   values[firstDiffering] == earlierValues[firstDiffering])
                ++firstDiffering;
            const std::optional<size_t> same = next->sameStart(earlier);
            ASSERT_TRUE(same.has_value()) << "step " << step << " back " << back;
            EXPECT_LE(*same, firstDiffering) << "step " << step << " back " << back;
            EXPECT_GE(*same, earlierValues.size() - kSix) << "step " << step << " back " << back;
        }
        steps.emplace_back(std::move(next), std::move(values));
    }
    EXPECT_FALSE(steps.back().first->sameStart(first).has_value()) << "too many steps back to tell";
    auto unrelated = std::make_shared<const IndicatorCandles>(std::make_shared<const std::vector<double>>(reference));
    EXPECT_FALSE(first->sameStart(unrelated).has_value());
}

TEST(IndicatorCandles, TheNewestGivenAgainIsTheSameOnlyWhenItsValuesAre) {
    std::vector<double> values;
    for (int i = 0; i < 10; ++i) {
        const auto bar = candleValues(i, 10 + i);
        values.insert(values.end(), bar.begin(), bar.end());
    }
    auto base = std::make_shared<const IndicatorCandles>(std::make_shared<const std::vector<double>>(values));
    const std::vector<double> newest(values.end() - kSix, values.end());
    auto again = std::make_shared<const IndicatorCandles>(base, base->size() - kSix, newest);
    EXPECT_TRUE(again->sameAs(base));
    std::vector<double> moved = newest;
    moved[2] += 0.5;
    EXPECT_FALSE(std::make_shared<const IndicatorCandles>(base, base->size() - kSix, moved)->sameAs(base));
    // An older candle given again changed: the same start says where to read from.
    std::vector<double> olderMoved(values.end() - 2 * kSix, values.end());
    olderMoved[1] = -1;
    auto older = std::make_shared<const IndicatorCandles>(base, base->size() - 2 * kSix, olderMoved);
    EXPECT_FALSE(older->sameAs(base));
    EXPECT_EQ(older->sameStart(base), base->size() - 2 * kSix);
    // Equal values of unrelated candles are not known to be the same without reading them.
    auto unrelated = std::make_shared<const IndicatorCandles>(std::make_shared<const std::vector<double>>(values));
    EXPECT_FALSE(unrelated->sameAs(base));
}

}  // namespace
}  // namespace zt
