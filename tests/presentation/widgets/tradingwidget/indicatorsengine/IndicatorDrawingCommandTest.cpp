#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>

#include "IndicatorsEngineTestSupport.h"

namespace zt {
namespace {

using test::pane;
using test::PaneNumbers;

constexpr double inf = std::numeric_limits<double>::infinity();

// A 400 × 300 image painted by one primitive, without antialiasing, so pixels are exact.
QImage paintOne(IndicatorDrawingCommand& command, const SubWindowSnapshot& snapshot) {
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter canvas(&image);
    command.draw(snapshot, canvas);
    canvas.end();
    return image;
}

bool inked(const QImage& image, int x, int y) { return image.pixelColor(x, y) != QColor(Qt::white); }

TEST(IndicatorDrawingCommand, PricesAndTimesBecomePixelsOfThePane) {
    // low 90, 0.1 per pixel, height 300: 100 at y 200, 110 at y 100; 1000 ms per pixel.
    const SubWindowSnapshot s = pane();
    IndicatorDrawingCommandLine line;
    line.paintStyle = {1, 0xff000000};
    line.x1 = 10'000;
    line.y1 = 100;
    line.x2 = 20'999.9;  // truncated to whole milliseconds
    line.y2 = 110;
    paintOne(line, s);
    EXPECT_EQ(line.start(), QPointF(10, 200));
    EXPECT_DOUBLE_EQ(line.end().x(), 20.999);
    EXPECT_DOUBLE_EQ(line.end().y(), 100);
}

TEST(IndicatorDrawingCommand, OffsetsShiftRightAndUp) {
    const SubWindowSnapshot s = pane();
    IndicatorDrawingCommandLine line;
    line.paintStyle = {1, 0xff000000};
    line.x1 = 10'000;
    line.y1 = 100;
    line.x2 = 20'000;
    line.y2 = 100;
    line.offset1 = SDKOffset{5, 10, SDKCoordinatesType::screen};
    // A time-and-price offset is a shift: 3000 ms and a price of 2 are 3 and 20 pixels.
    line.offset2 = SDKOffset{3000, 2, SDKCoordinatesType::priceAndTime};
    paintOne(line, s);
    EXPECT_EQ(line.start(), QPointF(15, 190));
    EXPECT_EQ(line.end(), QPointF(23, 180));
}

TEST(IndicatorDrawingCommand, HistogramBarsStandOnTheirZeroLineOnePixelNarrowerThanACandle) {
    struct Case {
        const char* name;
        SDKCoordinatesType type;
        std::vector<double> points, highs;
        double zeroLine;
    };
    // Price 0 lies at y 300 + 90 / 0.1 = 1200, off the pane; screen bars grow from the top edge.
    const std::vector<Case> cases = {
        {"screen", SDKCoordinatesType::screen, {20.5, 60.5}, {50, 80}, 0},
        {"price", SDKCoordinatesType::priceAndTime, {20'500, 60'500}, {100, 110}, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IndicatorDrawingCommandHistogram bars;
        bars.coordinatesType = c.type;
        bars.points = c.points;
        bars.highs = c.highs;
        bars.colors = {0xffff0000, 0xff0000ff};
        const QImage image = paintOne(bars, pane());
        EXPECT_DOUBLE_EQ(bars.zeroLine(), c.zeroLine);
        // Candle width 6: each bar is 5 pixels wide (18..22 around 20.5).
        const int row = c.type == SDKCoordinatesType::screen ? 10 : 250;
        for (int x = 16; x <= 24; ++x) EXPECT_EQ(inked(image, x, row), x >= 18 && x <= 22) << x;
        EXPECT_EQ(image.pixelColor(20, row), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(60, row), QColor(Qt::blue));
    }
}

TEST(IndicatorDrawingCommand, HistogramBarsAcrossTheImageBandsKeepTheirWidthAndOrder) {
    // Bars 10 pixels wide at candle width 11: columns 59..68 (red, up to row 40) and 63..72
    // (blue, up to row 20, sent later and so over the red), across the column 64 where the
    // painter's images of bands of columns meet.
    IndicatorDrawingCommandHistogram bars;
    bars.coordinatesType = SDKCoordinatesType::screen;
    bars.points = {64, 68, 200};
    bars.highs = {40, 20, 30};
    bars.colors = {0xffff0000, 0xff0000ff, 0xff00ff00};
    const QImage image = paintOne(bars, pane({.candleWidth = 11}));
    struct Pixel {
        int x, y;
        QColor color;
    };
    for (const Pixel& p : std::vector<Pixel>{{58, 10, Qt::white}, {59, 10, Qt::red}, {62, 10, Qt::red},
                                             {63, 10, Qt::blue}, {64, 10, Qt::blue}, {72, 10, Qt::blue},
                                             {73, 10, Qt::white}, {64, 30, Qt::red}, {68, 30, Qt::red},
                                             {69, 30, Qt::white}, {64, 40, Qt::white}, {200, 29, Qt::green}})
        EXPECT_EQ(image.pixelColor(p.x, p.y), p.color) << p.x << ", " << p.y;
}

TEST(IndicatorDrawingCommand, AHistogramOfOneBarDrawsNothingAndUnequalListsGiveTheShortest) {
    IndicatorDrawingCommandHistogram one;
    one.coordinatesType = SDKCoordinatesType::screen;
    one.points = {20.5};
    one.highs = {50};
    one.colors = {0xffff0000};
    EXPECT_FALSE(inked(paintOne(one, pane()), 20, 10));

    IndicatorDrawingCommandHistogram uneven;
    uneven.coordinatesType = SDKCoordinatesType::screen;
    uneven.points = {20.5, 60.5, 100.5};
    uneven.highs = {50, 50, 50};
    uneven.colors = {0xffff0000, 0xffff0000};
    const QImage image = paintOne(uneven, pane());
    EXPECT_EQ(uneven.barCount(), 2u);
    EXPECT_TRUE(inked(image, 60, 10));
    EXPECT_FALSE(inked(image, 100, 10));
}

TEST(IndicatorDrawingCommand, ASeriesOverEveryLoadedCandlePaintsAsWholeConvertingOnlyWhatTheViewShows) {
    // 20,000 points a second apart, a pixel each; the pane shows 400 of them from 10,000 s on.
    const SubWindowSnapshot view = pane({.leftTime = 10'000'000, .width = 400});
    const double nan = std::nan("");
    // A last point without a time: a series that does not go forward in time converts whole.
    auto withLoosePoint = [nan](std::vector<QPointF> points) {
        points.push_back({nan, 100});
        return points;
    };
    for (const double width : {1.0, 2.0}) {
        SCOPED_TRACE(width);
        IndicatorDrawingCommandPath series, whole;
        for (int i = 0; i < 20'000; ++i) series.points.push_back({i * 1000.0, 100 + 8 * std::sin(i * 0.05)});
        whole.points = withLoosePoint(series.points);
        series.paintStyle = whole.paintStyle = {width, 0xff000000};
        EXPECT_EQ(paintOne(series, view), paintOne(whole, view));
        EXPECT_LE(series.pixels().size(), 410u);
        EXPECT_EQ(whole.pixels().size(), 20'001u);
        for (const auto& [from, to] : {std::pair{9'000'000.0, 9'500'000.0}, std::pair{12'345'000.0, inf}})
            EXPECT_EQ(series.getExtremes(from, to), whole.getExtremes(from, to));
    }

    IndicatorDrawingCommandHistogram bars, allBars;
    for (int i = 0; i < 20'000; ++i) {
        bars.points.push_back(i * 1000.0 + 500);
        bars.highs.push_back(95 + (i % 37) * 0.5);
        bars.colors.push_back(i % 2 ? 0xffff0000 : 0xff0000ff);
    }
    allBars.points = bars.points;
    allBars.highs = bars.highs;
    allBars.colors = bars.colors;
    allBars.points.push_back(nan);
    allBars.highs.push_back(100);
    allBars.colors.push_back(0xff00ff00);
    EXPECT_EQ(paintOne(bars, view), paintOne(allBars, view));
    EXPECT_LE(bars.tops().size(), 500u);
    EXPECT_EQ(bars.getExtremes(10'000'000, 10'400'000), allBars.getExtremes(10'000'000, 10'400'000));
}

TEST(IndicatorDrawingCommand, AnAreaOverEveryLoadedCandlePaintsAsWholeConvertingOnlyWhatTheViewShows) {
    // A band between two series of 20,000 points, a pixel each, shown 400 at a time: forward
    // along the upper one and back along the lower one, as scripts fill between bands.
    const double nan = std::nan("");
    IndicatorDrawingCommandFill band, whole;
    for (int i = 0; i < 20'000; ++i) band.points.push_back({i * 1000.0, 104 + 6 * std::sin(i * 0.05)});
    for (int i = 20'000; i-- > 0;) band.points.push_back({i * 1000.0, 96 + 5 * std::sin(i * 0.031)});
    whole.points = band.points;
    whole.points.push_back({nan, 100});  // a point without a time: the whole polygon is converted
    band.paintStyle = whole.paintStyle = {1, 0xff2050a0};
    for (const qint64 left : {10'000'000LL, 0LL, 19'700'000LL, 19'900'000LL}) {
        SCOPED_TRACE(left);
        const SubWindowSnapshot view = pane({.leftTime = left, .width = 400});
        EXPECT_EQ(paintOne(band, view), paintOne(whole, view));
        EXPECT_LE(band.pixels().size(), 900u);
        EXPECT_EQ(whole.pixels().size(), 40'001u);
    }
}

TEST(IndicatorDrawingCommand, AHorizontalLineSpansTheChartAreaOnly) {
    IndicatorDrawingCommandHLine line;
    line.paintStyle = {1, 0xff000000};
    line.y = 100;
    const QImage image = paintOne(line, pane({.width = 330}));
    EXPECT_DOUBLE_EQ(line.pixelY(), 200);
    EXPECT_TRUE(inked(image, 0, 200) || inked(image, 0, 199));
    EXPECT_TRUE(inked(image, 329, 200) || inked(image, 329, 199));
    EXPECT_FALSE(inked(image, 331, 200) || inked(image, 331, 199));
}

TEST(IndicatorDrawingCommand, AnIconIsCentredOnItsPoint) {
    IndicatorDrawingCommandIcon icon;
    icon.x = 100'000;
    icon.y = 100;
    icon.codepoint = 0xe5c5;
    paintOne(icon, pane());
    EXPECT_EQ(icon.box(), QRectF(90, 190, 20, 20));
}

// Texts and icons wholly outside the chart area are not laid out (a script may mark every
// pivot of the loaded history), but one that reaches into it from beyond an edge still shows.
TEST(IndicatorDrawingCommand, MarksReachingIntoTheChartAreaFromBeyondItsEdgesShow) {
    PaneNumbers numbers;
    numbers.width = 300;  // the area ends at x 300; the picture is wider
    const SubWindowSnapshot s = pane(numbers);
    auto columnsInked = [](const QImage& image, int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (inked(image, x, y)) return true;
        return false;
    };
    struct Case {
        const char* what;
        double anchorX;  // pixels
        int from, to;    // the columns it must ink
    };
    for (const Case& c : {Case{"a text starting left of the area", -30, 0, 20}, Case{"a text within it", 100, 100, 130}}) {
        IndicatorDrawingCommandTextAt text;
        text.x = c.anchorX * 1000;
        text.y = 100;
        text.text = QStringLiteral("MMMMMMMMMM");
        text.textStyle.fontSize = 14;
        EXPECT_TRUE(columnsInked(paintOne(text, s), c.from, c.to)) << c.what;
    }
    for (const Case& c : {Case{"an icon centred left of the area", -4, 0, 5}, Case{"one centred right of it", 304, 295, 300}}) {
        IndicatorDrawingCommandIcon icon;
        icon.x = c.anchorX * 1000;
        icon.y = 100;
        icon.codepoint = 0xe5c5;
        EXPECT_TRUE(columnsInked(paintOne(icon, s), c.from, c.to)) << c.what;
    }
}

TEST(IndicatorDrawingCommand, PaintingAgainConvertsOnceUntilThePaneMoves) {
    IndicatorDrawingCommandPath path;
    path.paintStyle = {1, 0xff000000};
    path.points = {{10'000, 100}, {20'000, 110}};
    SubWindowSnapshot s = pane();
    paintOne(path, s);
    const auto first = path.pixels();
    paintOne(path, s);
    EXPECT_EQ(path.conversions(), 1);
    EXPECT_EQ(path.pixels(), first);

    // A new layout converts the source again: times and prices, not the pixels of before.
    s.controller = std::make_shared<test::FixedTimeMapping>(5'000, 1000);
    paintOne(path, s);
    EXPECT_EQ(path.conversions(), 2);
    EXPECT_EQ(path.pixels().front(), QPointF(5, 200));
    EXPECT_EQ(path.getExtremes(0), std::make_pair(100.0, 110.0));  // still prices
}

TEST(IndicatorDrawingCommand, ExtremesCountWhatLiesLaterThanFrom) {
    auto line = [](double x1, double x2) {
        auto l = std::make_shared<IndicatorDrawingCommandLine>();
        l->x1 = x1;
        l->y1 = 100;
        l->x2 = x2;
        l->y2 = 120;
        return l;
    };
    auto hline = std::make_shared<IndicatorDrawingCommandHLine>();
    hline->y = 80;
    auto text = std::make_shared<IndicatorDrawingCommandTextAt>();
    text->x = 500;
    text->y = 130;
    auto path = std::make_shared<IndicatorDrawingCommandPath>();
    path->points = {{100, 50}, {600, 140}, {700, 135}};
    auto screenPath = std::make_shared<IndicatorDrawingCommandPath>();
    screenPath->coordinatesType = SDKCoordinatesType::screen;
    screenPath->points = {{10'000, 1}, {20'000, 2}};

    struct Case {
        const char* name;
        IndicatorDrawingCommandPtr command;
        std::pair<double, double> expected;
    };
    const std::vector<Case> cases = {
        {"line wholly at or before from", line(300, 400), {inf, -inf}},
        {"line with one end later", line(300, 401), {100, 120}},
        {"horizontal line, whatever from", hline, {80, 80}},
        {"text at a later time", text, {130, 130}},
        {"path points later than from", path, {135, 140}},
        {"screen path has no prices", screenPath, {inf, -inf}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.command->getExtremes(400), c.expected);
    }
}

TEST(IndicatorDrawingCommand, ANaNPriceMakesTheExtremesNaN) {
    IndicatorDrawingCommandPath path;
    path.points = {{500, 100}, {600, std::nan("")}};
    const auto [low, high] = path.getExtremes(0);
    EXPECT_TRUE(std::isnan(low));
    EXPECT_TRUE(std::isnan(high));
}

}  // namespace
}  // namespace zt
