#include <gtest/gtest.h>

#include "DrawingChartFixture.h"
#include "addin_default/commands/DrawingCommandFibonacciChannel.h"
#include "addin_default/commands/DrawingCommandFibonacciExtension.h"
#include "addin_default/commands/DrawingCommandFibonacciRetracement.h"
#include "addin_default/commands/DrawingCommandGannBox.h"
#include "addin_default/commands/DrawingCommandGannFan.h"
#include "addin_default/commands/DrawingCommandPitchfork.h"
#include "core/drawing/ColorExtensions.h"

namespace zt::test {

namespace {

void save(const QImage& image, const QString& name) {
    EXPECT_TRUE(image.save(screenshotFolder() + QLatin1Char('/') + name)) << name.toStdString();
}

// Pixels of the main sub-window, by its own coordinates, on the grabbed chart view.
struct Picture {
    QImage image;
    QPoint origin;
    QColor at(int x, int y) const { return image.pixelColor(origin + QPoint(x, y)); }
    // Whether a pixel within one of (x, y) is near the colour.
    bool around(double x, double y, QColor color, int tolerance = 40) const {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (near(at(static_cast<int>(x) + dx, static_cast<int>(y) + dy), color, tolerance)) return true;
        return false;
    }
};

Picture picture(DrawingChartFixture& f) {
    f.chart().engine().onExit(f.chart().snapshot());
    return {f.grab(), f.chart().main().mapTo(f.chart().view, QPoint(0, 0))};
}

// A drawing of the tool made by presses, whose points are then moved to the given pixels of the
// main pane, on whole pixels as clicks place them.
template <typename T>
std::shared_ptr<T> place(DrawingChartFixture& f, std::initializer_list<QPointF> at) {
    auto tool = f.activateNew<T>();
    for (size_t i = 0; i < at.size(); ++i) f.click(QPointF(100 + 40.0 * static_cast<double>(i), 100));
    EXPECT_EQ(tool->interactionStatus, DrawingCommandInteractionStatus::done);
    const SubWindowSnapshot& s = f.chart().snapshot();
    size_t i = 0;
    for (const QPointF& p : at) tool->points[i++] = DrawingPoint{s.computeTime(p.x()), s.computePrice(p.y())};
    ToolSupport::placeAnchors(*tool);
    return tool;
}

// Only the slots given stay active.
void keepSlots(DrawingCommand& d, std::initializer_list<int> active) {
    for (int i = 0; i < 15; ++i)
        d.findValue<BoolValue>(QStringLiteral("IsActive%1").arg(i))->value =
            std::find(active.begin(), active.end(), i) != active.end();
}

QColor blend(QColor under, QColor over, double alpha) {
    return QColor::fromRgbF(static_cast<float>(under.redF() * (1 - alpha) + over.redF() * alpha),
                            static_cast<float>(under.greenF() * (1 - alpha) + over.greenF() * alpha),
                            static_cast<float>(under.blueF() * (1 - alpha) + over.blueF() * alpha));
}

const QColor slot3(1, 255, 4), slot4(0, 4, 255), slot6(126, 0, 135);

}  // namespace

TEST(FibonacciGannPaintersTest, RetracementBandsTakeTheOpacityAndLevelLinesAreOpaque) {
    DrawingChartFixture f;
    // Level 0.618 lies 309 px above point 0, in row 141.
    auto fib = place<DrawingCommandFibonacciRetracement>(f, {{200, 450}, {600, -50}});
    save(picture(f).image, QStringLiteral("fibonacci_retracement.png"));
    // Level 0.618 last, so that no later band covers its line.
    keepSlots(*fib, {0, 1, 2, 3, 4});
    fib->setVisible(false);
    const Picture under = picture(f);
    fib->setVisible(true);
    const Picture p = picture(f);
    // The band from 0.5 (y 200) to 0.618 (y 141) in slot 4's colour at alpha 0.3.
    EXPECT_TRUE(near(p.at(400, 170), blend(under.at(400, 170), slot4, 0.3), 6));
    EXPECT_TRUE(near(p.at(300, 150), blend(under.at(300, 150), slot4, 0.3), 6));
    // The level line, opaque.
    EXPECT_TRUE(near(p.at(400, 141), slot4, 6));
    // Nothing left or right of the points but the labels, which end 10 px left of point 0.
    EXPECT_TRUE(near(p.at(650, 170), under.at(650, 170), 3));
    // The level 0.5 band in its own colour.
    EXPECT_TRUE(near(p.at(400, 220), blend(under.at(400, 220), slot3, 0.3), 6));
}

TEST(FibonacciGannPaintersTest, ALevelThatIsNotANumberIsSkippedAndTheOthersPaint) {
    DrawingChartFixture f;
    auto fib = place<DrawingCommandFibonacciRetracement>(f, {{200, 450}, {600, -50}});
    fib->findValue<StringValue>("Level3")->text = QStringLiteral("half");
    keepSlots(*fib, {0, 1, 2, 3, 4});
    fib->setVisible(false);
    const Picture under = picture(f);
    fib->setVisible(true);
    const Picture p = picture(f);
    // Level 0.618 still paints; its band reaches back to 0.382 (y 259), the previous level drawn.
    EXPECT_TRUE(near(p.at(400, 141), slot4, 6));
    EXPECT_TRUE(near(p.at(400, 220), blend(under.at(400, 220), slot4, 0.3), 6));
}

TEST(FibonacciGannPaintersTest, LabelsShowThePercentOrTheLevelTextAndTheWholePrice) {
    DrawingCommandFibonacciRetracement fib;
    const LevelSlots::Level level{4, 0.618, QStringLiteral("0.618"), slot4};
    struct Case {
        bool levels, prices;
        const char* format;
        double price;
        const char* expected;
    };
    for (const Case& c : {Case{true, true, "percent", 1234567, "61.80%  1234567"},
                          Case{true, true, "fibonacci", 1234.5678, "0.618  1234.5"},
                          Case{false, true, "percent", 0.5, "0.5"}, Case{true, false, "percent", 3, "61.80%"},
                          Case{false, false, "percent", 3, ""}}) {
        fib.findValue<BoolValue>("display levels")->value = c.levels;
        fib.findValue<BoolValue>("display prices")->value = c.prices;
        fib.findValue<StringValue>("levels format")->text = QString::fromLatin1(c.format);
        EXPECT_EQ(FibonacciPaint(fib).label(level, c.price), QString::fromLatin1(c.expected)) << c.expected;
    }
}

TEST(FibonacciGannPaintersTest, ExtensionAndChannelPaintTheirLevelsFromTheThirdPoint) {
    for (bool dark : {true, false}) {
        DrawingChartFixture f(1, dark);
        auto extension = place<DrawingCommandFibonacciExtension>(f, {{100, 400}, {250, 200}, {330, 350}});
        auto channel = place<DrawingCommandFibonacciChannel>(f, {{450, 300}, {650, 300}, {650, 400}});
        channel->findValue<TextStyleValue>("text style")->alignH = TextHAlignValue::right;
        const Picture p = picture(f);
        save(p.image, QStringLiteral("fibonacci_extension_channel_%1.png").arg(dark ? "dark" : "light"));
        // The extension's level 1 lies 200 px above point 2, between points 1 and 2.
        EXPECT_TRUE(near(p.at(290, 150), slot6, 8));
        // The channel's level 1 runs from point 2 parallel to the base.
        EXPECT_TRUE(near(p.at(550, 400), slot6, 8));
        // Moving the extension's third point moves its levels only.
        extension->points[2].price = f.chart().snapshot().computePrice(380);
        EXPECT_TRUE(near(picture(f).at(290, 180), slot6, 8));
    }
}

TEST(FibonacciGannPaintersTest, PitchforkLevelLinesAreOpaqueAndOneColourUsesTheMedianColour) {
    DrawingChartFixture f;
    // A horizontal median; level lines in rows 180, 210, 270 and 300.
    auto fork = place<DrawingCommandPitchfork>(f, {{100, 240}, {300, 180}, {300, 300}});
    // A stored slot colour read back from a document carries alpha 0.
    fork->findValue<RGBColorValue>("Color6")->color.a = 0;
    const Picture p = picture(f);
    save(p.image, QStringLiteral("pitchfork.png"));
    EXPECT_TRUE(near(p.at(500, 300), slot6, 8));
    EXPECT_TRUE(near(p.at(500, 180), slot6, 8));
    const QColor red(244, 67, 54);
    EXPECT_TRUE(near(p.at(200, 240), red, 30));  // the median
    fork->findValue<BoolValue>("use one color")->value = true;
    const Picture one = picture(f);
    save(one.image, QStringLiteral("pitchfork_one_color.png"));
    EXPECT_TRUE(near(one.at(500, 300), red, 8));
    EXPECT_TRUE(near(one.at(500, 180), red, 8));
    EXPECT_FALSE(near(one.at(500, 300), slot6, 60));
}

TEST(FibonacciGannPaintersTest, APitchforkWithoutMedianDirectionPaintsNoLevel) {
    DrawingChartFixture f;
    place<DrawingCommandPitchfork>(f, {{300, 240}, {300, 180}, {300, 300}});
    const Picture p = picture(f);
    EXPECT_FALSE(p.around(500, 300, slot6, 60));
    EXPECT_FALSE(p.around(500, 270, slot3, 60));
}

TEST(FibonacciGannPaintersTest, GannFanSlotsRunFromSteepestToFlattestWhicheverWayItOpens) {
    for (bool up : {true, false}) {
        DrawingChartFixture f;
        auto fan = place<DrawingCommandGannFan>(f, {{200, 250}, {300, up ? 200.0 : 300.0}});
        fan->findValue<BorderValue>("line")->thickness = 3;
        const Picture p = picture(f);
        save(p.image, QStringLiteral("gann_fan_%1.png").arg(up ? "up" : "down"));
        ASSERT_EQ(fan->rayEnds.size(), 9u);
        const auto slope = [&](size_t i) { return std::fabs((fan->rayEnds[i].y() - 250) / (fan->rayEnds[i].x() - 200)); };
        EXPECT_NEAR(slope(0), 8 * 0.5, 0.02);
        EXPECT_NEAR(slope(4), 0.5, 0.01);
        EXPECT_NEAR(slope(8), 0.5 / 8, 0.01);
        // The 1/1 ray passes through point 1 in slot 4's blue.
        EXPECT_TRUE(p.around(250, up ? 225 : 275, QColor(33, 150, 243)));
        const SubWindowSnapshot& s = f.chart().snapshot();
        EXPECT_TRUE(fan->isPathSelectedAt(s, 260, up ? 220 : 280));
        // Without slots 1 to 7, two rays and the band between them remain; the 1/1 ray is no
        // longer hit.
        for (int i = 1; i < 8; ++i) fan->findValue<BoolValue>(QStringLiteral("IsActive%1").arg(i))->value = false;
        picture(f);
        EXPECT_EQ(fan->rayEnds.size(), 2u);
        EXPECT_FALSE(fan->isPathSelectedAt(s, 260, up ? 220 : 280));
    }
}

TEST(FibonacciGannPaintersTest, GannBoxGridAndCornerFans) {
    DrawingChartFixture f;
    // From the lower right corner to the upper left: the same box.
    auto box = place<DrawingCommandGannBox>(f, {{700, 420}, {200, 100}});
    const QColor yellow(255, 235, 59);
    auto grid = box->findValue<BorderValue>("grid lines");
    grid->color = Color::fromQColor(yellow);
    grid->thickness = 3;
    box->findValue<OpacityValue>("opacity")->opacity = 1;
    const Picture p = picture(f);
    save(p.image, QStringLiteral("gann_box.png"));
    // The vertical grid line at 0.382 of 500 px.
    EXPECT_TRUE(near(p.at(391, 130), yellow, 8));
    EXPECT_TRUE(near(p.at(391, 390), yellow, 8));
    // The corner fans keep their own colours: from the top left towards (right, middle), ...
    const double l = 200, t = 100, w = 500, h = 320;
    EXPECT_TRUE(p.around(l + 0.3 * w, t + 0.15 * h, QColor(255, 152, 0), 12));
    EXPECT_TRUE(p.around(l + w - 0.3 * w, t + 0.15 * h, QColor(139, 195, 74), 12));
    EXPECT_TRUE(p.around(l + 0.3 * w, t + h - 0.15 * h, QColor(33, 150, 243), 12));
    EXPECT_TRUE(p.around(l + w - 0.3 * w, t + h - 0.15 * h, QColor(156, 39, 176), 12));
    // 7 × 2 grid lines, 2 diagonals, 2 middle lines and 8 fan lines.
    EXPECT_EQ(box->segments.size(), 26u);
}

}  // namespace zt::test
