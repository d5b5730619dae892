/*
 * Tests the metric widgets. GeneralMetricCard is checked for number formatting and heading choice,
 * and GlobalSignalCard for signal order, corner values, colour and gauge. The performance tiles
 * are checked too, as is the conversion of daily candles into one chart line per year on a
 * year-2000 calendar. CompactLineChart is checked for its range, pixel mapping, tooltips and 150
 * ms change animation, and SeasonalChartWidget for its legend. Widget tests place the widget in a
 * ScopedWindow shown in English and often inspect the grabbed pixels; pure helpers are called
 * directly. Sample data comes from MetricsSamples.
 */
#include "presentation/metrics/CandleStickListExtension.h"
#include "presentation/metrics/CompactLineChart.h"
#include "presentation/metrics/FakeMetricsProvider.h"
#include "presentation/metrics/GeneralMetricCard.h"
#include "presentation/metrics/GlobalSignalCard.h"
#include "presentation/metrics/PerformanceWidget.h"
#include "presentation/metrics/SeasonalChartWidget.h"

#include "presentation/PresentationFakes.h"
#include "presentation/theming/ThemeManager.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVariantAnimation>
#include "presentation/theming/ApplicationTheme.h"
#include <gtest/gtest.h>

namespace zt::test {
namespace {

const AppLocalizations& cardsEnglish = AppLocalizations::english();

TEST(GeneralMetricCard, FormatsBySizeBeforeRounding) {
    // The unit is chosen before rounding, so 999.999 stays below 1K and rounds to "1000.00" rather
    // than "1.00K". Likewise 97250 gives "97.25K" and 1e12 gives "1.00T".
    const std::pair<double, const char*> cases[] = {{1234567, "1.23M"}, {97250, "97.25K"}, {950, "950.00"},
                                                    {999.999, "1000.00"}, {1e12, "1.00T"}, {-250, "-250.00"},
                                                    {2.5e9, "2.50B"}};
    for (const auto& [x, text] : cases) EXPECT_EQ(GeneralMetricCard::_formatValue(x), text) << x;
}

TEST(GeneralMetricCard, FindsThePriceByIdInAnyLanguage) {
    ScopedWindow window(true, cardsEnglish);
    // Computed in French, shown in English: the price is still the heading.
    auto* card = new GeneralMetricCard(MetricsSamples::general(AppLocalizations::french()), 300, 120);
    window.scope->setContent(card);
    window.show();
    // The price 64321.5 becomes the heading "64.32K". It is left out of the lines, so two of the
    // three metrics remain, with their French names.
    EXPECT_EQ(card->headingText(), "64.32K");
    const auto lines = card->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::pair<QString, QString>{"Volume moyen (30J)", "1.23M"}));
    EXPECT_EQ(lines[1].second, "97.25K");
    // With no metrics, the heading is a message. With no price, the heading is empty and every
    // metric becomes a line.
    GeneralMetricCard empty({}, 300, 120);
    EXPECT_EQ(empty.headingText(), "No metrics available");
    GeneralMetricCard noPrice({GeneralMetric("Volume 24H", "Volume 24H", 5)}, 300, 120);
    EXPECT_EQ(noPrice.headingText(), "");
    EXPECT_EQ(noPrice.lines().size(), 1u);
}

// Each signal's id is its index and its name is "S<index>", so tests can read back the order by
// name.
std::vector<GlobalSignal> cardSignalsOf(const std::vector<std::pair<SignalType, double>>& list) {
    std::vector<GlobalSignal> out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out.emplace_back(QString::number(i), QStringLiteral("S%1").arg(i), MetricSignal(list[i].first, list[i].second));
    return out;
}

TEST(GlobalSignalCard, DrawsTheSevenStrongestOfASortedCopy) {
    const GlobalSignal main("General Signal", "General Signal", MetricSignal(SignalType::buy, 0.5));
    // With two subsignals the card counts as empty and asks for no space; the tests below draw
    // with three.
    GlobalSignalCard two("Card", main, cardSignalsOf({{SignalType::buy, 0.1}, {SignalType::sell, 0.2}}));
    EXPECT_TRUE(two.isEmpty());
    EXPECT_EQ(two.sizeHint(), QSize(0, 0));

    const std::vector<GlobalSignal> given =
        cardSignalsOf({{SignalType::buy, 0.1}, {SignalType::sell, 0.9}, {SignalType::buy, 0.3}, {SignalType::neutral, 0.5},
                   {SignalType::buy, 0.7}, {SignalType::sell, 0.2}, {SignalType::buy, 0.8}, {SignalType::buy, 0.6},
                   {SignalType::sell, 0.4}});
    GlobalSignalCard nine("Card", main, given);
    ASSERT_EQ(nine.drawnSignals().size(), 7u);
    QStringList drawn;
    for (const auto& s : nine.drawnSignals()) drawn << s.name();
    // The signals are sorted by strength alone, whatever their type: 0.9 (S1), 0.8 (S6), 0.7 (S4),
    // 0.6 (S7), 0.5 (S3), 0.4 (S8), 0.3 (S2). S5 (0.2) and S0 (0.1) fall outside the seven.
    EXPECT_EQ(drawn, (QStringList{"S1", "S6", "S4", "S7", "S3", "S8", "S2"}));
    EXPECT_EQ(given[0].name(), "S0");  // the given list keeps its order
    EXPECT_EQ(given[1].name(), "S1");
}

TEST(GlobalSignalCard, CornersLabelsAndColour) {
    // These numbers fit 0.5 ± strength / 2, with neutral on the buy side: sell 0.6 gives 0.2, buy
    // 0.6 gives 0.8, and neutral 0.4 gives 0.7.
    EXPECT_DOUBLE_EQ(GlobalSignalCard::cornerValue(MetricSignal(SignalType::sell, 0.6)), 0.2);
    EXPECT_DOUBLE_EQ(GlobalSignalCard::cornerValue(MetricSignal(SignalType::buy, 0.6)), 0.8);
    EXPECT_DOUBLE_EQ(GlobalSignalCard::cornerValue(MetricSignal(SignalType::neutral, 0.4)), 0.7);
    // The label is upper-cased, and a long name keeps eight characters plus "...". "Momentum",
    // exactly eight characters, stays whole.
    EXPECT_EQ(GlobalSignalCard::cornerLabel("Trend Signal"), "TREND SI...");
    EXPECT_EQ(GlobalSignalCard::cornerLabel("Momentum"), "MOMENTUM");
    const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
    const auto three = cardSignalsOf({{SignalType::buy, 0.1}, {SignalType::sell, 0.2}, {SignalType::buy, 0.3}});
    GlobalSignalCard selling("C", GlobalSignal("g", "g", MetricSignal(SignalType::sell, 0.3)), three);
    GlobalSignalCard neutral("C", GlobalSignal("g", "g", MetricSignal(SignalType::neutral, 0.3)), three);
    // The colour follows the main signal: a sell gets the candles' down colour, and a neutral gets
    // the up colour, as a buy would.
    EXPECT_EQ(selling.color(), toQColor(candles.downColor));
    EXPECT_EQ(neutral.color(), toQColor(candles.upColor));
}

TEST(GlobalSignalCard, TheGaugeIsFilledInProportionToTheStrength) {
    ScopedWindow window(true, cardsEnglish);
    const GlobalSignal main("General Signal", "General Signal", MetricSignal(SignalType::buy, 0.4567));
    auto* card = new GlobalSignalCard("Global Signal Overview", main,
                                      cardSignalsOf({{SignalType::buy, 0.1}, {SignalType::sell, 0.2}, {SignalType::buy, 0.3}}));
    window.scope->setContent(card);
    window.show();
    // The strength 0.4567 is shown as a percentage with two decimals.
    EXPECT_EQ(card->gaugeText(), "45.67%");
    // 73.072 is 0.4567 of 160.
    EXPECT_NEAR(card->gaugeFill(), 73.072, 1e-9);
    // On screen: the rows of the gauge's middle column in the full card colour.
    const QImage image = card->grab().toImage();
    const QRectF gauge = card->gaugeRect();
    const int x = static_cast<int>(gauge.center().x());
    const QColor colour = card->color();
    int filled = 0;
    // Down the gauge's middle column, rows count as filled when each channel is within 8 of the
    // card colour. A tolerance of 2 rows is allowed around 73 for edge blending.
    for (int y = static_cast<int>(gauge.top()); y < static_cast<int>(gauge.bottom()); ++y) {
        const QColor pixel = image.pixelColor(x, y);
        if (std::abs(pixel.red() - colour.red()) < 8 && std::abs(pixel.green() - colour.green()) < 8 &&
            std::abs(pixel.blue() - colour.blue()) < 8)
            ++filled;
    }
    EXPECT_NEAR(filled, 73, 2);
}

TEST(PerformanceWidget, TilesWithArrowsColoursAndMissingFigures) {
    ScopedWindow window(true, cardsEnglish);
    // The figures cover zero, a negative value that rounds to zero, a missing value and NaN.
    PerformanceMetrics figures{0.0, -0.004, 12.75, std::nullopt, std::nan(""), 48.1};
    auto* widget = new PerformanceWidget(figures, PerformanceAlignment::start);
    window.scope->setContent(widget);
    window.scope->resize(800, 200);
    window.show();
    const auto& tiles = widget->tiles();
    ASSERT_EQ(tiles.size(), 6u);
    QStringList labels;
    for (auto* tile : tiles) labels << tile->label();
    EXPECT_EQ(labels, (QStringList{"1W", "1M", "3M", "6M", "YTD", "1Y"}));
    // Zero counts as up. -0.004 keeps its minus sign in "-0.00%" and counts as down, with a
    // different colour.
    EXPECT_EQ(tiles[0]->valueText(), "0.00%");
    EXPECT_TRUE(tiles[0]->isUp());
    EXPECT_EQ(tiles[1]->valueText(), "-0.00%");
    EXPECT_FALSE(tiles[1]->isUp());
    EXPECT_NE(tiles[0]->valueColor(), tiles[1]->valueColor());
    EXPECT_EQ(tiles[3]->valueText(), QString::fromUtf8("—"));
    // A missing figure shows a dash in the panel's level-2 normal text colour.
    EXPECT_EQ(tiles[3]->valueColor(), ApplicationTheme::panelOrLevel(tiles[3], PanelThemeLevel::level2).normal.qcolor());
    EXPECT_FALSE(tiles[4]->isUp());  // not a number: red
    // One row from 600 px; narrower, the tiles wrap.
    EXPECT_EQ(tiles[0]->y(), tiles[5]->y());
    EXPECT_GT(widget->heightForWidth(300), widget->heightForWidth(700));
}

// Local midnight of the date, in milliseconds, as the x values of the chart lines.
double cardsLocalMs(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)).toMSecsSinceEpoch(); }

TEST(CandleStickListExtension, YearsOnTheCalendarOf2000) {
    // Only 2024 has a colour. Other years get an invalid QColor, which the chart lines turn into
    // gray.
    auto colours = [](int year) { return year == 2024 ? QColor(Qt::red) : QColor(); };
    // Newest first: 3 days of 2025 then one of 2024... and a candle of 2020, too old.
    std::vector<CandleStick> candles;
    auto add = [&](int y, int m, int d, double close) {
        CandleStick c;
        c.time = static_cast<qint64>(cardsLocalMs(y, m, d));
        c.close = close;
        candles.push_back(c);
    };
    add(2025, 1, 3, 110);
    add(2025, 1, 2, 105);
    add(2025, 1, 1, 100);
    add(2024, 12, 31, 50);
    add(2020, 6, 1, 1);
    // With 2025 as the current year, the 2020 candle yields no line, leaving lines for 2025 and
    // 2024.
    const auto lines = CandleStickListExtension::toChartLines(candles, colours, 2025);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].points.size(), 3u);
    // Points are placed on the same day of year 2000 and run oldest first. Their y is the percent
    // change from the year's first candle: 2025 starts at 100 on Jan 1, so 110 on Jan 3 gives 10.
    EXPECT_EQ(lines[0].points[0], QPointF(cardsLocalMs(2000, 1, 1), 0));
    EXPECT_EQ(lines[0].points[2], QPointF(cardsLocalMs(2000, 1, 3), 10));
    EXPECT_EQ(lines[0].color, QColor(Qt::gray));  // a year without a colour
    // A year of one candle: one point at 0 %.
    ASSERT_EQ(lines[1].points.size(), 1u);
    // A year with a single candle gives one point at 0 %.
    EXPECT_EQ(lines[1].points[0], QPointF(cardsLocalMs(2000, 12, 31), 0));
    EXPECT_EQ(lines[1].color, QColor(Qt::red));
}

TEST(CandleStickListExtension, ThreeYearsOfDaysGiveAPartialFourthYear) {
    // 1095 days back from 2024-06-30 reach into mid-2021, so four years appear.
    const auto candles = MetricsSamples::daily(QDate(2024, 6, 30), 1095);
    const auto lines = CandleStickListExtension::toChartLines(
        candles, [](int) { return QColor(Qt::blue); }, 2024);
    ASSERT_EQ(lines.size(), 4u);  // 2024, 2023, 2022, 2021
    const ChartLine& oldest = lines[3];
    const QDate first = QDate(2024, 6, 30).addDays(-1094);
    EXPECT_EQ(oldest.points.front(), QPointF(cardsLocalMs(2000, first.month(), first.day()), 0));
    EXPECT_GT(oldest.points.front().x(), cardsLocalMs(2000, 1, 1));  // it starts partway through its year
    // 2024 is a leap year: its 29 February sits on the 2000 axis between 28 February and 1 March.
    const ChartLine& current = lines[0];
    bool leapDay = false;
    for (const QPointF& p : current.points) leapDay = leapDay || p.x() == cardsLocalMs(2000, 2, 29);
    EXPECT_TRUE(leapDay);
    // The 2024 line has one point for each day from Jan 1 to Jun 30: 181 days apart plus one, i.e.
    // 182.
    EXPECT_EQ(current.points.size(), static_cast<std::size_t>(QDate(2024, 1, 1).daysTo(QDate(2024, 6, 30)) + 1));
}

TEST(CompactLineChart, RangeOfThePointsAndTouches) {
    // An empty chart falls back to the range 0 to 1.
    EXPECT_EQ(CompactLineChart::_calculateMinY({}), 0);
    EXPECT_EQ(CompactLineChart::_calculateMaxY({}), 1);
    const std::vector<ChartLine> lines = {
        {{{cardsLocalMs(2000, 3, 5), -2.5}, {cardsLocalMs(2000, 3, 6), std::nan("")}, {cardsLocalMs(2000, 3, 7), 4}}, Qt::red},
        {{{cardsLocalMs(2000, 3, 5), 1.25}}, Qt::blue}};
    // The NaN point is skipped, so the range comes from -2.5 and 4 across both lines.
    EXPECT_EQ(CompactLineChart::_calculateMinY(lines), -2.5);
    EXPECT_EQ(CompactLineChart::_calculateMaxY(lines), 4);
    ScopedWindow window(true, cardsEnglish);
    auto* chart = new CompactLineChart(true, lines);
    window.scope->setContent(chart);
    window.scope->resize(400, 200);
    window.show();
    // The extreme points touch the plot's edges.
    EXPECT_NEAR(chart->toPixel({cardsLocalMs(2000, 3, 7), 4}).y(), chart->plotRect().top(), 1e-9);
    EXPECT_NEAR(chart->toPixel({cardsLocalMs(2000, 3, 5), -2.5}).y(), chart->plotRect().bottom(), 1e-9);
    // A percent chart labels its axis as a whole number with " %"; the plain chart below shows one
    // decimal, e.g. -2.54 gives "-2.5".
    EXPECT_EQ(chart->axisLabel(-2.5), "-2 %");
    const double x = chart->toPixel({cardsLocalMs(2000, 3, 5), 0}).x();
    // A position 9 px right of Mar 5 still picks that day. The first entry carries the date, and
    // each line's value gets one decimal, so 1.25 shows as "1.3%".
    EXPECT_EQ(chart->tooltipLines(x + 9), (QStringList{"Mar 05\n-2.5%", "1.3%"}));
    // The point without a number is never touched.
    EXPECT_TRUE(chart->tooltipLines(chart->toPixel({cardsLocalMs(2000, 3, 6), 0}).x()).isEmpty());
    CompactLineChart plain(false, lines);
    EXPECT_EQ(plain.axisLabel(-2.54), "-2.5");
}

// The rows of the pixel column x where the chart draws its green line.
std::vector<int> chartRowsInGreen(const QImage& image, int x) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        const QColor pixel = image.pixelColor(x, y);
        if (pixel.green() > pixel.red() + 60 && pixel.green() > pixel.blue() + 60) rows.push_back(y);
    }
    return rows;
}

TEST(CompactLineChart, AChangeMovesThePointsOver150MsAndEndsOnTheNewPicture) {
    const QColor green(0, 200, 0);
    // A peak in the middle becomes a valley there; the range stays 0 to 10.
    const std::vector<ChartLine> peak = {{{{0, 0}, {10, 10}, {20, 0}}, green}};
    const std::vector<ChartLine> valley = {{{{0, 10}, {10, 0}, {20, 10}}, green}};
    ScopedWindow window(true, cardsEnglish);
    auto* content = new QWidget();
    auto* row = new QHBoxLayout(content);
    auto* chart = new CompactLineChart(false, peak);
    // This chart draws the new lines from the start, giving the reference for the animation's last
    // frame.
    auto* still = new CompactLineChart(false, valley);  // the new lines, never animated
    for (CompactLineChart* c : {chart, still}) {
        c->setFixedSize(300, 160);
        row->addWidget(c);
    }
    window.scope->setContent(content);
    window.scope->resize(700, 220);
    window.show();
    // Pending layout and paint events run before the first grab.
    QApplication::processEvents();
    const QImage before = chart->grab().toImage();
    const int middle = qRound(chart->toPixel({10, 0}).x());
    const QRectF plot = chart->plotRect();

    chart->setLines(valley);
    // The chart's lines are the new ones at once, while its drawing moves toward them.
    EXPECT_EQ(chart->lines(), valley);  // the chart's own lines at once
    ASSERT_TRUE(chart->isChanging());
    EXPECT_EQ(chart->changeAnimation()->duration(), 150);
    // Pausing and setting the time by hand steps the animation deterministically, with no timing
    // between frames.
    chart->changeAnimation()->pause();
    chart->changeAnimation()->setCurrentTime(0);
    // At time 0 the picture is still the old one.
    EXPECT_EQ(chart->grab().toImage(), before);

    chart->changeAnimation()->setCurrentTime(75);
    const std::vector<int> halfway = chartRowsInGreen(chart->grab().toImage(), middle);
    ASSERT_FALSE(halfway.empty());
    // Halfway through, the middle point has moved from 10 to 5, the centre of the unchanged 0..10
    // range.
    EXPECT_NEAR(halfway.front(), plot.center().y(), 2.5);

    chart->changeAnimation()->setCurrentTime(150);
    EXPECT_FALSE(chart->isChanging());
    // At 150 ms the animation is done and the picture matches the still chart exactly.
    EXPECT_EQ(chart->grab().toImage(), still->grab().toImage());
    const std::vector<int> after = chartRowsInGreen(chart->grab().toImage(), middle);
    ASSERT_FALSE(after.empty());
    // At the end, the valley's middle point sits on the plot's bottom edge.
    EXPECT_NEAR(after.back(), plot.bottom(), 2.5);

    // Nothing drawn before, or the same lines: the picture changes at once.
    CompactLineChart empty(false, {});
    // A chart with no lines, or one given its current lines again, does not animate.
    empty.setLines(valley);
    EXPECT_FALSE(empty.isChanging());
    still->animateFrom(valley);
    EXPECT_FALSE(still->isChanging());
}

// The ranges move too: new points beyond the old ones stand at their place.
TEST(CompactLineChart, TheRangesMoveWithTheLines) {
    ScopedWindow window(true, cardsEnglish);
    auto* chart = new CompactLineChart(true, {{{{0, 0}, {10, 10}}, Qt::red}});
    window.scope->setContent(chart);
    window.show();
    chart->setLines({{{{0, 0}, {10, 30}, {20, 50}}, Qt::red}, {{{0, -10}}, Qt::blue}});
    chart->changeAnimation()->pause();
    chart->changeAnimation()->setCurrentTime(75);
    // Halfway from 0..10 to -10..50 up and from 0..10 to 0..20 across: the ranges are -5..30
    // and 0..15, whose middle is (7.5, 12.5).
    EXPECT_NEAR(chart->toPixel({7.5, 12.5}).y(), chart->plotRect().center().y(), 1e-6);
    EXPECT_NEAR(chart->toPixel({7.5, 12.5}).x(), chart->plotRect().center().x(), 1e-6);
    // minY and maxY already report the new range, even though the drawing still uses the halfway
    // one.
    EXPECT_EQ(chart->minY(), -10);  // the chart's own range is the new one
    EXPECT_EQ(chart->maxY(), 50);
    chart->changeAnimation()->setCurrentTime(150);
    EXPECT_FALSE(chart->isChanging());
    // At the end the ranges are -10..50 and 0..20, whose middle is (10, 20).
    EXPECT_NEAR(chart->toPixel({10, 20}).y(), chart->plotRect().center().y(), 1e-6);
    EXPECT_NEAR(chart->toPixel({10, 20}).x(), chart->plotRect().center().x(), 1e-6);
}

TEST(SeasonalChartWidget, LegendOfTheYearsFromTheCurrentOne) {
    ScopedWindow window(true, cardsEnglish);
    // The arguments are the candles, a title, a chart height of 200, four years shown, percent
    // change as the unit and 2024 as the current year.
    auto* widget = new SeasonalChartWidget(MetricsSamples::daily(QDate(2024, 6, 30), 1095), "Seasonal", 200, 4,
                                           CandleValueUnit::percentChange, 2024);
    window.scope->setContent(widget);
    window.show();
    ASSERT_EQ(widget->legend().size(), 4u);
    // The legend runs from the current year 2024 down to 2021, each year with a fixed colour. The
    // chart's lines use the same colours.
    EXPECT_EQ(widget->legend()[0], (std::pair<int, QColor>{2024, QColor::fromRgba(0xFFFF0080)}));
    EXPECT_EQ(widget->legend()[3], (std::pair<int, QColor>{2021, QColor::fromRgba(0xFF00FF00)}));
    EXPECT_EQ(widget->chart()->lines().size(), 4u);
    EXPECT_EQ(widget->chart()->lines()[1].color, QColor::fromRgba(0xFF0080FF));
    EXPECT_EQ(widget->chart()->height(), 200);
    // Month names follow the window's English localization.
    EXPECT_EQ(widget->chart()->monthAxis()->monthNames().first(), "Jan");
}

}  // namespace
}  // namespace zt::test
