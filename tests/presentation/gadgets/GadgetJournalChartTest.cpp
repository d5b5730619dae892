/*
 * Tests the journal chart gadgets for metric trends, metrics per period and drawdown, each built
 * through one ChartGadgetWindow template over a fixture with three analysed trades. Each gadget
 * reads its metric, an optional aggregate and a date unit from the item's status JSON. When that
 * status is empty or unreadable, it writes its defaults back. It shows its choices as a title and
 * as toggled metric and unit buttons. Clicks on those buttons change the chart and the stored
 * status. A change of the section's period redraws the existing chart under the same title widget.
 * Screenshots at the smallest widths check that no button is squeezed or clipped.
 */
#include "presentation/gadgets/GadgetJournalChart.h"

#include <QTest>
#include <gtest/gtest.h>

#include "presentation/gadgets/GadgetTestSupport.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "support/AsyncTestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

// A chart gadget of 15 × 8 cells in a shown window, after a completed analysis.
template <typename Gadget>
struct ChartGadgetWindow {
    // The window measures cells×44−4 pixels on each side, which is 656 by 348 for the default 15×8
    // cells. After the window is exposed, pending events run once more before the tests inspect
    // the chart.
    ChartGadgetWindow(GadgetFixture& fixture, const QString& status, const AppLocalizations& texts = AppLocalizations::english(),
                      bool dark = true, QSize cells = QSize(15, 8))
        : window(dark, texts) {
        item = fixture.item(QStringLiteral("Chart"), status);
        gadget = new Gadget(item, fixture.section, fixture.environment());
        auto* panel = new PanelTheme(PanelThemeLevel::level1, gadget);
        panel->setAutoFillBackground(true);
        window.scope->setContent(panel);
        window.scope->resize(cells.width() * 44 - 4, cells.height() * 44 - 4);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.scope));
        QApplication::processEvents();
    }
    // Metric buttons are collected before unit buttons, so expected lists read metric text first
    // and unit text second, for example {"P&L (Σ)", "month"}.
    QStringList toggled() const {
        QStringList texts;
        for (ClickableItem* button : gadget->metricButtons())
            if (button->isToggled()) texts << button->text();
        for (ClickableItem* button : gadget->unitButtons())
            if (button->isToggled()) texts << button->text();
        return texts;
    }

    ScopedWindow window;
    EditableLayoutItemPtr item;
    Gadget* gadget = nullptr;
};

// Three trades, with MSFT closing below its open, are analysed at once so that every gadget starts
// from a completed analysis.
void chartGadgetFixtureTrades(GadgetFixture& fixture) {
    fixture.addTrade(QStringLiteral("AAPL"), "100", "110", 200);
    fixture.addTrade(QStringLiteral("MSFT"), "100", "90", 100);
    fixture.addTrade(QStringLiteral("TSLA"), "100", "120", 10);
    fixture.analyseNow();
}

}  // namespace

// With an empty status each gadget writes its defaults. Trends stores the "sum" aggregate and
// drawdown stores "value", while per period stores no aggregate. Drawdown defaults to the relative
// metric, whose left axis titles end in a percent sign.
TEST(GadgetJournalChart, NewGadgetsWriteTheirDefaultSettings) {
    GadgetFixture fixture;
    chartGadgetFixtureTrades(fixture);
    ChartGadgetWindow<GadgetJournalMetricsTrends> trends(fixture, {});
    EXPECT_EQ(trends.item->statusAsString,
              QStringLiteral("{\"metric\":\"realized_pnl\", \"aggregate\":\"sum\", \"datesRangeUnit\": \"month\"}"));
    EXPECT_EQ(trends.gadget->title(), QStringLiteral("P&L (Σ)"));
    EXPECT_EQ(trends.toggled(), (QStringList{"P&L (Σ)", "month"}));
    ASSERT_TRUE(trends.gadget->chart());
    EXPECT_EQ(trends.gadget->chart()->options().type, ChartTimeseriesType::lines);

    ChartGadgetWindow<GadgetJournalMetricsPerPeriod> perPeriod(fixture, {});
    EXPECT_EQ(perPeriod.item->statusAsString, QStringLiteral("{\"metric\":\"realized_pnl\", \"datesRangeUnit\": \"month\"}"));
    ASSERT_TRUE(perPeriod.gadget->chart());
    EXPECT_EQ(perPeriod.gadget->chart()->options().type, ChartTimeseriesType::bars);

    ChartGadgetWindow<GadgetJournalDrawdown> drawdown(fixture, {});
    EXPECT_EQ(drawdown.item->statusAsString,
              QStringLiteral("{\"metric\":\"drawdown_relative\", \"aggregate\":\"value\", \"datesRangeUnit\": \"month\"}"));
    EXPECT_EQ(drawdown.gadget->title(), QStringLiteral("Drawdown"));
    EXPECT_EQ(drawdown.toggled(), (QStringList{"Relative Drawdown", "month"}));
    ASSERT_TRUE(drawdown.gadget->chart());
    EXPECT_TRUE(drawdown.gadget->chart()->leftTitles().front().second.endsWith(QLatin1Char('%')));
}

TEST(GadgetJournalChart, StoredChoicesComeBackAndUnreadableOnesGiveTheDefaults) {
    GadgetFixture fixture;
    chartGadgetFixtureTrades(fixture);
    ChartGadgetWindow<GadgetJournalMetricsPerPeriod> dividends(
        fixture, QStringLiteral("{\"metric\":\"dividend\", \"datesRangeUnit\": \"week\"}"));
    EXPECT_EQ(dividends.gadget->title(), QStringLiteral("Dividends"));
    EXPECT_EQ(dividends.toggled(), (QStringList{"Dividends", "week"}));
    EXPECT_EQ(dividends.gadget->chart()->options().metric, AnalysisMetrics::dividend);

    // There are three unreadable forms: text that is not JSON, a metric without a datesRangeUnit,
    // and an unknown metric name. Each falls back to P&L by month and overwrites the status with
    // the per-period default. That default's toggled metric text is "P&L" without "(Σ)".
    for (const char* unreadable : {"not json", "{\"metric\":\"dividend\"}", "{\"metric\":\"bogus\", \"datesRangeUnit\": \"week\"}"}) {
        SCOPED_TRACE(unreadable);
        ChartGadgetWindow<GadgetJournalMetricsPerPeriod> gadget(fixture, QString::fromUtf8(unreadable));
        EXPECT_EQ(gadget.toggled(), (QStringList{"P&L", "month"}));
        EXPECT_EQ(gadget.item->statusAsString, QStringLiteral("{\"metric\":\"realized_pnl\", \"datesRangeUnit\": \"month\"}"));
    }
}

TEST(GadgetJournalChart, ButtonsChangeTheChartAndAFilterRedrawsItInPlace) {
    GadgetFixture fixture;
    chartGadgetFixtureTrades(fixture);
    ChartGadgetWindow<GadgetJournalMetricsTrends> trends(fixture, {});
    // The third metric button is fees. One click changes the title, the chart's metric and the
    // stored metric, and it keeps the aggregate and unit as they were.
    QTest::mouseClick(trends.gadget->metricButtons()[2], Qt::LeftButton);
    EXPECT_EQ(trends.gadget->title(), QStringLiteral("Fees (Σ)"));
    EXPECT_EQ(trends.gadget->chart()->options().metric, AnalysisMetrics::feeOrCommission);
    EXPECT_EQ(trends.item->statusAsString,
              QStringLiteral("{\"metric\":\"feeOrCommission\", \"aggregate\":\"sum\", \"datesRangeUnit\": \"month\"}"));

    // A 30-day filter, then "minute": the chart draws days, and "day" is toggled and stored.
    const QDateTime now = fixture.clock->now();
    fixture.section->from.setValue(now.addDays(-30));
    fixture.section->to.setValue(now);
    // With a 30-day period, the click on the first unit button does not stick. toggled() and the
    // status follow the unit the chart actually draws, which is day.
    QTest::mouseClick(trends.gadget->unitButtons()[0], Qt::LeftButton);
    ASSERT_TRUE(trends.gadget->chart());
    EXPECT_EQ(trends.gadget->chart()->datas().unit, DateTimeUnit::day);
    EXPECT_EQ(trends.toggled(), (QStringList{"Fees (Σ)", "day"}));
    EXPECT_TRUE(trends.item->statusAsString.endsWith(QStringLiteral("\"datesRangeUnit\": \"day\"}")));

    // A filter change redraws the same chart under the same header.
    ChartTimeseries* chart = trends.gadget->chart();
    // The build count taken before the change lets the test prove that the same chart object was
    // rebuilt. The title TextView must also be the very same widget afterwards.
    const int builds = chart->buildCount();
    TextView* title = trends.gadget->findChild<TextView*>();
    fixture.section->from.setValue(now.addDays(-20));
    EXPECT_EQ(trends.gadget->chart(), chart);
    EXPECT_GT(chart->buildCount(), builds);
    EXPECT_EQ(trends.gadget->findChild<TextView*>(), title);
}

// All three gadgets are checked at their smallest sizes. Each button must be at least as wide as
// its size hint, and its right edge, mapped into gadget coordinates, must not pass the gadget's
// width.
TEST(GadgetJournalChart, Screenshots) {
    GadgetFixture fixture;
    chartGadgetFixtureTrades(fixture);
    for (bool dark : {true, false})
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            const QString look = QStringLiteral("%1_%2").arg(dark ? "dark" : "light", texts->languageCode());
            // At their smallest widths: 12 cells for trends and drawdown, 10 for per period.
            ChartGadgetWindow<GadgetJournalMetricsTrends> trends(fixture, {}, *texts, dark, QSize(12, 8));
            ChartGadgetWindow<GadgetJournalMetricsPerPeriod> perPeriod(fixture, {}, *texts, dark, QSize(10, 8));
            ChartGadgetWindow<GadgetJournalDrawdown> drawdown(fixture, {}, *texts, dark, QSize(12, 7));
            for (QWidget* gadget : std::initializer_list<QWidget*>{trends.gadget, perPeriod.gadget, drawdown.gadget})
                for (ClickableItem* button : gadget->findChildren<ClickableItem*>()) {
                    SCOPED_TRACE(button->text().toStdString());
                    EXPECT_GE(button->width(), button->sizeHint().width());
                    EXPECT_LE(button->mapTo(gadget, QPoint(button->width(), 0)).x(), gadget->width());
                }
            EXPECT_TRUE(trends.window.scope->grab().save(screenshotFolder() + "/gadget_trends_" + look + ".png"));
            EXPECT_TRUE(perPeriod.window.scope->grab().save(screenshotFolder() + "/gadget_per_period_" + look + ".png"));
            EXPECT_TRUE(drawdown.window.scope->grab().save(screenshotFolder() + "/gadget_drawdown_" + look + ".png"));
        }
}
