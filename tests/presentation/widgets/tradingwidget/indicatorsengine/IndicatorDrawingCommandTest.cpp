#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <optional>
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

// An antialiased paint of primitives onto a transparent 400 × 300 image, clipped to the columns
// from `left` to `right` when given.
QImage paintedClipped(const std::vector<IndicatorDrawingCommand*>& commands, const SubWindowSnapshot& snapshot,
                      std::optional<std::pair<int, int>> columns = std::nullopt) {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    if (columns) canvas.setClipRect(QRect(columns->first, 0, columns->second - columns->first, 300));
    for (IndicatorDrawingCommand* command : commands) command->draw(snapshot, canvas);
    canvas.end();
    return image;
}

// The columns where two pictures differ, as [first, last]; none when alike.
std::optional<std::pair<int, int>> differingColumns(const QImage& a, const QImage& b) {
    std::optional<std::pair<int, int>> columns;
    for (int x = 0; x < a.width(); ++x)
        for (int y = 0; y < a.height(); ++y)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                columns = columns ? std::pair(columns->first, x) : std::pair(x, x);
                break;
            }
    return columns;
}

// A wandering series of `count` points, `step` ms apart from time 0.
std::vector<QPointF> wanderingSeries(int count, double step) {
    std::vector<QPointF> points;
    for (int i = 0; i < count; ++i) points.push_back({i * step, 100 + 9 * std::sin(i * 0.37) + 4 * std::sin(i * 2.1)});
    return points;
}

// Lines and bars set only what the canvas's clip shows, and set it just as a whole paint does.
TEST(IndicatorDrawingCommand, WhatAClipShowsOfLinesAndBarsIsPaintedAsTheWholePaintsIt) {
    const SubWindowSnapshot view = pane({.low = 85, .pricePerPixel = 0.1, .leftTime = 0, .msPerPixel = 1000, .candleWidth = 5});
    for (const double step : {400.0, 10'000.0}) {  // two and a half points a pixel, and ten pixels apart
        for (const double width : {1.0, 2.0, 4.0}) {
            IndicatorDrawingCommandPath series;
            series.points = wanderingSeries(int(420'000 / step), step);
            series.paintStyle = {width, 0xc000ff80};
            IndicatorDrawingCommandHistogram bars;
            for (const QPointF& p : series.points) {
                bars.points.push_back(p.x());
                bars.highs.push_back(p.y());
                bars.colors.push_back(int(p.x() / step) % 3 ? 0xa0ff4040 : 0xa04040ff);
            }
            const QImage whole = paintedClipped({&bars, &series}, view);
            for (const auto& [left, right] : {std::pair{0, 40}, std::pair{137, 161}, std::pair{300, 400}, std::pair{399, 400}}) {
                SCOPED_TRACE(testing::Message() << "points " << step << " ms apart, width " << width << ", columns "
                                                << left << " to " << right);
                const QImage clipped = paintedClipped({&bars, &series}, view, std::pair{left, right});
                EXPECT_EQ(clipped.copy(left, 0, right - left, 300), whole.copy(left, 0, right - left, 300));
            }
        }
    }
}

// A primitive tells the columns where it paints otherwise than an earlier one did, for one view:
// every pixel that differs lies within them, and they are few when the change is.
TEST(IndicatorDrawingCommand, APrimitiveTellsTheColumnsWhereItPaintsOtherwiseThanAnEarlierOne) {
    const SubWindowSnapshot view = pane({.low = 85, .pricePerPixel = 0.1, .leftTime = 0, .msPerPixel = 1000, .candleWidth = 5});
    using Points = std::vector<QPointF>;
    const struct {
        const char* what;
        std::function<void(Points&)> change;
        int most;      // columns told at most
        int bandMost;  // by a band along the values and back, whose second half moves with a value appended
    } changes[] = {
        {"the newest value", [](Points& p) { p.back().ry() += 6; }, 70, 70},
        {"a value in the middle", [](Points& p) { p[p.size() / 2].ry() -= 7; }, 70, 70},
        {"a value appended", [](Points& p) { p.push_back({p.back().x() + (p[1].x() - p[0].x()), 97}); }, 70, 400},
        {"nothing", [](Points&) {}, 0, 0},
    };
    auto check = [&view](IndicatorDrawingCommand& earlier, IndicatorDrawingCommand& now, int most) {
        const std::optional<IndicatorColumns> told = now.columnsChangedSince(earlier, view);
        ASSERT_TRUE(told.has_value());
        const std::optional<std::pair<int, int>> differ =
            differingColumns(paintedClipped({&earlier}, view), paintedClipped({&now}, view));
        if (differ) {
            ASSERT_FALSE(told->empty());
            EXPECT_LE(told->left, differ->first);
            EXPECT_GE(told->right, differ->second + 1);
        }
        if (!told->empty()) {
            EXPECT_LE(told->right - told->left, most);
        }
    };
    for (const double step : {400.0, 10'000.0}) {
        for (const auto& change : changes) {
            SCOPED_TRACE(testing::Message() << change.what << ", points " << step << " ms apart");
            const Points points = wanderingSeries(int(380'000 / step), step);
            Points changed = points;
            change.change(changed);
            for (const double width : {1.0, 3.0}) {
                IndicatorDrawingCommandPath earlier, now;
                earlier.points = points;
                now.points = changed;
                earlier.paintStyle = now.paintStyle = {width, 0xff00ff80};
                check(earlier, now, change.most);
            }
            // A band along the series and back a few dollars lower.
            IndicatorDrawingCommandFill earlierBand, band;
            for (auto [list, band] : {std::pair<const Points*, IndicatorDrawingCommandFill*>{&points, &earlierBand}, {&changed, &band}}) {
                band->points = *list;
                for (auto p = list->rbegin(); p != list->rend(); ++p) band->points.push_back(*p - QPointF(0, 3));
                band->paintStyle = {1, 0x8000ffff};
            }
            check(earlierBand, band, change.bandMost);
            IndicatorDrawingCommandHistogram earlierBars, bars;
            for (auto [list, bars] : {std::pair<const Points*, IndicatorDrawingCommandHistogram*>{&points, &earlierBars}, {&changed, &bars}})
                for (const QPointF& p : *list) {
                    bars->points.push_back(p.x());
                    bars->highs.push_back(p.y());
                    bars->colors.push_back(0xa0ff4040);
                }
            check(earlierBars, bars, change.most);
        }
    }
    // A bar's colour alone.
    IndicatorDrawingCommandHistogram earlierBars, bars;
    earlierBars.points = bars.points = {100'000, 200'000, 300'000};
    earlierBars.highs = bars.highs = {95, 97, 96};
    earlierBars.colors = {0xffff0000, 0xffff0000, 0xffff0000};
    bars.colors = {0xffff0000, 0xff00ff00, 0xffff0000};
    check(earlierBars, bars, 12);
    auto told = [&view](const IndicatorDrawingCommand& now, const IndicatorDrawingCommand& earlier) {
        return now.columnsChangedSince(earlier, view);
    };
    // What moves a line across the pane, or changes how a line strokes, is not told.
    IndicatorDrawingCommandHLine level, moved;
    level.y = 100;
    moved.y = 101;
    level.paintStyle = moved.paintStyle = {1, 0xffffffff};
    EXPECT_FALSE(told(moved, level));
    moved.y = 100;
    EXPECT_TRUE(told(moved, level).value().empty());
    IndicatorDrawingCommandPath thin, wide;
    thin.points = wide.points = wanderingSeries(40, 10'000);
    thin.paintStyle = {1, 0xffffffff};
    wide.paintStyle = {2, 0xffffffff};
    EXPECT_FALSE(told(wide, thin));
    EXPECT_FALSE(told(wide, level)) << "another kind";
}

// A band between two prices from the oldest bar to the newest (an oscillator's background): a new
// bar lengthens its level sides, which changes only the columns its right end sweeps; a side that
// slopes changes columns all along it, and they are told.
TEST(IndicatorDrawingCommand, ABandsLevelSidesLengthenedTellOnlyTheColumnsTheirEndSweeps) {
    const SubWindowSnapshot view = pane({.low = 85, .pricePerPixel = 0.1, .leftTime = 0, .msPerPixel = 1000, .candleWidth = 5});
    const struct {
        const char* what;
        double lowAtEnd;  // the lower side's price at the right end (level when 93.03)
        int mostColumns;
    } cases[] = {
        {"level sides", 93.03, 20},
        {"a lower side that slopes", 92.0, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto band = [&c](IndicatorDrawingCommandFill& fill, double last) {
            fill.points = {{-50'000, 93.03}, {last, c.lowAtEnd}, {last, 106.97}, {-50'000, 106.97}};
            fill.paintStyle = {1, 0x407e57c2};
        };
        IndicatorDrawingCommandFill earlier, now;
        band(earlier, 300'000);
        band(now, 306'000);
        const std::optional<IndicatorColumns> told = static_cast<const IndicatorDrawingCommand&>(now).columnsChangedSince(earlier, view);
        ASSERT_TRUE(told.has_value());
        const std::optional<std::pair<int, int>> differ =
            differingColumns(paintedClipped({&earlier}, view), paintedClipped({&now}, view));
        ASSERT_TRUE(differ.has_value());
        EXPECT_LE(told->left, differ->first);
        EXPECT_GE(told->right, differ->second + 1);
        EXPECT_LE(told->right - told->left, c.mostColumns);
    }
}

}  // namespace
}  // namespace zt
