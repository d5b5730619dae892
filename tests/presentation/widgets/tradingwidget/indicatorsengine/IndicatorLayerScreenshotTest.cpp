/*
 * Paints one chart picture of three stacked panes: candles in the main pane, with the indicator
 * layers from an EngineHarness over them, and the RSI and MACD panes under it. For each pane the
 * test runs the engine over the 120 shown candles with that pane's snapshot. It then takes the
 * engine's extremes to set the vertical scale and paints the layer through IndicatorsEngineWidget.
 * Finally it checks that nothing was printed and that the price column stayed blank, and saves the
 * image as a PNG.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>

#include "IndicatorsEngineTestSupport.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngineWidget.h"

namespace zt {
namespace {

using test::builtIn;
using test::candleFixture;
using test::EngineHarness;

constexpr int kWidth = 640;
constexpr int kShown = 120;

// One pane of the picture: its key, height and, for the main pane, the candles' own range.
struct PaneSpec {
    std::optional<QString> key;
    int height;
};

// The indicator layers of a main pane (SMA, Bollinger bands, pivots) and of the RSI and MACD
// panes over 120 candles, each pane fitted to its extremes widened by 10 % as the chart does,
// with plain candle bodies under the main pane's layer.
TEST(IndicatorLayerScreenshot, IndicatorsOverCandlesAndInTheirPanes) {
    const auto candles = candleFixture(200);
    const IndicatorPtr rsi = builtIn(QStringLiteral("RSI - Relative Strength Index"));
    const IndicatorPtr macd = builtIn(QStringLiteral("MACD - Moving Average Convergence / Divergence"));
    EngineHarness h({builtIn(QStringLiteral("SMA - Simple Moving Average")), builtIn(QStringLiteral("Bollinger Bands")),
                     builtIn(QStringLiteral("Pivots")), rsi, macd});
    h.initializeAll();

    // Hourly candles (3,600,000 ms) with 120 of them over 640 pixels: 3,600,000 × 120 / 640 =
    // 675,000 ms per pixel.
    const double msPerPixel = 3'600'000.0 * kShown / kWidth;
    // Candles run newest first, so index 119 is the oldest one shown; the left edge sits 4 pixels
    // (2,700,000 ms) before it so that candle is not cut in half.
    const qint64 leftTime = candles[kShown - 1].time - qint64(msPerPixel * 4);
    const std::vector<PaneSpec> panes = {{std::nullopt, 320}, {rsi->key, 130}, {macd->key, 130}};
    // Must equal the sum of the three pane heights above, or the panes would not fill the image
    // exactly.
    const int chartHeight = 320 + 130 + 130;
    // The 70 extra pixels to the right form the price column, which is asserted below to hold only
    // the background colour.
    QImage image(kWidth + 70, chartHeight, QImage::Format_ARGB32);
    image.fill(QColor(0x13, 0x17, 0x22));
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    int top = 0;
    for (const PaneSpec& spec : panes) {
        SubWindowSnapshot s = test::pane({.leftTime = leftTime, .msPerPixel = msPerPixel,
                                          .candleWidth = double(kWidth) / kShown * 0.8, .width = kWidth, .key = spec.key});
        s.height = s.maxHeight = spec.height;
        h.run(candles, 0, kShown, s);
        // The range starts empty (+inf, -inf), so the indicator panes give the engine no range of
        // their own; only the main pane seeds it with the candles' lows and highs.
        double low = std::numeric_limits<double>::infinity(), high = -low;
        if (!spec.key) {
            for (int i = 0; i < kShown; ++i) {
                low = std::min(low, candles[size_t(i)].low);
                high = std::max(high, candles[size_t(i)].high);
            }
        }
        auto [min, max] = h.engine->getExtremes(candles[kShown - 1].time, spec.key, low, high);
        ASSERT_TRUE(std::isfinite(min) && std::isfinite(max));
        // Example: min 100 and max 200 give margin 10, low 90, and 120 / 320 = 0.375 price per
        // pixel in the main pane.
        const double margin = (max - min) * 0.1;
        s.low = min - margin;
        s.pricePerPixel = (max - min + 2 * margin) / s.height;

        canvas.save();
        canvas.translate(0, top);
        // Keeps the candles and layers inside this pane, away from the next pane and from the
        // price column.
        canvas.setClipRect(QRectF(0, 0, kWidth, spec.height));
        if (!spec.key) {
            // Four candles older than the shown 120 are drawn too, so the left edge is covered;
            // the clip cuts off whatever falls left of x = 0.
            for (int i = 0; i < kShown + 4; ++i) {
                const CandleStick& c = candles[size_t(i)];
                const double x = s.computeX(c.time), w = s.candleWidth;
                const QColor colour = c.close >= c.open ? QColor(0x26, 0xa6, 0x9a) : QColor(0xef, 0x53, 0x50);
                canvas.setPen(colour);
                canvas.drawLine(QPointF(x, s.computeY(c.high)), QPointF(x, s.computeY(c.low)));
                canvas.fillRect(QRectF(QPointF(x - w / 2, s.computeY(std::max(c.open, c.close))),
                                       QPointF(x + w / 2, s.computeY(std::min(c.open, c.close)))), colour);
            }
        }
        IndicatorsEngineWidget(s, *h.engine).paint(canvas);
        canvas.restore();
        top += spec.height;
        canvas.setPen(QColor(0x2a, 0x2e, 0x39));
        // The half-pixel offset puts the one-pixel separator on a single row of pixels instead of
        // blurring it over two.
        canvas.drawLine(QPointF(0, top - 0.5), QPointF(kWidth, top - 0.5));
    }
    // The border sits at x = 640.5, so the price-column check starts at kWidth + 2 to stay clear
    // of its antialiased edge.
    canvas.drawLine(QPointF(kWidth + 0.5, 0), QPointF(kWidth + 0.5, chartHeight));
    canvas.end();
    EXPECT_TRUE(h.printed.isEmpty()) << h.printed.join('\n').toStdString();

    // Nothing of the layers reaches the price column.
    for (int y = 0; y < chartHeight; ++y)
        for (int x = kWidth + 2; x < kWidth + 70; ++x) ASSERT_EQ(image.pixelColor(x, y), QColor(0x13, 0x17, 0x22)) << x << "," << y;

    // Saved under "screenshots" in the working directory, which is created if it is missing.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/indicators_layers.png")));
}

}  // namespace
}  // namespace zt
