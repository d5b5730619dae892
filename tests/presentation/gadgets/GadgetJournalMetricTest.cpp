/*
 * Tests the single-metric journal gadget. GadgetJournalMetric::faceOf turns an analysis summary, a
 * metric and an optional from/to period into a face made of a title, a value text, a gain flag and
 * an optional arrow. riskScoreFace does the same for a bare risk score, and its whole-part and
 * colour rules are checked case by case. Small summaries built here from dated spots drive the
 * face checks in English. The gadget tests then show a real tile in a window, follow the section's
 * period with that same tile, colour the value with the candle up or down colour, and check that
 * long translated titles wrap instead of being cut.
 */
#include "presentation/gadgets/GadgetJournalMetric.h"

#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

#include "presentation/gadgets/GadgetTestSupport.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include <QFontMetricsF>
#include "presentation/theming/ThemeScope.h"
#include "support/AsyncTestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

// All spots are dated in whole days from noon on 1 January 2024, and the summary's fake clock
// stands 100 days later.
const QDateTime metricT0 = QDateTime(QDate(2024, 1, 1), QTime(12, 0));

AnalysisSpot metricTrade(int day, double pnl) {
    AnalysisSpot spot;
    spot.time = metricT0.addDays(day);
    spot.PnL = pnl;
    // A zero P&L counts as a win.
    spot.win = pnl >= 0;
    return spot;
}

// A summary in US dollars over counted trades.
AnalysisSummary metricSummary(std::vector<AnalysisSpot> spots) {
    // An AnalysisSpot(false) is placed first. Afterwards only spots whose index is non-negative
    // are renumbered 1, 2, 3 in order, and any other spot keeps its index.
    spots.insert(spots.begin(), AnalysisSpot(false));
    AnalysisSummary summary(std::make_shared<FakeClock>(metricT0.addDays(100).toMSecsSinceEpoch()));
    summary.currency.code = QStringLiteral("USD");
    summary.currency.symbol = QStringLiteral("$");
    summary.setSpots(std::move(spots));
    int index = 0;
    for (AnalysisSpot& spot : summary.mutableSpots())
        if (spot.index >= 0) spot.index = ++index;
    return summary;
}

JournalMetricFace faceOf(const AnalysisSummary& summary, AnalysisMetrics metric,
                         std::optional<QDateTime> from = std::nullopt, std::optional<QDateTime> to = std::nullopt) {
    // Every face here uses English texts, and from and to default to no bound.
    return GadgetJournalMetric::faceOf(summary, metric, from, to, AppLocalizations::english());
}

}  // namespace

TEST(GadgetJournalMetric, TextsColoursAndArrowsOfEachMetric) {
    // P&L values of 10, 5 and −2.5 give a sum of 12.5 and a win rate of 2 out of 3, or 66.67%.
    // They also give an average of 12.5 / 3, shown as 4.16667.
    AnalysisSummary summary = metricSummary({metricTrade(1, 10), metricTrade(2, 5), metricTrade(3, -2.5)});
    // realized_pnl must show this stored down arrow even though its summed value is a gain.
    summary.realizedPnlDirection = AnalysisDirection::down;
    summary.unrealizedPnl = -3;
    struct Case {
        AnalysisMetrics metric;
        QString title;
        QString value;
        bool gain;
        std::optional<AnalysisDirection> arrow;
    };
    const Case cases[] = {
        {AnalysisMetrics::realized_pnl, "Realized P&L (Σ)", "$ 12.5", true, AnalysisDirection::down},
        {AnalysisMetrics::win_rate, "Win Rate", "66.67%", true, AnalysisDirection::up},
        {AnalysisMetrics::trades_count, "Trades", "3", true, std::nullopt},
        {AnalysisMetrics::biggest_profit, "Biggest profit", "$ 10", true, std::nullopt},
        {AnalysisMetrics::biggest_loss, "Biggest loss", "$ -2.5", false, std::nullopt},
        {AnalysisMetrics::unrealized_pnl, "Unrealized (today)", "$ -3", false, AnalysisDirection::down},
        {AnalysisMetrics::realized_pnl_avg, "Realized P&L Avg", "$ 4.16667", true, AnalysisDirection::up},
        // Transfer, fee and drawdown kinds: only the arrow.
        {AnalysisMetrics::deposit, "", "", true, AnalysisDirection::up},
        {AnalysisMetrics::drawdown_relative, "", "", true, AnalysisDirection::up},
        {AnalysisMetrics::feeOrCommission, "", "", true, AnalysisDirection::up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(enumName(c.metric));
        const JournalMetricFace face = faceOf(summary, c.metric);
        EXPECT_EQ(face.title, c.title);
        EXPECT_EQ(face.value, c.value);
        EXPECT_EQ(face.gain, c.gain);
        EXPECT_EQ(face.arrow, c.arrow);
    }
    // The period counts: after day 2 only the loss is left; before the first trade nothing.
    EXPECT_EQ(faceOf(summary, AnalysisMetrics::realized_pnl, metricT0.addDays(2)).value, QStringLiteral("$ -2.5"));
    // From day 10 on no trade is left. The win rate reads 0.00% and still counts as a gain.
    const JournalMetricFace empty = faceOf(summary, AnalysisMetrics::win_rate, metricT0.addDays(10));
    EXPECT_EQ(empty.value, QStringLiteral("0.00%"));
    EXPECT_TRUE(empty.gain);
    EXPECT_EQ(faceOf(summary, AnalysisMetrics::trades_count, metricT0.addDays(10)).value, QStringLiteral("0"));
    // With to at metricT0 every trade is later, so both amounts read $ 0.
    EXPECT_EQ(faceOf(summary, AnalysisMetrics::biggest_profit, std::nullopt, metricT0).value, QStringLiteral("$ 0"));
    EXPECT_EQ(faceOf(summary, AnalysisMetrics::equity, std::nullopt, metricT0).value, QStringLiteral("$ 0"));
}

// A score keeps only its whole part, so 7.8 shows 7 and 0.3 shows 0. The gain flag holds up to
// exactly 5.0 and is off at 5.4, although both show 5. NaN and infinity show a dash and count as
// no gain.
TEST(GadgetJournalMetric, RiskScoreKeepsItsWholePartAndTurnsRedAboveFive) {
    // One loss gives 7 (the drawdown before any peak is unbounded); a steady series 1.8.
    const AnalysisSummary loss = metricSummary({metricTrade(1, -5)});
    JournalMetricFace face = faceOf(loss, AnalysisMetrics::risk_score);
    EXPECT_EQ(face.title, QStringLiteral("Risk score"));
    EXPECT_EQ(face.value, QStringLiteral("7/10"));
    EXPECT_FALSE(face.gain);
    EXPECT_FALSE(face.arrow);
    const std::tuple<double, QString, bool> scores[] = {{5.0, "5/10", true},   {5.4, "5/10", false},
                                                        {7.8, "7/10", false},  {0.3, "0/10", true},
                                                        {NAN, "—/10", false}, {INFINITY, "—/10", false}};
    for (const auto& [score, text, gain] : scores) {
        SCOPED_TRACE(score);
        face = GadgetJournalMetric::riskScoreFace(score, AppLocalizations::english());
        EXPECT_EQ(face.value, text);
        EXPECT_EQ(face.gain, gain);
    }
}

TEST(GadgetJournalMetric, ShowsTheAnalysisOfTheSectionsPeriodInTheCandleColours) {
    GadgetFixture fixture;
    fixture.addTrade(QStringLiteral("AAPL"), "100", "110", 40);
    fixture.addTrade(QStringLiteral("MSFT"), "100", "105", 20);
    fixture.addTrade(QStringLiteral("TSLA"), "100", "97.5", 5);
    fixture.analyseNow();
    // French texts are used, so the tile's title comes from the French catalogue while the value
    // keeps its dollar format.
    ScopedWindow window(true, AppLocalizations::french());
    auto* gadget = new GadgetJournalMetric(
        fixture.item(QStringLiteral("GadgetJournalMetric"), {}, QStringLiteral("AnalysisMetrics.realized_pnl")),
        fixture.section, fixture.environment());
    window.scope->setContent(gadget);
    window.scope->resize(5 * 44 - 4, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    ASSERT_TRUE(gadget->tile());
    EXPECT_EQ(gadget->tile()->face().title, QStringLiteral("P&L réalisé (Σ)"));
    EXPECT_EQ(gadget->tile()->face().value, QStringLiteral("$ 12.5"));
    EXPECT_EQ(gadget->tile()->valueColor(), toQColor(ThemeManager::candleSticksStyle().upColor));
    // The three trades net 12.5, a gain, so the value takes the candle up colour, and the tile's
    // needed width must not exceed its real width.
    EXPECT_LE(gadget->tile()->neededWidth(), gadget->tile()->width()) << "title, arrow and value fit the tile";

    // The filter's last 10 days hold the loss only; the same tile shows it.
    JournalMetricTile* tile = gadget->tile();
    // Moving from to ten days before the clock leaves only the TSLA loss. The tile object stays
    // the same and switches its value to −2.5 in the candle down colour.
    fixture.section->from.setValue(QDateTime::fromMSecsSinceEpoch(fixture.clock->nowMs()).addDays(-10));
    EXPECT_EQ(gadget->tile(), tile);
    EXPECT_EQ(tile->face().value, QStringLiteral("$ -2.5"));
    EXPECT_EQ(tile->valueColor(), toQColor(ThemeManager::candleSticksStyle().downColor));
    EXPECT_TRUE(gadget->grab().save(screenshotFolder() + "/gadget_metric_fr.png"));
}

// A tile of the catalogue's size (5 cells of the journal grid) beside an eight-figure value: the
// Spanish and French titles do not fit on one line and wrap at their spaces, whole.
TEST(GadgetJournalMetric, ALongTitleBesideALargeValueWrapsRatherThanLosingItsEnd) {
    GadgetFixture fixture;
    // The AAPL close produces an eight-figure P&L, so the value takes much of the 5*44-4 =
    // 216-pixel tile and squeezes the title.
    fixture.addTrade(QStringLiteral("AAPL"), "100", "12345778.91", 100);
    fixture.addTrade(QStringLiteral("MSFT"), "100", "90", 1);
    fixture.analyseNow();
    for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french(), &AppLocalizations::spanish()}) {
        for (const char* metric : {"AnalysisMetrics.realized_pnl", "AnalysisMetrics.realized_pnl_avg"}) {
            for (const bool dark : {true, false}) {
                SCOPED_TRACE(texts->languageCode().toStdString() + " " + metric + (dark ? " dark" : " light"));
                ScopedWindow window(dark, *texts);
                auto* gadget = new GadgetJournalMetric(
                    fixture.item(QStringLiteral("GadgetJournalMetric"), {}, QString::fromLatin1(metric)), fixture.section,
                    fixture.environment());
                window.scope->setContent(gadget);
                window.scope->resize(5 * 44 - 4, 40);
                window.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
                JournalMetricTile* tile = gadget->tile();
                ASSERT_TRUE(tile);
                const QString shown = tile->shownTitle();
                // No ellipsis character may appear, and joining the shown lines with spaces must
                // give back the whole title, so wrapping only breaks at spaces.
                EXPECT_FALSE(shown.contains(QChar(0x2026))) << shown.toStdString();
                EXPECT_EQ(QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')), tile->face().title);
                // The title font is rebuilt here as the chart body font at size 10 and weight 500.
                // Each shown line is measured against the title box's width, and the line count
                // times the line spacing is measured against the tile's height.
                const QFontMetricsF metrics(ApplicationTheme::chartOf(tile).body.withSize(10).withWeight(500).font());
                const QStringList lines = shown.split(QLatin1Char('\n'));
                for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), tile->titleBox().width());
                EXPECT_LE(lines.size() * metrics.lineSpacing(), tile->height());
                EXPECT_TRUE(gadget->grab().save(screenshotFolder() + QStringLiteral("/gadget_metric_long_%1_%2_%3.png")
                                                                         .arg(texts->languageCode(),
                                                                              QString::fromLatin1(metric).section('.', 1),
                                                                              dark ? "dark" : "light")));
            }
        }
    }
}
