#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <iomanip>
#include <set>

#include "models/addin/SubWindowSnapshot.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/widgets/tradingwidget/candlestickengine/CandleStickWidget.h"
#include "presentation/widgets/tradingwidget/candlestickengine/HeikinAshi.h"
#include "presentation/widgets/tradingwidget/candlestickengine/Kagi.h"
#include "support/TestSupport.h"
#include "ChartTestSupport.h"
#include "ChartViewFixture.h"

namespace zt {
namespace {

using test::ChartFixture;

// The label's texts and pictures and the dashes' picture kept by price paint what painting anew
// paints, through more prices than are kept and back to some that were let go and some still kept,
// on a whole canvas, in parts of it and on canvases moved by whole pixels.
TEST(CandleLayer, TheLastPriceLabelFromKeptTextsEqualsTheTextLaidOutAnew) {
    ChartFixture f(test::wavyBars());
    f.controller->updateTimeRatio(830, 6);
    SubWindowSnapshot s;
    s.controller = f.controller;
    s.width = 830;
    s.height = s.maxHeight = 500;
    s.low = 80;
    s.pricePerPixel = 0.1;
    CandleStickWidget widget;
    widget.candles = f.series;
    widget.subWindowSnapshot = &s;
    widget.palette = ChartPalette::from(*ThemeBuilder::root());
    LastPriceTexts texts;
    std::vector<double> closes;
    for (int i = 0; i < 80; ++i) closes.push_back(100 + i * 0.37);
    for (int i = 79; i >= 0; i -= 9) closes.push_back(100 + i * 0.37);
    const CandleStick newest = f.series->first();
    for (const double close : closes) {
        CandleNotificationEvent event;
        event.key.instrument = f.chart->currentInstrument();
        event.key.timeframe = InstrumentTimeframe::d1;
        event.info = CandleStick{newest.time, false, close - 0.5, close, close + 1, close - 1, 1.0};
        f.broker->live(event);
        ASSERT_EQ(f.series->first().close, close);
        // The whole canvas, parts of it (the line's, the label's, one across both), and canvases
        // moved by whole pixels (a window into a picture).
        const double y = s.computeY(close);
        const std::vector<std::pair<QPoint, std::optional<QRect>>> canvases = {
            {{0, 0}, std::nullopt},
            {{0, 0}, QRect(0, int(y) - 2, 818, 4)},
            {{0, 0}, QRect(818, int(y) - 10, 82, 20)},
            {{0, 0}, QRect(403, int(y) - 30, 97, 60)},
            {{-3, -7}, std::nullopt},
            {{-101, 5}, QRect(101, int(y) - 12, 600, 24)}};
        for (const auto& [offset, part] : canvases) {
            QImage kept(900, 500, QImage::Format_RGB32), anew(900, 500, QImage::Format_RGB32);
            kept.fill(Qt::black);
            anew.fill(Qt::black);
            for (QImage* image : {&kept, &anew}) {
                QPainter painter(image);
                painter.translate(offset);
                if (part) painter.setClipRect(*part);
                CandleStickRenderer::paintLastPrice(painter, widget, s.width, image == &kept ? &texts : nullptr);
            }
            ASSERT_EQ(kept, anew) << close << " at " << offset.x() << "," << offset.y()
                                  << (part ? " in part" : "");
        }
    }
}

// A live price moves the last-price line within its device row at every tick: the dashes' picture
// made for one place is taken again for the others where the line fills the same rows, and each
// is what a picture painted anew for that very place is, the places where rounding fills another
// row (or two) included.
TEST(CandleLayer, DashesPicturesSharedAcrossPlacesInARowEqualPicturesPaintedAnew) {
    LastPriceTexts kept;
    std::set<qint64> pictures;
    std::vector<double> offsets = {1.0, std::nextafter(1.0, 2.0), 1.25, 1.5, std::nextafter(1.5, 1.0),
                                   std::nextafter(1.5, 2.0), 1.999999, std::nextafter(2.0, 1.0)};
    for (int i = 0; i < 200; ++i) offsets.push_back(1.0 + (i * 0.618034 - std::floor(i * 0.618034)));
    for (const QRgb colour : {qRgb(38, 166, 154), qRgb(239, 83, 80)}) {
        for (const double end : {2.0, 3.0, 1203.0}) {
            for (const double offset : offsets) {
                const LastPriceTexts::DashesKey key{colour, end, offset};
                const QImage& shared = kept.dashesPicture(key);
                LastPriceTexts anew;
                ASSERT_EQ(shared, anew.dashesPicture(key)) << std::setprecision(17) << offset << " to " << end;
                pictures.insert(shared.cacheKey());
            }
        }
    }
    // Two colours, three ends, and a few sets of rows each: not one picture per place.
    EXPECT_LE(pictures.size(), 2u * 3u * 3u);
}

TEST(HeikinAshi, MatchesTheTechnicalIndicatorsPackage) {
    std::vector<std::array<double, 4>> prices;
    for (int i = 0; i < 300; ++i) {
        const double mid = 50 + 10 * std::sin(0.05 * i) + 3 * std::cos(0.9 * i);
        const double body = 1.5 * std::sin(1.7 * i);
        prices.push_back({mid + body, mid + std::abs(body) + 0.4 + std::abs(std::sin(i)),
                          mid - std::abs(body) - 0.3 - std::abs(std::cos(i)), mid - body});
    }
    ChartFixture f(test::dailyBars(prices));
    ASSERT_EQ(f.series->length(), 300u);
    const std::vector<HeikinAshiCandle> ours = computeHeikinAshi(*f.series);

    // The package reads the bars oldest first.
    QJsonObject input;
    for (const char* field : {"open", "high", "low", "close"}) {
        QJsonArray values;
        for (size_t k = f.series->length(); k-- > 0;) {
            const CandleStick& c = (*f.series)[k];
            const QString name = field;
            values.append(name == "open" ? c.open : name == "high" ? c.high : name == "low" ? c.low : c.close);
        }
        input.insert(field, values);
    }
    const QByteArray script =
        "let s='';process.stdin.on('data',d=>s+=d).on('end',()=>{"
        "const {HeikinAshi}=require('technicalindicators');"
        "process.stdout.write(JSON.stringify(HeikinAshi.calculate(JSON.parse(s))));});";
    const QByteArray output = test::runNode({"-e", QString::fromUtf8(script)}, QJsonDocument(input).toJson());
    const QJsonObject theirs = QJsonDocument::fromJson(output).object();
    ASSERT_EQ(theirs.value("open").toArray().size(), 300) << output.left(200).toStdString();
    for (int j = 0; j < 300; ++j) {
        const HeikinAshiCandle& c = ours[static_cast<size_t>(299 - j)];
        EXPECT_NEAR(c.open, theirs["open"].toArray()[j].toDouble(), 1e-9) << j;
        EXPECT_NEAR(c.close, theirs["close"].toArray()[j].toDouble(), 1e-9) << j;
        EXPECT_NEAR(c.high, theirs["high"].toArray()[j].toDouble(), 1e-9) << j;
        EXPECT_NEAR(c.low, theirs["low"].toArray()[j].toDouble(), 1e-9) << j;
    }
}

TEST(HeikinAshi, AFillerRepeatsTheLastCandleWithoutAdvancingTheRun) {
    auto bars = test::dailyBars({{10, 12, 9, 11}, {11, 13, 10, 12}, {12, 14, 11, 13}, {13, 15, 12, 14}});
    bars.erase(bars.begin() + 1);  // a filler in its place
    ChartFixture f(bars);
    ASSERT_TRUE((*f.series)[1].isFiller);
    const auto ha = computeHeikinAshi(*f.series);
    // Oldest (position 3): open (13 + 14) / 2, close (13 + 15 + 12 + 14) / 4.
    EXPECT_DOUBLE_EQ(ha[3].open, 13.5);
    EXPECT_DOUBLE_EQ(ha[3].close, 13.5);
    EXPECT_DOUBLE_EQ(ha[2].open, 13.5);
    EXPECT_DOUBLE_EQ(ha[2].close, 12.5);
    EXPECT_EQ(ha[1].open, ha[2].open);
    EXPECT_EQ(ha[1].close, ha[2].close);
    // The newest continues from position 2, not from the filler.
    EXPECT_DOUBLE_EQ(ha[0].open, 13.0);
    EXPECT_DOUBLE_EQ(ha[0].close, 10.5);
}

// Twenty bars, newest first, each one high = close + 1 and low = close - 1; even bars are up,
// odd bars down. Four closes jump by 4 from their newer neighbour.
TEST(Kagi, TwentyBarFixtureByHand) {
    const std::vector<double> closes = {100, 100.5, 104.5, 104, 100, 100.5, 101, 97,  97.5, 101.5,
                                        101, 101.5, 101,   101.5, 101, 105, 104.5, 100.5, 101, 100.5};
    std::vector<std::array<double, 4>> prices;
    for (size_t i = 0; i < closes.size(); ++i) {
        const double c = closes[i];
        prices.push_back({i % 2 == 0 ? c - 0.2 : c + 0.2, c + 1, c - 1, c});
    }
    ChartFixture f(test::dailyBars(prices));
    // True ranges of the 14 newest: 2 for most, 5 where the older close lies 4 away.
    const double atr = kagiAverageTrueRange(*f.series);
    EXPECT_DOUBLE_EQ(atr, 40.0 / 14);

    const double ppp = 0.1;
    auto y = [&](double price) { return 500 - (price - 90) / ppp; };
    auto x = [](size_t i) { return 600 - 6.0 * static_cast<double>(i); };
    std::vector<KagiPoint> points;
    for (size_t i = 0; i < closes.size(); ++i) points.push_back({x(i), y(closes[i]), i % 2 == 0});
    const std::vector<KagiLine> lines = kagiLines(points, atr / ppp);

    // Expected, in price terms: a horizontal line from bar i-1 to bar i at close i, or a
    // vertical one at bar i-1 from close i-1 to close i where the direction reverses.
    struct Expected {
        bool vertical;
        size_t i;
        bool up;
    };
    const std::vector<Expected> expected = {
        {false, 1, false}, {true, 2, true},   {false, 2, false}, {false, 3, false}, {true, 4, true},
        {false, 4, true},  {false, 5, false}, {false, 6, true},  {false, 7, false}, {false, 8, true},
        {true, 9, false},  {false, 9, false}, {false, 10, true}, {false, 11, false}, {false, 12, true},
        {false, 13, false}, {false, 14, true}, {false, 15, false}, {false, 16, true}, {true, 17, false},
        {false, 17, true}, {false, 18, true}, {false, 19, false}};
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n) {
        const Expected& e = expected[n];
        const QLineF want = e.vertical ? QLineF(x(e.i - 1), y(closes[e.i - 1]), x(e.i - 1), y(closes[e.i]))
                                       : QLineF(x(e.i - 1), y(closes[e.i]), x(e.i), y(closes[e.i]));
        EXPECT_EQ(lines[n].line, want) << n;
        EXPECT_EQ(lines[n].up, e.up) << n;
    }
}

TEST(Kagi, FewerThanFourteenBarsReverseOnAnyMove) {
    ChartFixture f(test::flatBars(10));
    EXPECT_EQ(kagiAverageTrueRange(*f.series), 0);
    // Going up, an older close at the last price already reverses.
    const auto lines = kagiLines({{10, 50, true}, {4, 50, true}, {0, 60, false}}, 0);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].line, QLineF(10, 50, 10, 50));
    EXPECT_FALSE(lines[1].up);
    EXPECT_EQ(lines[2].line, QLineF(4, 50, 4, 60));  // going down, a lower close reverses
    EXPECT_TRUE(lines[3].up);
}

}  // namespace
}  // namespace zt
