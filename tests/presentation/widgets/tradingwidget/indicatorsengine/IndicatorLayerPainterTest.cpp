#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QThreadPool>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "IndicatorsEngineTestSupport.h"
#include "core/drawing/IconFonts.h"
#include "core/drawing/PainterHelper.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorGlyphs.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorLayerPainter.h"

namespace zt {
namespace {

using test::candleFixture;
using test::EngineHarness;
using test::pane;
using test::scriptIndicator;

// Overlapping translucent fills, wide lines, texts and icons: what layers laid over one
// another must give exactly as painting in turn does, up to the rounding of blending.
std::vector<IndicatorPtr> overlapping() {
    return {
        scriptIndicator("fill", "var p = new Path(); for (var i = 0; i < candles.length; i++) p.add(candles[i].time, candles[i].high);"
                                "for (var i = candles.length - 1; i >= 0; i--) p.add(candles[i].time, candles[i].low - 3);"
                                "drawFill(p, new Paint(0x6000a0ff, 0));"),
        scriptIndicator("lines", "var p = new Path(); for (var i = 0; i < candles.length; i++) p.add(candles[i].time, candles[i].close);"
                                 "drawPath(p, new Paint(0xc0ff4000, 3)); drawHLine(101, new Paint(0x80008000, 5));"),
        scriptIndicator("marks", "for (var i = 0; i < candles.length; i += 4) {"
                                 " drawIcon(candles[i].time, candles[i].high, 0xe5c5, new IconStyle(0xffef5350, 16), new Offset(0, 8));"
                                 " drawTextAt(candles[i].time, candles[i].low, String(candles[i].low.toFixed(2)), new TextStyle(0xff26a69a, 10), new Offset(-12, -20)); }"),
        scriptIndicator("band", "drawRectangle(candles[30].time, 104, candles[10].time, 96, new Paint(0x70ffff00, 0));"),
    };
}

struct Painted {
    EngineHarness harness{overlapping()};
    SubWindowSnapshot snapshot = pane({.low = 85, .pricePerPixel = 0.1, .height = 300, .leftTime = 0, .msPerPixel = 0,
                                       .candleWidth = 6, .width = 400});
    std::vector<CandleStick> candles = candleFixture(60);

    Painted() {
        // 60 hourly candles over the 400 pixels of the pane.
        snapshot.controller = std::make_shared<test::FixedTimeMapping>(candles.back().time, 3'600'000.0 * 60 / 400);
        harness.initializeAll();
        harness.run(candles, 0, 59, snapshot);
    }

    static QImage blank() {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(30, 30, 40));
        return image;
    }

    // Every primitive painted in turn on this thread.
    QImage inTurn() {
        QImage image = blank();
        QPainter canvas(&image);
        canvas.setRenderHint(QPainter::Antialiasing, true);
        for (const auto& command : harness.commands()) command->draw(snapshot, canvas);
        return image;
    }
};

int largestDifference(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return most;
}

// A layer that is a window into wider pixels is made transparent within the window only, whether
// its last paint's rows are known or not.
TEST(IndicatorLayerClearing, AWindowIntoWiderPixelsIsClearedWithinItsColumns) {
    QImage wide(100, 12, QImage::Format_ARGB32_Premultiplied);
    for (const bool known : {false, true}) {
        SCOPED_TRACE(known ? "rows known" : "rows not known");
        wide.fill(Qt::red);
        constexpr int offset = 60, width = 40;  // the window reaches the pixels' last column
        QImage window(wide.bits() + offset * 4, width, wide.height(), wide.bytesPerLine(), wide.format());
        IndicatorLayerClearing clearing;
        if (known) clearing.painted(window, std::pair(3, 7));
        clearing.clear(window);
        for (int y = 0; y < wide.height(); ++y)
            for (int x = 0; x < wide.width(); ++x) {
                const bool cleared = x >= offset && (!known || (y >= 3 && y < 7));
                ASSERT_EQ(wide.pixel(x, y), cleared ? 0u : QColor(Qt::red).rgba()) << x << "," << y;
            }
    }
}

TEST(IndicatorLayerPainter, RunsAreNeighboursOfAboutEqualCost) {
    struct Case {
        std::vector<double> costs;
        size_t runs;
        std::vector<size_t> starts;
    };
    const std::vector<Case> cases = {
        {{}, 4, {}},
        {{1, 2, 3}, 1, {0}},
        {{1, 1, 1, 1}, 2, {0, 2}},
        {{5, 1, 1, 1, 1, 1}, 2, {0, 1}},  // the heavy part alone
        {{1, 1, 1, 1, 1, 5}, 2, {0, 5}},
        {{0, 0, 0, 0, 0, 0}, 3, {0, 2, 4}},  // unknown costs count alike
        {{1, 1}, 4, {0, 1}},                 // never more runs than parts
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndicatorLayerPainter::runStarts(c.costs, c.runs), c.starts) << ::testing::PrintToString(c.costs);
}

// The commands painted by the painter onto one blank canvas, each a part of its own with a known
// and equal cost (so that they go in several runs); the parts as painted, if asked for.
QImage paintedPartByPart(IndicatorLayerPainter& painter, QThreadPool& pool, const SubWindowSnapshot& snapshot,
                         const std::vector<IndicatorDrawingCommandPtr>& commands,
                         std::vector<IndicatorLayerPainter::Part>* parts = nullptr) {
    QImage image = Painted::blank();
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    std::vector<IndicatorLayerPainter::Canvas> canvases(1);
    canvases[0].canvas = &canvas;
    canvases[0].snapshot = &snapshot;
    for (size_t i = 0; i < commands.size(); ++i) canvases[0].parts.push_back({std::span(commands).subspan(i, 1), 1.0});
    painter.paint(pool, canvases);
    canvas.end();
    if (parts) *parts = canvases[0].parts;
    return image;
}

TEST(IndicatorLayerPainter, LayersLaidOverInOrderGiveWhatPaintingInTurnGives) {
    Painted painted;
    const QImage reference = painted.inTurn();
    const auto commands = painted.harness.commands();
    ASSERT_GT(commands.size(), 20u);

    QThreadPool pool;
    pool.setMaxThreadCount(3);
    IndicatorLayerPainter painter;
    std::vector<IndicatorLayerPainter::Part> parts;
    const QImage image = paintedPartByPart(painter, pool, painted.snapshot, commands, &parts);
    EXPECT_LE(largestDifference(image, reference), 2);
    for (const auto& part : parts) EXPECT_GE(part.measured, 0.0);
}

// Layers are kept from paint to paint and cleared where the last paint touched them: as the pane's
// price range moves far up and down, each paint still gives what painting in turn gives.
TEST(IndicatorLayerPainter, LayersKeptFromAnEarlierPaintGiveWhatPaintingInTurnGives) {
    Painted painted;
    // Texts and icons are left out: a layer holding one is cleared whole.
    std::vector<IndicatorDrawingCommandPtr> commands;
    for (const auto& command : painted.harness.commands())
        if (!std::dynamic_pointer_cast<IndicatorDrawingCommandTextAt>(command) &&
            !std::dynamic_pointer_cast<IndicatorDrawingCommandIcon>(command))
            commands.push_back(command);
    ASSERT_GE(commands.size(), 3u);  // each one run: two of them in layers
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    IndicatorLayerPainter painter;
    for (const double low : {85.0, 70.0, 100.0, 85.0, 60.0}) {
        painted.snapshot.low = low;
        QImage reference = Painted::blank();
        {
            QPainter canvas(&reference);
            canvas.setRenderHint(QPainter::Antialiasing, true);
            for (const auto& command : commands) command->draw(painted.snapshot, canvas);
        }
        const QImage image = paintedPartByPart(painter, pool, painted.snapshot, commands);
        EXPECT_LE(largestDifference(image, reference), 2) << "low " << low;
    }
}

// A pixmap is no image, and a half-opaque painter blends: both are painted in turn, here.
TEST(IndicatorLayerPainter, CanvasesThatCannotTakeLayersArePaintedInTurn) {
    Painted painted;
    auto inTurn = [&](QPaintDevice& device, double opacity) {
        QPainter canvas(&device);
        canvas.setOpacity(opacity);
        canvas.setRenderHint(QPainter::Antialiasing, true);
        for (const auto& command : painted.harness.commands()) command->draw(painted.snapshot, canvas);
    };
    auto byEngine = [&](QPaintDevice& device, double opacity) {
        QPainter canvas(&device);
        canvas.setOpacity(opacity);
        painted.harness.engine->draw(canvas, painted.snapshot);
    };
    {
        // A first paint gives every part its cost, so that the next ones could be cut into layers.
        QImage warm = Painted::blank();
        QPainter canvas(&warm);
        painted.harness.engine->draw(canvas, painted.snapshot);
    }
    for (double opacity : {1.0, 0.5}) {
        QPixmap engineDrawn = QPixmap::fromImage(Painted::blank()), reference = engineDrawn;
        byEngine(engineDrawn, opacity);
        inTurn(reference, opacity);
        EXPECT_EQ(engineDrawn.toImage(), reference.toImage()) << opacity;
    }
    QImage engineDrawn = Painted::blank(), reference = Painted::blank();
    byEngine(engineDrawn, 0.5);
    inTurn(reference, 0.5);
    EXPECT_EQ(engineDrawn, reference);
}

TEST(IndicatorsEngine, PanesRunAndPaintedTogetherMatchEachAlone) {
    auto price = scriptIndicator("price", "drawHLine(candles[0].close, new Paint(0xffff0000, 2));");
    auto own = scriptIndicator("own", "var p = new Path(); for (var i = 0; i < candles.length; i++) p.add(candles[i].time, candles[i].volume);"
                                      "drawPath(p, new Paint(0xff00ff00, 1));", true);
    EngineHarness together({price, own}), alone({price, own});
    together.initializeAll();
    alone.initializeAll();
    const auto candles = candleFixture(50);
    const SubWindowSnapshot main = pane({.low = 90, .pricePerPixel = 0.1, .height = 300, .leftTime = candles.back().time,
                                         .msPerPixel = 3'600'000.0 * 50 / 400});
    SubWindowSnapshot volume = main;
    volume.indicatorKey = QStringLiteral("own");
    volume.low = 900;
    volume.pricePerPixel = 3;
    const auto at = [&candles](size_t i) -> const CandleStick& { return candles[i]; };
    together.engine->executePanes({{&main, std::nullopt, 0, 49}, {&volume, volume.indicatorKey, 0, 49}, {&main, std::nullopt, 0, 49}},
                                  candles.size(), at);
    alone.run(candles, 0, 49, main);
    alone.run(candles, 0, 49, volume);
    for (const std::optional<QString>& key : {std::optional<QString>(), volume.indicatorKey}) {
        ASSERT_EQ(together.commands(key).size(), alone.commands(key).size());
        EXPECT_EQ(together.engine->getExtremes(0, key, 1e9, -1e9), alone.engine->getExtremes(0, key, 1e9, -1e9));
    }
    EXPECT_EQ(together.commands().size(), 1u);  // the pane named twice ran once

    QImage a1 = Painted::blank(), a2 = Painted::blank(), b1 = Painted::blank(), b2 = Painted::blank();
    {
        QPainter p1(&a1), p2(&a2);
        together.engine->drawPanes({{&p1, &main}, {&p2, &volume}});
        QPainter q1(&b1), q2(&b2);
        alone.engine->draw(q1, main);
        alone.engine->draw(q2, volume);
    }
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, b2);

    // A pane named twice paints onto both of its canvases.
    QImage c1 = Painted::blank(), c2 = Painted::blank();
    {
        QPainter p1(&c1), p2(&c2);
        together.engine->drawPanes({{&p1, &main}, {&p2, &main}});
    }
    EXPECT_EQ(c1, b1);
    EXPECT_EQ(c2, b1);
}

// A chart whose pane names an indicator that draws over the price too (a stored layout from
// before the indicator changed): the indicator runs for both panes, one run after the other.
TEST(IndicatorsEngine, AnIndicatorTwoPanesTakeRunsForEachInTurn) {
    auto both = scriptIndicator("both", "drawHLine(chartView.height, new Paint(0xff000000, 1));");
    EngineHarness h({both});
    h.initializeAll();
    const auto candles = candleFixture(20);
    const SubWindowSnapshot main = pane({.height = 300});
    const SubWindowSnapshot own = pane({.height = 120, .key = QStringLiteral("both")});
    for (int repeat = 0; repeat < 20; ++repeat) {
        h.engine->executePanes({{&main, std::nullopt, 0, 19}, {&own, own.indicatorKey, 0, 19}}, candles.size(),
                               [&candles](size_t i) -> const CandleStick& { return candles[i]; });
        const auto mainLines = h.commandsOf<IndicatorDrawingCommandHLine>();
        const auto ownLines = h.commandsOf<IndicatorDrawingCommandHLine>(own.indicatorKey);
        ASSERT_EQ(mainLines.size(), 1u);
        ASSERT_EQ(ownLines.size(), 1u);
        EXPECT_EQ(mainLines[0]->y, 300);
        EXPECT_EQ(ownLines[0]->y, 120);
    }
}

TEST(IndicatorsEngine, WhatScriptsRunTogetherPrintArrivesInTheIndicatorsOrder) {
    // The first takes longest; its lines still come first.
    auto slow = scriptIndicator("slow", "var t = Date.now(); while (Date.now() - t < 40) {} debugDataframe(['slow 1', 'slow 2']);");
    auto quick = scriptIndicator("quick", "debugDataframe(['quick']);");
    auto failing = scriptIndicator("failing", "null.x;");
    EngineHarness h({slow, quick, failing});
    h.initializeAll();
    h.run(candleFixture(5), 0, 4, pane());
    ASSERT_EQ(h.printed.size(), 4);
    EXPECT_EQ(h.printed.mid(0, 3), (QStringList{"slow 1", "slow 2", "quick"}));
    EXPECT_TRUE(h.printed[3].contains(QStringLiteral("null"))) << h.printed[3].toStdString();
}

// Texts and icons painted glyph by glyph give the pixels of a laid-out text.
TEST(IndicatorGlyphs, TextsAndIconsMatchTheirLaidOutForms) {
    IndicatorGlyphs glyphs;
    const QFont& text = glyphs.font(QString(), 10);
    const QFont& icon = glyphs.font(IconFonts::materialIconsFamily(), 16);
    auto image = [] {
        QImage i(120, 60, QImage::Format_ARGB32_Premultiplied);
        i.fill(Qt::white);
        return i;
    };
    QImage fast = image(), laidOut = image();
    {
        QPainter canvas(&fast);
        const auto metrics = glyphs.metrics(text);
        ASSERT_TRUE(metrics);
        ASSERT_TRUE(glyphs.paint(canvas, text, Qt::black, QStringLiteral("101.25"), QPointF(10, 30 - metrics->descent)));
        const auto iconMetrics = glyphs.metrics(icon);
        ASSERT_TRUE(iconMetrics);
        ASSERT_TRUE(glyphs.paint(canvas, icon, Qt::black, QString(QChar(0xe5c5)), QPointF(80, 20 + iconMetrics->ascent)));
    }
    {
        QPainter canvas(&laidOut);
        PainterHelper::drawTextAt(canvas, QStringLiteral("101.25"), TextPaintStyle{text, Qt::black}, 10, 30);
        canvas.setFont(icon);
        canvas.setPen(Qt::black);
        canvas.setLayoutDirection(Qt::RightToLeft);
        canvas.drawText(QRectF(80, 20, 16, 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString(QChar(0xe5c5)));
    }
    EXPECT_EQ(fast, laidOut);

    // What needs a layout is left to the caller.
    QImage unused = image();
    QPainter canvas(&unused);
    EXPECT_FALSE(glyphs.paint(canvas, text, Qt::black, QStringLiteral("\u0645\u0631\u062d\u0628\u0627"), QPointF(10, 30)));
    EXPECT_FALSE(glyphs.paint(canvas, text, Qt::black, QStringLiteral("e\u0301"), QPointF(10, 30)));
    EXPECT_TRUE(glyphs.paint(canvas, text, Qt::black, QString(), QPointF(10, 30)));
}

// A horizontal line laid from its strip gives every pixel painting the line gives, over whatever
// the canvas holds: at any height within a pixel row, for any pen, moved by whole pixels, cut
// by the canvas's edges, and laid again from the kept strip.
TEST(IndicatorGlyphs, AHorizontalLineLaidFromItsStripMatchesTheLinePainted) {
    QImage background(160, 90, QImage::Format_ARGB32_Premultiplied);
    quint32 seed = 7;
    for (int y = 0; y < background.height(); ++y)
        for (int x = 0; x < background.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            const int alpha = int((seed >> 24) & 0xff);
            background.setPixel(x, y, qPremultiply(qRgba(int(seed >> 16) & 0xff, int(seed >> 8) & 0xff, x, alpha)));
        }
    auto pen = [](QRgb color, double width) {
        QPen p(QColor::fromRgba(color), width);
        p.setCapStyle(Qt::FlatCap);
        p.setJoinStyle(Qt::RoundJoin);
        return p;
    };
    const struct {
        double y;
        double length;
        QPoint moved;
    } places[] = {{10, 120, {0, 0}},    {10.5, 120, {0, 0}},   {37.3, 150.5, {0, 0}}, {63.123456789, 90, {0, 0}},
                  {0.2, 120, {0, 0}},   {-0.7, 120, {0, 0}},   {89.6, 120, {0, 0}},   {44.75, 400, {0, 0}},
                  {20.25, 120, {7, -3}}, {70.9, 200, {-5, 11}}};
    const QPen pens[] = {pen(0xff2962ff, 1), pen(0xc8787b86, 1), pen(0x1c7e57c2, 1), pen(0xc8787b86, 2),
                         pen(0xffef5350, 3)};
    IndicatorGlyphs glyphs;
    for (const bool antialiased : {true, false})
        for (const auto& place : places)
            for (const QPen& p : pens) {
                SCOPED_TRACE(testing::Message() << "y " << place.y << ", length " << place.length << ", width "
                                                << p.widthF() << ", colour " << std::hex << p.color().rgba()
                                                << (antialiased ? ", antialiased" : ""));
                auto canvasFor = [&](QImage& image) {
                    auto painter = std::make_unique<QPainter>(&image);
                    painter->setRenderHint(QPainter::Antialiasing, antialiased);
                    painter->translate(place.moved);
                    return painter;
                };
                QImage painted = background.copy();
                {
                    auto canvas = canvasFor(painted);
                    canvas->setPen(p);
                    canvas->drawLine(QPointF(0, place.y), QPointF(place.length, place.y));
                }
                for (int time = 0; time < 2; ++time) {  // made, then kept
                    QImage laid = background.copy();
                    auto canvas = canvasFor(laid);
                    ASSERT_TRUE(glyphs.paintHorizontalLine(*canvas, p, place.length, place.y));
                    canvas.reset();
                    ASSERT_EQ(laid, painted) << "time " << time;
                }
            }

    // A canvas that scales, or blends other than plainly, is left to the caller.
    QImage unused = background.copy();
    QPainter canvas(&unused);
    canvas.scale(2, 2);
    EXPECT_FALSE(glyphs.paintHorizontalLine(canvas, pens[0], 100, 10));
    canvas.resetTransform();
    canvas.translate(0.5, 0);
    EXPECT_FALSE(glyphs.paintHorizontalLine(canvas, pens[0], 100, 10));
    canvas.resetTransform();
    canvas.setOpacity(0.5);
    EXPECT_FALSE(glyphs.paintHorizontalLine(canvas, pens[0], 100, 10));
    EXPECT_EQ(unused, background);
}

}  // namespace
}  // namespace zt
