#pragma once

#include <QImage>
#include <QPainter>

#include "ToolTestSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"
#include "models/candles/CandleStickList.h"
#include "models/instruments/InstrumentFeaturesRule.h"
#include "presentation/PresentationFakes.h"
#include "presentation/widgets/tradingwidget/ChartTestSupport.h"
#include "presentation/theming/ThemeBuilder.h"

namespace zt::test {

// An instrument BTC/USDT with the given tick size (none: no rules).
inline InstrumentPtr usdtInstrument(std::optional<double> tickSize = 0.01) {
    Ticker ticker;
    ticker.brokerId = "Binance";
    ticker.symbol = "BTCUSDT";
    ticker.baseAsset = "BTC";
    ticker.quoteAsset = "USDT";
    auto rule = std::make_shared<InstrumentFeaturesRule>();
    rule->tickSize = tickSize;
    return std::make_shared<Instrument>(ticker, TickerFeaturesFactory::create("Binance", nullptr, rule));
}

// A sub-window 600 px high and wide at 0.01 per pixel from the price 95 (y = 300 is 98), one
// second per pixel from time 0, on a chart with the BTC/USDT instrument; paints into an image
// of the sub-window on a dark background.
struct PaintBench {
    PaintBench() {
        ThemeBuilder::setDarkTheme(true);
        ThemeBuilder::build(themeSchemeColor(ThemeScheme::purple));
        pane.controller = std::make_shared<FixedMapping>();
        pane.low = 95;
        pane.pricePerPixel = 0.01;
        pane.height = 600;
        pane.maxHeight = 600;
        pane.width = 600;
        chart->width = 600;
        chart->height = 600;
        chart->symbolInformation.instrument = usdtInstrument();
    }
    template <typename T>
    std::shared_ptr<T> tool() {
        auto command = std::make_shared<T>();
        command->setup(chart);
        return command;
    }
    // The bars, newest first, as the chart's series (gaps hold filler bars).
    void setCandles(std::vector<CandleStick> newestFirst, InstrumentTimeframe timeframe = InstrumentTimeframe::d1) {
        auto list = CandleStickList::create(chart->symbolInformation.instrument, timeframe,
                                            std::make_shared<FixedHistoryBroker>(std::move(newestFirst)));
        while (true) {
            const size_t before = list->length();
            runTask(list->loadMore());
            if (list->length() == before) break;
        }
        chart->symbolInformation.candles = list;
        chart->symbolInformation.timeframe = timeframe;
    }
    QImage paint(DrawingCommandPainter& painter, DrawingCommand& command, int width = 700, int height = 600) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(20, 20, 20));
        QPainter canvas(&image);
        painter.draw(command, canvas, *chart, pane);
        canvas.end();
        return image;
    }
    std::vector<DrawingPoint> anchorPoints(const DrawingCommand& command) const {
        std::vector<DrawingPoint> out;
        for (const auto& a : command.anchorPath().points) out.push_back(DrawingPoint{a->time, a->price});
        return out;
    }
    // The pointer position of a price and of a time.
    double y(double price) const { return pane.computeY(price); }
    double x(qint64 time) const { return pane.computeX(time); }

    DarkFlagGuard guard;
    SubWindowSnapshot pane;
    std::shared_ptr<ChartingSnapshot> chart = std::make_shared<ChartingSnapshot>();
};

inline void saveScreenshot(const QImage& image, const QString& name) {
    EXPECT_TRUE(image.save(screenshotFolder() + QLatin1Char('/') + name)) << name.toStdString();
}

// Whether the colour is within the tolerance of the expected one in each channel.
inline bool close(QColor a, QColor b, int tolerance = 14) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The colour over the bench's background.
inline QColor over(QColor color, QColor background = QColor(20, 20, 20)) {
    const double a = color.alphaF();
    return QColor(static_cast<int>(std::lround(color.red() * a + background.red() * (1 - a))),
                  static_cast<int>(std::lround(color.green() * a + background.green() * (1 - a))),
                  static_cast<int>(std::lround(color.blue() * a + background.blue() * (1 - a))));
}

}  // namespace zt::test
