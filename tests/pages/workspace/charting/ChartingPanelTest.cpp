#include <gtest/gtest.h>

#include <QPointer>
#include <QVBoxLayout>

#include "pages/workspace/charting/ChartingPanel.h"
#include "pages/workspace/charting/ChartingSectionGlobalState.h"
#include "presentation/PresentationFakes.h"
#include "presentation/widgets/tradingwidget/ChartTestSupport.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidget.h"

namespace zt {
namespace {

// The repository's event stream as the charts post to it.
class StreamSink final : public RepositoryEventSink {
public:
    BroadcastStream<RepositoryEvent> stream;
    void post(RepositoryEvent event) override { stream.post(std::move(event)); }
};

struct PanelFixture {
    PanelFixture() : window(true, AppLocalizations::english()) {
        view = std::make_shared<ChartingView>(sink);
        view->setCurrentInstrument(test::chartInstrument());
        Ticker other;
        other.brokerId = "Binance";
        other.symbol = "ETHUSDT";
        view->setCurrentInstrument(std::make_shared<Instrument>(other));
        view->setCurrentChartingContextIndex(0);
        QCoreApplication::processEvents();

        ChartingPanelOptions options;
        options.chartingView = view;
        options.globalState = &global;
        options.services.repositoryEvents = &sink->stream;
        window.scope->resize(700, 400);
        panel = new ChartingPanel(options);
        window.scope->setContent(panel);
        window.show();
        test::pumpUntil([&] { return panel->controller()->candles && panel->controller()->candles->initialized(); });
    }

    std::shared_ptr<test::FixedHistoryBroker> broker = std::make_shared<test::FixedHistoryBroker>(test::flatBars(40));
    ChartingSectionGlobalState global{[this](const InstrumentPtr& instrument, InstrumentTimeframe timeframe) {
        return CandleStickList::create(instrument, timeframe, broker);
    }};
    std::shared_ptr<StreamSink> sink = std::make_shared<StreamSink>();
    ChartingViewPtr view;
    test::ScopedWindow window;
    ChartingPanel* panel = nullptr;
};

TEST(ChartingSectionGlobalState, KeepsOneControllerPerChartView) {
    ChartingSectionGlobalState global([](const InstrumentPtr&, InstrumentTimeframe) { return nullptr; });
    auto first = std::make_shared<ChartingView>();
    first->setCurrentInstrument(test::chartInstrument());
    auto second = std::make_shared<ChartingView>();
    second->setCurrentInstrument(test::chartInstrument());
    const auto controller = global.getTradingWidgetController(*first);
    EXPECT_EQ(controller->chartingContext(), first->currentChartingContext());
    EXPECT_EQ(global.getTradingWidgetController(*first), controller);
    EXPECT_NE(global.getTradingWidgetController(*second), controller);
}

TEST(ChartingPanel, RebuildsTheChartViewOnItsOwnChartsChangesOnly) {
    PanelFixture f;
    const ChartingContextPtr shown = f.view->currentChartingContext();
    QPointer<TradingWidget> built = f.panel->tradingWidget();
    ASSERT_TRUE(built);
    EXPECT_TRUE(f.panel->controller()->snapshot->selectionEnabled);
    // Replay on in the current view state.
    f.panel->controller()->replayEnabled(true);
    ASSERT_TRUE(f.panel->controller()->replayIsEnabled());

    // Another chart's change leaves the view as it is.
    f.view->chartingContexts()[1]->setChartingType(ChartingType::line);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.panel->tradingWidget(), built.data());

    // A timeframe change of its own chart loads that series and makes a new view: replay is off.
    shown->setCurrentTimeframe(InstrumentTimeframe::h1);
    test::pumpUntil([&] { return f.panel->tradingWidget() != built.data(); });
    EXPECT_NE(f.panel->tradingWidget(), built.data());
    EXPECT_EQ(f.panel->controller()->candles->timeframe(), InstrumentTimeframe::h1);
    EXPECT_FALSE(f.panel->controller()->replayIsEnabled());
}

TEST(ChartingPanel, FollowsTheViewToAnotherChart) {
    PanelFixture f;
    QPointer<TradingWidget> built = f.panel->tradingWidget();
    f.view->setCurrentChartingContextIndex(1);
    test::pumpUntil([&] { return f.panel->tradingWidget() != built.data(); });
    EXPECT_EQ(f.panel->controller()->chartingContext(), f.view->chartingContexts()[1]);
    EXPECT_EQ(f.panel->controller()->candles->instrument()->ticker().symbol, QStringLiteral("ETHUSDT"));
}

}  // namespace
}  // namespace zt
