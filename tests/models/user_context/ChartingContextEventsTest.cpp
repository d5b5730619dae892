/*
 * Checks which events ChartingContext setters post to the workspace sink, recorded in posting
 * order. Setting the timeframe or instrument the chart already has posts nothing, while the
 * charting type is announced even when unchanged. A timeframe or instrument change first resets
 * each pane's price scale to auto fit, which posts pane events without a chart, and then posts the
 * chart's own event. The last test loads a fixture user context and checks that changing one shown
 * chart leaves other views and charts untouched and is what the next save writes.
 */
#include <gtest/gtest.h>

#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/UserContext.h"
#include "models/user_context/UserContextTestSupport.h"

namespace zt {
namespace {

using test::Workspace;
using Type = RepositoryEventType;

TEST(ChartingContextEvents, SettersPostTheirEvents) {
    Workspace workspace;
    // The price pane is subWindowsContext[0]; charts from plain create() have no panes.
    auto chart = ChartingContext::createWithPricePane(workspace.sink);
    auto& pane = *chart->subWindowsContext[0];
    auto& events = workspace.sink->events;

    // Setting what the chart already has: no event for instrument and timeframe...
    chart->setCurrentTimeframe(InstrumentTimeframe::d1);
    chart->setCurrentInstrument(Instrument::invalid());
    EXPECT_TRUE(events.empty());
    // ...but the style is announced also when unchanged.
    chart->setChartingType(ChartingType::japanese_candlestick);
    ASSERT_EQ(workspace.sink->types(), std::vector<Type>{Type::chartingTypeChanged});
    EXPECT_EQ(events[0].chartingContext, chart);

    // A new timeframe puts a fixed price scale back to automatic fit.
    events.clear();
    // Fixing the scale posts one priceScaleChanged. The timeframe change posts a second one as it
    // returns the pane to auto fit, and only then timeframeChanged: 3 events in all.
    pane.setPriceScales(10, 20);
    EXPECT_EQ(pane.priceScaleLow(), 10.0);
    EXPECT_EQ(pane.priceScaleHigh(), 20.0);
    chart->setCurrentTimeframe(InstrumentTimeframe::h4);
    EXPECT_TRUE(pane.isAutoFit());
    EXPECT_EQ(workspace.sink->types(),
              (std::vector<Type>{Type::priceScaleChanged, Type::priceScaleChanged, Type::timeframeChanged}));
    EXPECT_EQ(events[0].chartingContext, nullptr) << "a pane's event carries no chart";
    EXPECT_EQ(events[2].chartingContext, chart);

    // A new instrument (equal tickers count as the same).
    events.clear();
    auto btc = workspace.instruments.instrument("Binance", "BTCUSDT");
    chart->setCurrentInstrument(btc);
    // A ticker written as "BTC/USDT" counts as the chart's current one: this call posts nothing
    // and the stored instrument stays the first object.
    chart->setCurrentInstrument(workspace.instruments.instrument("Binance", "BTC/USDT"));
    EXPECT_EQ(workspace.sink->types(), (std::vector<Type>{Type::priceScaleChanged, Type::tickerChanged}));
    EXPECT_EQ(events[1].chartingContext, chart);
    EXPECT_EQ(chart->currentInstrument(), btc);
}

TEST(ChartingContextEvents, AChartWithoutPanesStillAnnouncesItsChanges) {
    Workspace workspace;
    auto chart = ChartingContext::create(workspace.sink);
    chart->setCurrentTimeframe(InstrumentTimeframe::m5);
    chart->setCurrentInstrument(workspace.instruments.instrument("Binance", "ETHUSDT"));
    // With no panes there is no priceScaleChanged, only the chart's own events.
    EXPECT_EQ(workspace.sink->types(), (std::vector<Type>{Type::timeframeChanged, Type::tickerChanged}));
}

TEST(ChartingContextEvents, ValidityAndText) {
    Workspace workspace;
    // Created without a sink; validity requires an instrument with a non-empty symbol.
    auto chart = ChartingContext::create();
    EXPECT_FALSE(chart->isValid());
    chart->setCurrentInstrument(nullptr);
    EXPECT_EQ(chart->toString(), QStringLiteral("none"));
    EXPECT_FALSE(chart->isValid());
    chart->setCurrentInstrument(workspace.instruments.instrument("Binance", "BTCUSDT"));
    EXPECT_TRUE(chart->isValid());
    // The text is "broker - symbol", or "none" without an instrument.
    EXPECT_EQ(chart->toString(), QStringLiteral("Binance - BTCUSDT"));
    chart->setCurrentInstrument(workspace.instruments.instrument("Binance", ""));
    EXPECT_FALSE(chart->isValid()) << "an instrument without symbol";
}

TEST(ChartingContextEvents, SettingOneViewsChartPostsItsEventAndChangesNoOtherView) {
    const QByteArray text = test::fixtureText(QStringLiteral("user_context.json"));
    Workspace workspace;
    UserContextDocumentInfo info;
    auto context = UserContext::fromJson(Json::parse(text.toStdString()), workspace.environment(), &info);
    auto section = context->findPageContext<ChartPageContext>()->findSectionContext<ChartingSectionContext>();
    auto viewA = section->chartingViews[0];
    auto viewB = section->chartingViews[1];
    const Json viewBBefore = viewB->toJson();
    // viewA's chart at index 0 is not the shown one; its JSON and viewB's are snapshotted to prove
    // they stay unchanged.
    const Json hiddenChartBefore = viewA->chartingContexts()[0]->toJson();

    auto shown = viewA->currentChartingContext();
    shown->setCurrentTimeframe(InstrumentTimeframe::w1);
    shown->setChartingType(ChartingType::area);

    ASSERT_EQ(workspace.sink->types(),
              (std::vector<Type>{Type::priceScaleChanged, Type::timeframeChanged, Type::chartingTypeChanged}));
    EXPECT_EQ(workspace.sink->events[1].chartingContext, shown);
    EXPECT_EQ(workspace.sink->events[2].chartingContext, shown);
    EXPECT_EQ(viewB->toJson(), viewBBefore);
    EXPECT_EQ(viewA->chartingContexts()[0]->toJson(), hiddenChartBefore);
    EXPECT_EQ(shown->currentTimeframe(), InstrumentTimeframe::w1);
    EXPECT_TRUE(shown->subWindowsContext[0]->isAutoFit()) << "its fixed scale was reset";

    // The change is what the next save writes.
    const Json written = context->toJson(info);
    const Json& chart = written["pagesContexts"][0]["sectionsContexts"][0]["chartingViews"][0]["chartingContexts"][1];
    EXPECT_EQ(chart["currentTimeFrame"], "w1");
    EXPECT_EQ(chart["chartType"], "area");
    EXPECT_EQ(chart["subWindowsContext"][0]["priceScaleLow"], nullptr);
}

}  // namespace
}  // namespace zt
