#include <gtest/gtest.h>

#include <cmath>

#include "PaintBench.h"
#include "addin_default/commands/DrawingCommandVolumeProfile.h"

namespace zt::test {

namespace {

using Painter = DrawingCommandVolumeProfilePainter;
constexpr qint64 day = 86'400'000;

CandleStick bar(qint64 time, double low, double high, std::optional<double> volume) {
    return CandleStick{time, false, low, high, high, low, volume};
}

std::map<int, double> groups(std::initializer_list<double> volumes) {
    std::map<int, double> out;
    int k = 0;
    for (double v : volumes) out[k++] = v;
    return out;
}

// A finished profile from day 1 to day 3 on the bench.
std::shared_ptr<DrawingCommandVolumeProfile> profile(PaintBench& bench, qint64 from = day, qint64 to = 3 * day) {
    auto p = bench.tool<DrawingCommandVolumeProfile>();
    p->points = {DrawingPoint{from, 96}, DrawingPoint{to, 97}};
    p->interactionStatus = DrawingCommandInteractionStatus::done;
    for (int i = 0; i < 4; ++i) p->anchorPath().addPoint(0, 0);
    p->updateAnchorPoint();
    return p;
}

}  // namespace

TEST(VolumeProfileToolTest, GroupingAddsTheWholeVolumeToEveryGroupABarCrosses) {
    // Prices 0 to 10 in 10 groups of 1.
    const std::vector<CandleStick> bars = {bar(0, 0, 10, 5), bar(0, 2.5, 4.5, 100), bar(0, 6, 7, std::nullopt)};
    const auto volumes = Painter::groupVolumes(bars, 0, 10, 10);
    EXPECT_EQ(volumes, groups({5, 5, 105, 105, 105, 5, 5, 5, 5, 5}));  // the top bar lands in group 9
    // A zero price span puts everything in group 0.
    EXPECT_EQ(Painter::groupVolumes({bar(0, 4, 4, 7), bar(0, 4, 4, 3)}, 4, 4, 3), groups({10, 0, 0}));
    // No bars: empty groups, POC 0.
    const auto empty = Painter::groupVolumes({}, std::numeric_limits<double>::infinity(),
                                             -std::numeric_limits<double>::infinity(), 4);
    EXPECT_EQ(empty, groups({0, 0, 0, 0}));
    EXPECT_EQ(Painter::pointOfControl(empty), 0);
}

TEST(VolumeProfileToolTest, PointOfControlAndValueArea) {
    struct Case {
        std::map<int, double> volumes;
        double share;
        int poc, val, vah;
    };
    std::map<int, double> oneBar;
    for (int k = 0; k < 20; ++k) oneBar[k] = 1000;
    const Case cases[] = {
        {oneBar, 0.7, 0, 0, 13},                          // one bar over 20 groups
        {groups({1000}), 0.7, 0, 0, 0},                   // one group: nothing taken
        {groups({1, 5, 2, 5, 1}), 0.5, 1, 1, 1},          // equal maxima: the lower is the POC
        {groups({10, 1, 1, 10, 40, 1}), 0.95, 4, 0, 4},   // groups 1, 2 not taken but inside
        {groups({30, 1, 1, 1, 20}), 0.95, 0, 0, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Painter::pointOfControl(c.volumes), c.poc);
        EXPECT_EQ(Painter::valueArea(c.volumes, c.share), std::make_pair(c.val, c.vah));
    }
}

TEST(VolumeProfileToolTest, PressesMakeAFourCornerBox) {
    ToolBench bench;
    auto p = bench.tool<DrawingCommandVolumeProfile>();
    EXPECT_EQ(p->findValue<IntValue>("number of groups")->number, 20);
    EXPECT_EQ(p->findValue<IntValue>("Number of groups")->max, 200);
    EXPECT_EQ(p->findValue<PercentageValue>("Volume Area %")->number, 70);
    EXPECT_EQ(p->findValue<PercentageValue>("Box width %")->min, 0.1);
    bench.presses(*p, {{100, 300}});
    EXPECT_EQ(p->points, (std::vector{ToolBench::point(100, 300), ToolBench::point(100, 300)}));
    p->onHover(bench.pane, 200, 100);
    bench.presses(*p, {{200, 100}});
    EXPECT_EQ(p->interactionStatus, DrawingCommandInteractionStatus::done);
    const auto a = ToolBench::point(100, 300), b = ToolBench::point(200, 100);
    EXPECT_EQ(bench.anchorPoints(*p), (std::vector<DrawingPoint>{{a.time, a.price}, {b.time, a.price}, {b.time, b.price},
                                                                  {a.time, b.price}}));
    std::vector<AnchorPointType> types;
    for (const auto& anchor : p->anchorPath().points) types.push_back(anchor->type);
    EXPECT_EQ(types, (std::vector{AnchorPointType::none, AnchorPointType::horizontal, AnchorPointType::vertical,
                                  AnchorPointType::horizontal}));
    // Anchor 1 drags the end time and the first price; anchor 2 the end time and second price.
    p->onAnchorPointMoved(bench.pane, *p->anchorPath().points[1], 250, 320);
    EXPECT_EQ(p->points[1].time, 250000);
    EXPECT_EQ(p->points[0].price, 80);
    p->onAnchorPointMoved(bench.pane, *p->anchorPath().points[2], 260, 50);
    EXPECT_EQ(p->points[1], ToolBench::point(260, 50));
    EXPECT_EQ(bench.anchorPoints(*p)[3], (DrawingPoint{a.time, 350}));
}

TEST(VolumeProfileToolTest, APaintSnapsThePointsAndColoursThePocAndTheValueArea) {
    PaintBench bench;
    // Bars at days 1 to 3 between 96 and 100, the most volume from 97.2 to 97.8.
    bench.setCandles({bar(4 * day, 90, 110, 1e6), bar(3 * day, 96, 100, 100), bar(2 * day, 97.2, 97.8, 500),
                      bar(day, 96.5, 99, 200), bar(0, 80, 120, 1e6)});
    auto p = profile(bench, day, 3 * day);
    struct DayPerHundred final : ChartTimeMapping {
        qint64 leftTime() const override { return 0; }
        double pixelToTimeRatio() const override { return day / 100.0; }
    };
    bench.pane.controller = std::make_shared<DayPerHundred>();  // x 100 to 300
    p->findValue<IntValue>("Number of groups")->number = 8;     // groups of 0.5 from 96
    p->findValue<PercentageValue>("Box width %")->number = 100;
    Painter painter;
    const QImage image = bench.paint(painter, *p, 400, 600);
    saveScreenshot(image, "volume_profile.png");
    EXPECT_DOUBLE_EQ(p->points[0].price, 96);
    EXPECT_DOUBLE_EQ(p->points[1].price, 100);
    EXPECT_EQ(bench.anchorPoints(*p)[2], (DrawingPoint{3 * day, 100}));
    // Groups of 0.5 from 96 (50 px each, group 0 at y 450 to 500): the long bar adds 100 to
    // all, the 96.5-99 bar 200 to groups 1 to 6, the 97.2-97.8 bar 500 to groups 2 and 3.
    EXPECT_EQ(painter.volumeByGroup(), groups({100, 300, 800, 800, 300, 300, 300, 100}));
    EXPECT_EQ(painter.pocIndex(), 2);
    // Taken by volume while within 70 % of 3000: groups 2, 3 and 1 (1900); group 4 would pass.
    EXPECT_EQ(painter.valueAreaLowIndex(), 1);
    EXPECT_EQ(painter.valueAreaHighIndex(), 3);
    // The POC line in red through the middle of group 2 (97.25: y 375).
    EXPECT_TRUE(close(image.pixelColor(290, 375), QColor(0xF4, 0x43, 0x36), 30));
    // Group 3 (y 300 to 350) is in the value area: its full-width bar in the VAH colour.
    const QColor background = over(QColor(112, 112, 112, 128));
    EXPECT_TRUE(close(image.pixelColor(250, 325), over(QColor(255, 235, 59, 178), background), 16));
    // Group 7 (y 100 to 150) is outside: an eighth-long bar in the VAL colour, then the background.
    EXPECT_TRUE(close(image.pixelColor(105, 125), over(QColor(33, 150, 243, 178), background), 16));
    EXPECT_TRUE(close(image.pixelColor(250, 125), background, 16));
    // The snapped points change the box once more; after that a still chart computes nothing.
    bench.paint(painter, *p, 400, 600);
    const int computations = painter.computations();
    bench.paint(painter, *p, 400, 600);
    bench.paint(painter, *p, 400, 600);
    EXPECT_EQ(painter.computations(), computations);
}

TEST(VolumeProfileToolTest, ARangeWithoutCandlesKeepsItsPricesAndPaintsOnlyItsBox) {
    PaintBench bench;
    bench.setCandles({bar(0, 96, 100, 100)});
    auto p = profile(bench, 10 * day, 12 * day);
    Painter painter;
    const QImage image = bench.paint(painter, *p, 400, 600);
    EXPECT_DOUBLE_EQ(p->points[0].price, 96);
    EXPECT_DOUBLE_EQ(p->points[1].price, 97);
    EXPECT_TRUE(std::isfinite(p->points[0].price) && std::isfinite(p->points[1].price));
    const std::string json = p->toJson().dump();
    EXPECT_EQ(json.find("Infinity"), std::string::npos);
    EXPECT_EQ(json.find("NaN"), std::string::npos);
    // In progress: the shaded band and its two lines only.
    auto drawing = bench.tool<DrawingCommandVolumeProfile>();
    drawing->points = {DrawingPoint{0, 96}, DrawingPoint{100'000, 97}};
    const QImage preview = bench.paint(painter, *drawing, 400, 600);
    EXPECT_TRUE(close(preview.pixelColor(50, 10), over(QColor::fromRgba(Painter::previewBand))));
    EXPECT_TRUE(close(preview.pixelColor(50, 590), over(QColor::fromRgba(Painter::previewBand))));
    EXPECT_EQ(preview.pixelColor(150, 10), QColor(20, 20, 20));
}

}  // namespace zt::test
