#include <gtest/gtest.h>

#include "services/indicators/BuiltInIndicators.h"
#include "ChartViewFixture.h"
#include "support/AsyncTestSupport.h"
#include "support/ScreenshotLooks.h"

namespace zt {
namespace {

using namespace std::chrono_literals;

constexpr const char* liveSmaKey = "651f661d-e527-4e55-8c44-a97d6724d64a";
constexpr const char* liveBollingerKey = "66dcb00d-97db-486d-ba15-18f8b41ddfd8";
constexpr const char* liveRsiKey = "b1861b27-cea4-4cd5-b3bc-0c440538a5d7";
constexpr const char* liveMacdKey = "253c0046-3ec4-421f-9382-2cec1b5f4703";

// A shown chart of the wavy series with SMA and Bollinger Bands over the price, and RSI and MACD
// panes, on a fake clock, taking live bars.
struct FourIndicatorsChart {
    FourIndicatorsChart(bool dark, const AppLocalizations& texts) : data(test::wavyBars()), window(dark, texts) {
        for (const auto& indicator : makeBuiltInIndicators(readResourceAsset)) catalogue.push_back(indicator);
        for (const char* key : {liveSmaKey, liveBollingerKey, liveRsiKey, liveMacdKey})
            data.chart->indicatorsContext.contexts.push_back(std::make_shared<IndicatorContext>(QString::fromLatin1(key)));
        for (const char* key : {liveRsiKey, liveMacdKey})
            data.chart->subWindowsContext.push_back(std::make_shared<SubWindowContext>(
                RepositoryEventSinkPtr{}, 140.0, int(data.chart->subWindowsContext.size()), QString::fromLatin1(key)));
        ChartServices services;
        services.indicatorCatalogue = [this] { return catalogue; };
        window.scope->resize(1000, 720);
        view = new TradingWidget(nullptr, data.controller, services, clock);
        window.scope->setContent(view);
        window.show();
        settle();
    }

    IndicatorsEngine& engine() const { return view->state().indicatorsEngine; }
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
        CandleNotificationEvent event;
        event.key.instrument = data.chart->currentInstrument();
        event.key.timeframe = InstrumentTimeframe::d1;
        event.info = bar;
        data.broker->live(event);
        QApplication::processEvents();
    }
    QImage grab() {
        QApplication::processEvents();
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    test::ChartFixture data;
    std::vector<IndicatorPtr> catalogue;
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    test::ScopedWindow window;
    TradingWidget* view = nullptr;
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
        for (const char* key : {liveRsiKey, liveMacdKey})
            EXPECT_FALSE(f.engine().getDrawingCommandsFor(QString::fromLatin1(key)).empty()) << key;
        const QImage picture = f.grab();
        EXPECT_TRUE(picture.save(test::screenshotFolder() + QStringLiteral("/chart_live_four_indicators_%1.png")
                                                               .arg(QLatin1String(look.name))));
    }
}

}  // namespace
}  // namespace zt
