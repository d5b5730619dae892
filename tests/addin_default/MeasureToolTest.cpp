/*
 * Checks the measure tool's painter helpers and its command: the time text against the
 * humanize-duration package run under node, the volume summed over the chart's bars, the localized
 * info lines and the box position, the two-press interaction, and the painted colours and axis
 * labels. The painting tests use the PaintBench mapping. There x is one second per pixel from time
 * 0, and y = 0 is the price 101, falling 0.01 per pixel, so y = 300 is 98.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "PaintBench.h"
#include "addin_default/commands/DrawingCommandMeasure.h"
#include "presentation/theming/PanelThemeData.h"
#include "support/TestSupport.h"

namespace zt::test {

namespace {

// Durations in milliseconds, the unit of the chart's times and of durationText.
constexpr qint64 second = 1000, minute = 60 * second, hour = 60 * minute, day = 24 * hour;

// Bars one day apart whose open times are day multiples: bar i opens at (10 - i) days, with
// the volume 100 + i; the bar 5 days back is missing (a gap filler stands there).
std::vector<CandleStick> tenDays() {
    std::vector<CandleStick> bars;
    for (int i = 0; i <= 10; ++i) {
        // Skipping i = 5 leaves no bar at day 5; setCandles loads the bars through the chart's
        // list, which stands a filler in the gap, so volumeBetween has to skip it.
        if (i == 5) continue;
        // Every bar has the same price fields; only its time and volume differ, so each volume sum
        // below shows exactly which bars were counted.
        CandleStick bar{(10 - i) * day, false, 100, 101, 102, 99, 100.0 + i};
        if (i == 3) bar.volume.reset();  // a bar without volume counts 0
        bars.push_back(bar);
    }
    return bars;
}

}  // namespace

TEST(MeasureToolTest, TheTimeSpanReadsAsItsLargestUnitAsHumanizeDurationWritesIt) {
    // Spans near each unit boundary, zero, less than a second and a negative one; the expected
    // texts are computed by the package, so both must agree case by case.
    const std::vector<qint64> spans = {8 * day, 90 * second, 2 * day,  0,          999,      10 * day,
                                       90 * minute, day + 23 * hour, hour, 61 * second, second, -3 * day,
                                       5 * 7 * day + 6 * day};
    QJsonArray input;
    // QJsonArray stores numbers as doubles; the absolute value is sent, so the -3 day span is
    // expected to read like 3 days.
    for (qint64 span : spans) input.append(static_cast<double>(std::abs(span)));
    // The script loads the package from its first argument and reads the spans as JSON from
    // standard input (file descriptor 0). It prints their texts as one JSON array, keeping only
    // the largest unit from weeks down to seconds, with no decimals.
    const QString script = QStringLiteral(
        "const h = require(process.argv[1]);"
        "const spans = JSON.parse(require('fs').readFileSync(0, 'utf8'));"
        "console.log(JSON.stringify(spans.map(ms => h(ms, {largest: 1, units: ['w','d','h','m','s'], "
        "maxDecimalPoints: 0}))));");
    // With node -e, the package path after the script becomes process.argv[1]; the spans go in as
    // compact JSON on standard input.
    const QByteArray output = runNode({QStringLiteral("-e"), script, npmDir() + "/node_modules/humanize-duration"},
                                      QJsonDocument(input).toJson(QJsonDocument::Compact));
    const QJsonArray expected = QJsonDocument::fromJson(output).array();
    // A size mismatch stops the test before any indexing, and printing the raw output shows node's
    // error text if the script failed.
    ASSERT_EQ(expected.size(), static_cast<int>(spans.size())) << output.toStdString();
    for (size_t i = 0; i < spans.size(); ++i)
        EXPECT_EQ(DrawingCommandMeasurePainter::durationText(spans[i]), expected[static_cast<int>(i)].toString())
            << spans[i];
    // A fixed expectation besides the node comparison: 8 days reaches the week unit.
    EXPECT_EQ(DrawingCommandMeasurePainter::durationText(8 * day), "1 week");
}

TEST(MeasureToolTest, TheVolumeSumsTheBarsBetweenBothEndsAndSkipsFillers) {
    PaintBench bench;
    bench.setCandles(tenDays());
    const CandleStickList* candles = bench.chart->symbolInformation.candles.get();
    ASSERT_TRUE(candles);
    // Days 4 to 7: bars 6, 4 and 3 (no volume) plus the filler at day 5.
    EXPECT_DOUBLE_EQ(DrawingCommandMeasurePainter::volumeBetween(candles, 4 * day, 7 * day), 106 + 104);
    EXPECT_DOUBLE_EQ(DrawingCommandMeasurePainter::volumeBetween(candles, 7 * day, 4 * day), 106 + 104);
    // Both ends on the day-9 bar count that bar alone, so a bar whose open time equals an end is
    // included.
    EXPECT_DOUBLE_EQ(DrawingCommandMeasurePainter::volumeBetween(candles, 9 * day, 9 * day), 101);
    // A range strictly between two open times holds no bar and sums to zero.
    EXPECT_DOUBLE_EQ(DrawingCommandMeasurePainter::volumeBetween(candles, 9 * day + 1, 10 * day - 1), 0);
    // Without a bar list the volume is zero.
    EXPECT_DOUBLE_EQ(DrawingCommandMeasurePainter::volumeBetween(nullptr, 0, day), 0);
}

TEST(MeasureToolTest, InfoLinesAndTheBoxPlaceInTheLanguage) {
    // The price change is shown without its sign, -1.5 as 1.50000, and the volume as a whole
    // number.
    EXPECT_EQ(DrawingCommandMeasurePainter::infoLines(AppLocalizations::english(), 2 * day, -1.5, 250),
              (QStringList{"Δ Time: 2 days", "Δ Price: 1.50000", "Σ Volume: 250"}));
    // Only the labels follow the language; the duration text stays in English under French.
    EXPECT_EQ(DrawingCommandMeasurePainter::infoLines(AppLocalizations::french(), 0, 0, 0).first(), "Δ Temps: 0 seconds");
    EXPECT_EQ(DrawingCommandMeasurePainter::infoLines(AppLocalizations::spanish(), 0, 0, 0).last(), "Σ Volumen: 0");
    struct Case {
        double y0, y1, maxHeight, top;
    };
    // The cases fit a box 70 px high that stands 5 px past the second point, on the side away from
    // the first. Below y1 = 200 it starts at 205; above y1 = 100 it starts at 100 - 5 - 70 = 25;
    // level points go below. It is held inside the sub-window: -25 becomes 0, and 585 would end at
    // 655, so it becomes 600 - 70 = 530. In a 50 px window the bottom limit wins, giving -20.
    for (const Case c : {Case{100, 200, 600, 205}, Case{200, 100, 600, 25}, Case{100, 100, 600, 105},
                         Case{200, 50, 600, 0}, Case{100, 580, 600, 530}, Case{10, 20, 50, -20}})
        EXPECT_DOUBLE_EQ(DrawingCommandMeasurePainter::boxTop(c.y0, c.y1, c.maxHeight), c.top) << c.y0 << " " << c.y1;
}

TEST(MeasureToolTest, TwoPressesMeasureAndTheSecondPointFollowsThePointer) {
    ToolBench bench;
    auto measure = bench.tool<DrawingCommandMeasure>();
    // A fresh tool already holds one point before any press, and hovering adds none.
    ASSERT_EQ(measure->points.size(), 1u);
    measure->onHover(bench.pane, 50, 50);
    EXPECT_EQ(measure->points.size(), 1u);
    bench.presses(*measure, {{100, 200}});
    // The first press sets both points at the press position; pans then move only the second.
    EXPECT_EQ(measure->points, (std::vector{ToolBench::point(100, 200), ToolBench::point(100, 200)}));
    measure->onPanUpdate(bench.pane, 150, 120);
    EXPECT_EQ(measure->points[1], ToolBench::point(150, 120));
    bench.presses(*measure, {{160, 110}});
    // The second press ends the interaction; from then on the anchors mirror the points.
    EXPECT_EQ(measure->interactionStatus, DrawingCommandInteractionStatus::done);
    EXPECT_EQ(bench.anchorPoints(*measure), measure->points);
    measure->onHover(bench.pane, 10, 10);
    // Once done, hovering no longer moves the second point.
    EXPECT_EQ(measure->points[1], ToolBench::point(160, 110));
    // Moving an anchor updates the matching point and the anchor itself.
    measure->onAnchorPointMoved(bench.pane, *measure->anchorPath().points[0], 90, 210);
    EXPECT_EQ(measure->points[0], ToolBench::point(90, 210));
    EXPECT_EQ(bench.anchorPoints(*measure)[0], ToolBench::point(90, 210));
}

TEST(MeasureToolTest, ARiseIsBlueAFallRedAndTheBoxStaysInTheSubWindow) {
    PaintBench bench;
    bench.setCandles(tenDays());
    bench.pane.controller = std::make_shared<FixedMapping>();
    DrawingCommandMeasurePainter painter;
    // Rising: from (100, 300) to (300, 20); the box would start at -55 and is held at the top.
    auto rising = bench.tool<DrawingCommandMeasure>();
    // At one second per pixel these times sit at x 100 and 300, and the prices are read from y 300
    // and 20.
    rising->points = {DrawingPoint{100 * second, bench.pane.computePrice(300)},
                      DrawingPoint{300 * second, bench.pane.computePrice(20)}};
    const QImage up = bench.paint(painter, *rising, 600, 400);
    saveScreenshot(up, "measure_rising.png");
    // A pixel inside the rectangle between both points shows the translucent fill blended by
    // over() onto the dark background.
    EXPECT_TRUE(close(up.pixelColor(130, 250), over(QColor(0x21, 0x96, 0xF3, 51))));
    const auto bluish = [](QColor c) { return c.blue() > c.red() + 60; };
    // The arrow at mid-width may land in either of two columns once smoothed.
    EXPECT_TRUE(bluish(up.pixelColor(200, 250)) || bluish(up.pixelColor(199, 250)));  // the vertical arrow
    // The info box at the top edge, in the accent background.
    const QColor accent = ThemeBuilder::root()->registry().accent().qbackground();
    // Rows 1 and 68 lie inside the box held at the top edge and row 72 outside it, as its 70 px
    // height gives.
    EXPECT_TRUE(close(up.pixelColor(145, 1), accent, 8));
    EXPECT_TRUE(close(up.pixelColor(145, 68), accent, 8));
    EXPECT_FALSE(close(up.pixelColor(145, 72), accent, 8));
    // Painting stores the screen position and times of the ends on the command itself.
    EXPECT_DOUBLE_EQ(rising->startX, 100);
    EXPECT_NEAR(rising->endY, 20, 1e-9);
    EXPECT_EQ(rising->endTime, 300 * second);

    auto falling = bench.tool<DrawingCommandMeasure>();
    // A fall from y 100 to y 200, drawn leftwards; its fill and arrow are red.
    falling->points = {DrawingPoint{300 * second, bench.pane.computePrice(100)},
                       DrawingPoint{100 * second, bench.pane.computePrice(200)}};
    const QImage down = bench.paint(painter, *falling, 600, 400);
    saveScreenshot(down, "measure_falling.png");
    EXPECT_TRUE(close(down.pixelColor(250, 130), over(QColor(0xF4, 0x43, 0x36, 51))));
    const auto reddish = [](QColor c) { return c.red() > c.blue() + 60; };
    EXPECT_TRUE(reddish(down.pixelColor(200, 150)) || reddish(down.pixelColor(199, 150)));
    // One point: nothing.
    auto single = bench.tool<DrawingCommandMeasure>();
    // With only its initial point the tool paints nothing, so the background shows.
    EXPECT_EQ(bench.paint(painter, *single, 600, 400).pixelColor(200, 150), QColor(20, 20, 20));
}

TEST(MeasureToolTest, TheChartWidePassMarksTheTimesAndPrices) {
    PaintBench bench;
    bench.setCandles(tenDays());
    DrawingCommandMeasurePainter painter;
    auto measure = bench.tool<DrawingCommandMeasure>();
    measure->points = {DrawingPoint{100 * second, bench.pane.computePrice(300)},
                       DrawingPoint{300 * second, bench.pane.computePrice(200)}};
    // The tool is first painted in its sub-window and that image is discarded; only the chart-wide
    // pass below is checked.
    bench.paint(painter, *measure);
    // Larger than the 600 px sub-window, so labels beyond its right and bottom edges fit in the
    // image.
    QImage image(700, 640, QImage::Format_RGB32);
    image.fill(QColor(20, 20, 20));
    QPainter canvas(&image);
    painter.drawGlobal(*measure, canvas, *bench.chart);
    canvas.end();
    saveScreenshot(image, "measure_axes.png");
    const QColor accent = ThemeBuilder::root()->registry().accent().qbackground();
    // Right of the sub-window, at the row of the start price, y 300.
    EXPECT_TRUE(close(image.pixelColor(604, 300), accent, 8));  // the price label at the start
    // Below the sub-window, at the start time's column x 100; the next check is the end time at x
    // 300.
    EXPECT_TRUE(close(image.pixelColor(100, 605), accent, 8));  // the time label at the start
    EXPECT_TRUE(close(image.pixelColor(300, 605), accent, 8));
    // Inside the sub-window the chart-wide pass paints nothing.
    EXPECT_EQ(image.pixelColor(200, 400), QColor(20, 20, 20));
}

}  // namespace zt::test
