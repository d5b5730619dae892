#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "models/addin/SubWindowSnapshot.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngine.h"
#include "presentation/widgets/tradingwidget/utils/HelperFunctions.h"
#include "presentation/widgets/tradingwidget/widgets/PriceColumn.h"
#include "presentation/widgets/tradingwidget/widgets/SubWindowView.h"
#include "presentation/widgets/tradingwidget/widgets/TimeRowWidget.h"
#include "ChartTestSupport.h"

namespace zt {
namespace {

using test::ChartFixture;
using test::dayMs;
using test::fixtureNewest;

TEST(PriceScale, StepIsTwoFiveOrTenTimesAPowerOfTen) {
    struct Case {
        double height, high, low, step;
    };
    for (const Case& k : {
             Case{500, 100, 0, 20},      // raw 10
             Case{300, 1.3, 0, 0.5},     // raw 0.216...
             Case{100, 4, 0, 5},         // raw exactly 2 chooses 5, not 2
             Case{100, 2, 0, 2},         // raw 1 chooses 2: 1 × base is never chosen
             Case{40, 10, 0, 10},        // 40 px still aims at 2 divisions: raw 5
             Case{1000, 100, 0, 10},     // 1000 px aims at 20: raw 5
             Case{500, 111, 99, 2},      // raw 1.2
         }) {
        EXPECT_DOUBLE_EQ(HelperFunctions::calculatePriceScale(k.height, k.high, k.low), k.step)
            << k.height << " [" << k.low << ", " << k.high << "]";
    }
}

TEST(PriceColumn, LabelsStartAtTheFirstStepAboveTheRange) {
    const PriceColumnLayout layout = PriceColumnLayout::of(500, 111, 99);
    EXPECT_DOUBLE_EQ(layout.step, 2);
    EXPECT_DOUBLE_EQ(layout.topPrice, 112);
    EXPECT_NEAR(layout.rowHeight, 500.0 / 6, 1e-9);
    // The middle of row i lies at the height of its price 112 - 2i.
    for (int i = 0; i < 6; ++i) {
        const double middle = layout.top + layout.rowHeight * (i + 0.5);
        const double price = 112 - 2.0 * i;
        EXPECT_NEAR(middle, 500 - (price - 99) / (12.0 / 500), 1e-9) << i;
    }
}

// The rows of the column's labels (ink in the 70-px column), as [first, last] per label.
std::vector<std::pair<int, int>> labelRows(const QImage& image, int columnLeft) {
    std::vector<std::pair<int, int>> out;
    bool inLabel = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = columnLeft; x < image.width() && !ink; ++x) ink = image.pixel(x, y) != qRgb(255, 255, 255);
        if (ink && !inLabel) out.push_back({y, y});
        if (ink) out.back().second = y;
        inLabel = ink;
    }
    return out;
}

TEST(PriceColumn, EdgeLabelsStayWholeInsideThePane) {
    constexpr double height = 400, width = 470;
    ChartPalette palette;
    palette.neutral = Qt::white;  // no grid lines in the picture
    palette.level1Background = Qt::white;  // the panel the labels stand on
    palette.priceLabel.font.setPixelSize(12);
    palette.priceLabel.color = Qt::black;
    const double capHeight = QFontMetricsF(palette.priceLabel.font).capHeight();
    // Rows every 10 from 110 down; 100 lies 2 px below the top edge and 60 2 px above the
    // bottom edge: centred on their rows, both labels would be cut in half.
    const double pricePerPixel = 40 / (height - 4);
    const double high = 100 + 2 * pricePerPixel, low = high - height * pricePerPixel;
    const PriceColumnLayout layout = PriceColumnLayout::of(height, high, low);
    ASSERT_DOUBLE_EQ(layout.step, 10);
    EXPECT_NEAR(layout.top + layout.rowHeight * 1.5, 2, 1e-6);
    EXPECT_NEAR(layout.top + layout.rowHeight * 5.5, height - 2, 1e-6);

    PriceColumn column;
    column.setRange(low, high, width, height, false);
    QImage image(int(width), int(height), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    column.paint(painter, palette);
    painter.end();
    const auto labels = labelRows(image, int(width - PriceColumn::columnWidth));
    ASSERT_GE(labels.size(), 3u);
    // Whole labels: the digits' full height, clear of both edges.
    for (const auto& [first, last] : labels) {
        EXPECT_GE(last - first + 1, int(capHeight) - 1) << first;
        EXPECT_GT(first, 0);
        EXPECT_LT(last, int(height) - 1);
    }
    EXPECT_LT(labels.front().first, 8);
    EXPECT_GT(labels.back().second, int(height) - 8);
}

TEST(TimeRow, LabelsEveryFewBarsFollowTheScrollIndex) {
    const qint64 left = fixtureNewest() - 90 * dayMs;
    struct Case {
        double candleWidth;
        int every;
        int firstSlot;  // -10 modulo every
    };
    for (const Case& k : {Case{2, 31, 21}, Case{4, 19, 9}, Case{6, 13, 3}, Case{20, 9, 8}}) {
        EXPECT_EQ(TimeRowLabels::every(k.candleWidth), k.every);
        const auto times = TimeRowLabels::times(k.candleWidth, -10, left, InstrumentTimeframe::d1, 1000);
        ASSERT_FALSE(times.empty());
        EXPECT_EQ(times.front(), left + k.firstSlot * dayMs) << k.candleWidth;
        for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], k.every * dayMs);
        // The last label's slot still fits in the row.
        const double lastSlot = double(times.back() - left) / dayMs;
        EXPECT_LT((lastSlot + 1) * k.candleWidth, 1000);
        EXPECT_GE((lastSlot + 1 + k.every) * k.candleWidth, 1000);
    }
    // Scrolling by one bar moves the first label one slot.
    EXPECT_EQ(TimeRowLabels::times(6, -9, left, InstrumentTimeframe::d1, 1000).front(), left + 4 * dayMs);
}

// ---- the view of a sub-window

SubWindowView viewOf(const ChartFixture& f, SubWindowSnapshot& snapshot, int scroll = -10,
                     std::optional<qint64> replay = std::nullopt, std::optional<QString> indicator = std::nullopt) {
    SubWindowViewInputs in;
    in.candles = f.series.get();
    in.scrollIndex = scroll;
    in.candleWidth = 6;
    in.indicatorKey = std::move(indicator);
    in.replayTime = replay;
    in.width = 670;
    in.height = 500;
    return computeSubWindowView(in, snapshot);
}

TEST(SubWindowView, AutoFitAddsATenthOnEachSideAndWidensAFlatRange) {
    SubWindowSnapshot s;
    {
        ChartFixture f(test::flatBars(50, 100));
        const auto view = viewOf(f, s);
        EXPECT_DOUBLE_EQ(view.low, 90);
        EXPECT_DOUBLE_EQ(view.high, 110);
        EXPECT_DOUBLE_EQ(s.low, 90);
        EXPECT_DOUBLE_EQ(s.pricePerPixel, 20.0 / 500);
        EXPECT_DOUBLE_EQ(s.width, 600);
    }
    {
        ChartFixture f(test::dailyBars({{105, 110, 100, 106}, {104, 108, 101, 105}}));
        const auto view = viewOf(f, s);
        EXPECT_DOUBLE_EQ(view.low, 99);
        EXPECT_DOUBLE_EQ(view.high, 111);
    }
}

TEST(SubWindowView, VisibleBarsEndAtTheReplayTimeAndAskForOlderBarsAtTheEnd) {
    std::vector<std::array<double, 4>> prices;
    for (int i = 0; i < 300; ++i) prices.push_back({100.0 + i, 101.0 + i, 99.0 + i, 100.5 + i});
    ChartFixture f(test::dailyBars(prices));
    SubWindowSnapshot s;
    auto view = viewOf(f, s);
    EXPECT_EQ(view.first, 0);
    EXPECT_EQ(view.last, 90);  // -10 + 100 slots
    EXPECT_FALSE(view.loadMore);
    view = viewOf(f, s, 250);
    EXPECT_EQ(view.last, 299);
    EXPECT_TRUE(view.loadMore);
    // Replay five days back: the newest visible bar is bar 5 and the range covers only up to it.
    view = viewOf(f, s, -10, fixtureNewest() - 5 * dayMs + 3600'000);
    EXPECT_EQ(view.first, 5);
    const double high = 101.0 + 90, low = 99.0 + 5;
    EXPECT_NEAR(view.high, high + (high - low) * 0.1, 1e-9);
    EXPECT_NEAR(view.low, low - (high - low) * 0.1, 1e-9);
}

TEST(SubWindowView, EmptyRangesGiveMinusTenToTenOrAnEmptyArea) {
    ChartFixture f(test::flatBars(50));
    SubWindowSnapshot s;
    const auto scrolledAway = viewOf(f, s, -500);
    EXPECT_FALSE(scrolledAway.empty);
    EXPECT_DOUBLE_EQ(scrolledAway.low, -10);
    EXPECT_DOUBLE_EQ(scrolledAway.high, 10);
    // An indicator pane whose indicators drew nothing shows an empty area.
    IndicatorsEngine indicators;
    SubWindowViewInputs in;
    in.candles = f.series.get();
    in.scrollIndex = -10;
    in.indicatorKey = QStringLiteral("rsi");
    in.indicators = &indicators;
    in.width = 670;
    in.height = 200;
    EXPECT_TRUE(computeSubWindowView(in, s).empty);
}

TEST(SubWindowView, PriceDragsRescaleAndShiftTheFixedRange) {
    EXPECT_EQ(dragPriceColumn(100, 200, 10, 500), std::make_pair(98.0, 202.0));
    EXPECT_EQ(dragPriceRange(100, 200, 5, 500), std::make_pair(101.0, 201.0));
    // Dragging far up narrows the range to a small positive span and never inverts it.
    for (double dy : {-250.0, -400.0, -5000.0}) {
        const auto [low, high] = dragPriceColumn(100, 200, dy, 500);
        EXPECT_GT(high, low) << dy;
        EXPECT_NEAR((low + high) / 2, 150, 1e-9);
    }
}

}  // namespace
}  // namespace zt
