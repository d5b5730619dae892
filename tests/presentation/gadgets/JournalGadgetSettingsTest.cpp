/*
 * Tests the settings text helpers of the journal gadgets: the list of visible spot kinds written
 * to and read from a JSON status, the distribution choice of metric and aggregate with its list
 * index, and the distribution content that decides which tickers are kept and how their tiles are
 * sized, toned and labelled. Reading returns an empty optional for any text it cannot accept, so
 * callers can keep their defaults.
 */
#include "presentation/gadgets/JournalGadgetSettings.h"

#include "l10n/AppLocalizations.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace zt;

namespace {
using Kinds = std::vector<AnalysisSpotType>;
}

TEST(JournalGadgetSettingsTest, VisibleKindsWriteAndReadTheirSettingsText) {
    // The full list in its default order of six kinds.
    Kinds kinds = journalAllSpotTypes();
    EXPECT_EQ(journalSpotTypesStatus(kinds),
              R"({"visibleSpotsTypes":"trade,dividend,feeOrCommission,deposit,withdraw,exchange"})");
    // "Trades" off and on again: it comes back at the end.
    journalToggleSpotType(kinds, AnalysisSpotType::trade);
    // Toggling a kind off removes it, and toggling it on appends it at the end.
    journalToggleSpotType(kinds, AnalysisSpotType::trade);
    EXPECT_EQ(journalSpotTypesStatus(kinds),
              R"({"visibleSpotsTypes":"dividend,feeOrCommission,deposit,withdraw,exchange,trade"})");
    EXPECT_EQ(journalSpotTypesStatus({}), R"({"visibleSpotsTypes":""})");

    EXPECT_EQ(journalSpotTypesFromStatus(R"({"visibleSpotsTypes":"trade,deposit"})"),
              (Kinds{AnalysisSpotType::trade, AnalysisSpotType::deposit}));
    // An empty list is readable and gives no kinds, unlike an unreadable text.
    EXPECT_EQ(journalSpotTypesFromStatus(R"({"visibleSpotsTypes":""})"), Kinds{});
    // Unreadable texts: the caller keeps all six.
    for (const char* bad : {"not json", "[1]", R"({"other":"trade"})", R"({"visibleSpotsTypes":3})",
                            R"({"visibleSpotsTypes":"trade,bogus"})"})
        EXPECT_FALSE(journalSpotTypesFromStatus(bad)) << bad;
}

TEST(JournalGadgetSettingsTest, DistributionChoiceWritesAndReadsItsSettingsText) {
    // The default choice writes realized_pnl with sum and sits at index 0.
    EXPECT_EQ(journalDistributionStatus({}), R"({"metric":"realized_pnl", "aggregate":"sum"})");
    EXPECT_EQ(journalDistributionIndex({}), 0);
    const auto winRate = journalDistributionFromStatus(R"({"metric":"win_rate", "aggregate":"rate"})");
    ASSERT_TRUE(winRate);
    EXPECT_EQ(journalDistributionIndex(*winRate), 3);
    // Rejected in turn: empty text, broken JSON, a missing aggregate, an unknown metric, and a
    // known metric with an aggregate that does not go with it.
    for (const char* bad : {"", "{", R"({"metric":"realized_pnl"})", R"({"metric":"nope", "aggregate":"sum"})",
                            R"({"metric":"equity", "aggregate":"sum"})"})
        EXPECT_FALSE(journalDistributionFromStatus(bad)) << bad;
}

TEST(JournalGadgetSettingsTest, DistributionKeepsTickersByTheChoiceAndLabelsTheirTiles) {
    // The second field is the dividend, then win and loss amounts, win and loss counts, and the
    // share.
    const std::vector<TickerSummary> summaries{{"WIN", 5, 300, -100, 2, 1, 0.5},
                                               {"EVEN", 0, 100, -100, 1, 1, 0},
                                               {"LOSE", 0, 0, -1234, 0, 3, -1},
                                               {"DIV", 40, 0, 0, 0, 0, 0}};
    const JournalDistributionChoice sum{}, avg{AnalysisMetrics::realized_pnl, AnalysisAggregate::avg},
        dividends{AnalysisMetrics::dividend, AnalysisAggregate::sum},
        rate{AnalysisMetrics::win_rate, AnalysisAggregate::rate};
    auto symbols = [&](const JournalDistributionChoice& choice) {
        QStringList out;
        for (const TickerSummary& s : journalDistributionContent(summaries, choice).kept) out << s.symbol;
        return out.join(',');
    };
    // EVEN nets to zero and DIV has no trade PnL, so only WIN and LOSE remain.
    EXPECT_EQ(symbols(sum), "WIN,LOSE");  // cancelled out: left out
    EXPECT_EQ(symbols(avg), "WIN,LOSE");
    EXPECT_EQ(symbols(dividends), "WIN,DIV");
    // The rate keeps tickers with a win (WIN and EVEN); LOSE has none and DIV has no trades.
    EXPECT_EQ(symbols(rate), "WIN,EVEN");
    // The total adds magnitudes: 200 for WIN plus 1234 for LOSE.
    EXPECT_DOUBLE_EQ(journalDistributionContent(summaries, sum).total, 200 + 1234);
    EXPECT_DOUBLE_EQ(journalDistributionContent({}, sum).total, 0);

    const QColor up(Qt::green), down(Qt::red);
    const auto& english = AppLocalizations::english();
    const auto pnl = journalDistributionNodes(journalDistributionContent(summaries, sum).kept, sum, up, down, english);
    ASSERT_EQ(pnl.size(), 2u);
    // Tile size is the magnitude, while the sign sets the down tone.
    EXPECT_DOUBLE_EQ(pnl[1].value, 1234);
    EXPECT_EQ(pnl[1].color, down);
    // Large amounts are abbreviated, so -1234 reads "-1K", while 200 keeps two decimals.
    EXPECT_EQ(pnl[1].label, "LOSE\nAmount: -1K");
    EXPECT_EQ(pnl[0].label, "WIN\nAmount: 200.00");
    const auto average = journalDistributionNodes({summaries[2]}, avg, up, down, english);
    // The average loss is -1234 over 3 losses, a magnitude of 411.33.
    EXPECT_NEAR(average[0].value, 411.33, 0.01);
    EXPECT_EQ(average[0].color, down);
    const auto wins = journalDistributionNodes({summaries[0]}, rate, up, down, english);
    // A rate tile is sized by the win count, 2, and labelled with 2 of 3 trades, 66.67%.
    EXPECT_DOUBLE_EQ(wins[0].value, 2);
    EXPECT_EQ(wins[0].label, "WIN\nWin rate: 66.67%");
    EXPECT_EQ(journalDistributionNodes({summaries[0]}, rate, up, down, AppLocalizations::french())[0].label,
              "WIN\nTaux de gain : 66.67%");
}
