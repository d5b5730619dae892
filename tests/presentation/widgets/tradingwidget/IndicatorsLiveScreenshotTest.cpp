#include <gtest/gtest.h>

#include "ChartViewFixture.h"
#include "support/AsyncTestSupport.h"
#include "support/ScreenshotLooks.h"

namespace zt {
namespace {

using namespace std::chrono_literals;

// A shown chart of the wavy series with SMA and Bollinger Bands over the price, and RSI and MACD
// panes, on a fake clock, taking live bars.
struct FourIndicatorsChart : test::IndicatorChartView {
    FourIndicatorsChart(bool dark, const AppLocalizations& texts)
        : IndicatorChartView(test::fourIndicators(test::builtIns()), 140.0, {1000, 720}, dark, texts) {
        settle();
    }

    // Frames pass until the indicators have run over what the chart holds and their results show.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            clock->advance(100ms);
            QApplication::processEvents();
            ASSERT_TRUE(test::pumpUntil([&] { return !engine().running(); }));
        }
        QApplication::processEvents();
    }
    void send(const CandleStick& bar) {
        data.live(bar);
        QApplication::processEvents();
    }
    QImage grab() {
        QApplication::processEvents();
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// The pictures of a live chart with four indicators, once the live bars have moved its newest
// bar and opened another: every pane shows its indicators, and the last run saw the last bar.
TEST(IndicatorsLive, FourIndicatorsOnALiveChartScreenshots) {
    for (const test::ScreenshotLook& look : test::screenshotLooks()) {
        FourIndicatorsChart f(look.dark, *look.texts);
        ASSERT_EQ(f.view->desktopChart()->subWindows().size(), 3u);
        const qint64 newest = f.data.series->first().time;
        const int runs = f.engine().runsStarted();
        for (int i = 0; i < 12; ++i) {
            const qint64 time = i < 8 ? newest + i * 1000 : newest + test::dayMs + i * 1000;
            const double price = 104 + i * 0.8;
            f.send(CandleStick{time, false, 103, price, price + 1.5, 101, 10.0 + i});
            f.clock->advance(40ms);
        }
        f.settle();
        EXPECT_GT(f.engine().runsStarted(), runs) << "live bars ran the indicators";
        const auto& commands = f.engine().getDrawingCommandsFor(std::nullopt);
        EXPECT_FALSE(commands.empty());
        for (const auto& [key, ownPane] : test::fourIndicators(f.catalogue))
            if (ownPane) {
                EXPECT_FALSE(f.engine().getDrawingCommandsFor(key).empty()) << key.toStdString();
            }
        const QImage picture = f.grab();
        EXPECT_TRUE(picture.save(test::screenshotFolder() + QStringLiteral("/chart_live_four_indicators_%1.png")
                                                               .arg(QLatin1String(look.name))));
    }
}

}  // namespace
}  // namespace zt
