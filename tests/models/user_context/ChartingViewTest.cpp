/*
 * Tests how a chart view is read from JSON and written back. They cover which charts a view
 * writes, how the stored index is kept within the charts that read, and how a view with no usable
 * chart gets a fresh one. They also cover which damaged chart entries are dropped, which keys fall
 * back to defaults, and how choosing an instrument switches to a chart or appends one, with the
 * events that reach the workspace sink. Each test makes its own Workspace and passes its
 * environment to fromJson. The writtenIds and viewJson helpers shape the documents the tests feed
 * in and inspect.
 */
#include <gtest/gtest.h>

#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/ChartingView.h"
#include "models/user_context/UserContext.h"
#include "models/user_context/UserContextTestSupport.h"

namespace zt {
namespace {

using test::chartJson;
using test::Workspace;
using Type = RepositoryEventType;

// Returns the chart ids in the order the view wrote them, so a test checks both which charts were
// kept and their order.
std::vector<std::string> writtenIds(const Json& view) {
    std::vector<std::string> ids;
    for (const auto& chart : view["chartingContexts"]) ids.push_back(chart["id"].get<std::string>());
    return ids;
}

// Takes the charts and the index as Json so a test can store values of the wrong kind, such as a
// text index.
Json viewJson(Json charts, Json index) {
    return Json{{"id", "view-1"}, {"chartingContexts", std::move(charts)}, {"currentChartingContextIndex", std::move(index)}};
}

TEST(ChartingView, WritesTheShownChartAndTheChartsThatHoldDrawingsOrIndicators) {
    // shown is the index stored in the document, written is the list of ids expected back, and
    // index is the current index expected in the written view.
    struct Case {
        const char* name;
        int shown;
        std::vector<std::string> written;
        int index;
    };
    // BTCUSDT (nothing), ETHUSDT (nothing), SOLUSDT (two drawings), ADAUSDT (an indicator).
    const Case cases[] = {
        {"BTC shown", 0, {"btc", "sol", "ada"}, 0},
        {"SOL shown", 2, {"sol", "ada"}, 0},
        {"ETH shown", 1, {"eth", "sol", "ada"}, 0},
        {"ADA shown", 3, {"sol", "ada"}, 1},
    };
    // Trace of "ADA shown": index 3 picks ada, btc and eth hold nothing and are not shown, so they
    // are dropped. That leaves sol and ada, and ada now sits at position 1, so 1 is written
    // instead of 3.
    for (const Case& c : cases) {
        Workspace workspace;
        Json ada = chartJson("ada", "ADAUSDT");
        // One indicator context is enough for ada to be kept without drawings; sol gets its two
        // drawings from the third argument of chartJson.
        ada["indicatorsContext"]["contexts"] = Json::array({Json{{"properties", Json::array()}, {"key", "rsi"},
                                                                 {"author", ""}, {"name", "RSI"}, {"version", "1.0"},
                                                                 {"isVisible", true}}});
        auto view = ChartingView::fromJson(
            viewJson(Json::array({chartJson("btc", "BTCUSDT"), chartJson("eth", "ETHUSDT"), chartJson("sol", "SOLUSDT", 2), ada}), c.shown),
            workspace.environment());
        const Json written = view->toJson();
        EXPECT_EQ(writtenIds(written), c.written) << c.name;
        EXPECT_EQ(written["currentChartingContextIndex"], c.index) << c.name;
    }
}

// With two charts, 5 is brought down to the last position 1, -3 is raised to 0, and the text "1"
// is not read as a number, so it gives 0.
TEST(ChartingView, ReadingKeepsTheIndexWithinTheChartsRead) {
    struct Case {
        Json index;
        int expected;
    };
    for (const Case& c : {Case{5, 1}, Case{1, 1}, Case{-3, 0}, Case{"1", 0}}) {
        Workspace workspace;
        auto view = ChartingView::fromJson(viewJson(Json::array({chartJson("a", "BTCUSDT"), chartJson("b", "ETHUSDT")}), c.index),
                                           workspace.environment());
        EXPECT_EQ(view->currentChartingContextIndex(), c.expected) << c.index.dump();
        // Pointer equality shows the current chart is the same object held at that position of
        // chartingContexts.
        EXPECT_EQ(view->currentChartingContext(), view->chartingContexts()[static_cast<size_t>(c.expected)]);
    }
}

// There are three ways to end up with no charts: the only chart lacks candleWidth and is skipped,
// the list is empty, or the key is absent. Each view must then hold one fresh chart with an
// invalid instrument and a single price pane.
TEST(ChartingView, AViewWithoutChartsGetsAFreshChartOfItsOwn) {
    test::TempSupportFolder folder;
    Workspace workspace;
    Json broken = chartJson("x", "BTCUSDT");
    broken.erase("candleWidth");
    auto first = ChartingView::fromJson(viewJson(Json::array({broken}), 0), workspace.environment());
    auto second = ChartingView::fromJson(viewJson(Json::array(), 0), workspace.environment());
    auto third = ChartingView::fromJson(Json{{"id", "v"}, {"currentChartingContextIndex", 0}}, workspace.environment());

    for (const auto& view : {first, second, third}) {
        ASSERT_EQ(view->chartingContexts().size(), 1u);
        const auto& chart = view->chartingContexts()[0];
        EXPECT_TRUE(chart->currentInstrument()->isInvalid());
        EXPECT_EQ(chart->subWindowsContext.size(), 1u) << "the fresh chart has its price pane";
    }
    // Each view gets its own fresh chart, so setting h1 on the first chart leaves the second at
    // its default d1.
    EXPECT_NE(first->currentChartingContext(), second->currentChartingContext()) << "never one shared chart";
    first->currentChartingContext()->setCurrentTimeframe(InstrumentTimeframe::h1);
    EXPECT_EQ(second->currentChartingContext()->currentTimeframe(), InstrumentTimeframe::d1);
    EXPECT_TRUE(folder.logText().contains(QStringLiteral("candleWidth")));
}

TEST(ChartingView, OneChartThatDoesNotReadIsSkipped) {
    struct Case {
        const char* name;
        std::function<void(Json&)> damage;
    };
    // Each case damages the second chart in a single way, including replacing it with a plain
    // string; every case must leave only "good".
    const Case cases[] = {
        {"no id", [](Json& c) { c.erase("id"); }},
        {"no candle width", [](Json& c) { c.erase("candleWidth"); }},
        {"candle width not a number", [](Json& c) { c["candleWidth"] = true; }},
        {"no indicators", [](Json& c) { c.erase("indicatorsContext"); }},
        {"indicators without contexts", [](Json& c) { c["indicatorsContext"] = Json::object(); }},
        {"no drawings", [](Json& c) { c.erase("drawingContext"); }},
        {"drawings not an object", [](Json& c) { c["drawingContext"] = Json::array(); }},
        {"not an object", [](Json& c) { c = "chart"; }},
    };
    for (const Case& c : cases) {
        Workspace workspace;
        Json damaged = chartJson("bad", "ETHUSDT", 1);
        c.damage(damaged);
        // The intact chart comes first, so a damaged chart is dropped on its own and does not take
        // its sibling with it.
        auto view = ChartingView::fromJson(viewJson(Json::array({chartJson("good", "BTCUSDT"), damaged}), 0),
                                           workspace.environment());
        ASSERT_EQ(view->chartingContexts().size(), 1u) << c.name;
        EXPECT_EQ(view->chartingContexts()[0]->id(), QStringLiteral("good")) << c.name;
    }
}

TEST(ChartingView, ChartKeysThatFallBack) {
    Workspace workspace;
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::function<void(const ChartingContext&)> check;
    };
    // These keys let the chart read with a fallback. Candle width takes integers and numeric text
    // (6 gives 6.0, "7.5" gives 7.5). An unknown or absent timeframe gives d1, an unknown chart
    // type gives japanese_candlestick, and an absent instrument or one whose broker is not served
    // gives Instrument::invalid().
    const Case cases[] = {
        {"integer candle width", [](Json& c) { c["candleWidth"] = 6; },
         [](const ChartingContext& c) { EXPECT_EQ(c.candleWidth, 6.0); }},
        {"candle width as text", [](Json& c) { c["candleWidth"] = "7.5"; },
         [](const ChartingContext& c) { EXPECT_EQ(c.candleWidth, 7.5); }},
        {"unknown timeframe", [](Json& c) { c["currentTimeFrame"] = "h5"; },
         [](const ChartingContext& c) { EXPECT_EQ(c.currentTimeframe(), InstrumentTimeframe::d1); }},
        {"absent timeframe", [](Json& c) { c.erase("currentTimeFrame"); },
         [](const ChartingContext& c) { EXPECT_EQ(c.currentTimeframe(), InstrumentTimeframe::d1); }},
        {"unknown style", [](Json& c) { c["chartType"] = "renko"; },
         [](const ChartingContext& c) { EXPECT_EQ(c.chartingType(), ChartingType::japanese_candlestick); }},
        {"absent instrument", [](Json& c) { c.erase("currentInstrument"); },
         [](const ChartingContext& c) { EXPECT_EQ(c.currentInstrument(), Instrument::invalid()); }},
        {"instrument of a broker not served", [](Json& c) { c["currentInstrument"] = test::instrumentJson("Unknown", "X"); },
         [](const ChartingContext& c) { EXPECT_EQ(c.currentInstrument(), Instrument::invalid()); }},
        {"pane without height skipped",
         [](Json& c) {
             // The pane without a height is dropped, and the price pane already in the chart
             // remains.
             Json pane = test::paneJson(30.0, 1);
             pane.erase("height");
             c["subWindowsContext"].push_back(pane);
         },
         [](const ChartingContext& c) { EXPECT_EQ(c.subWindowsContext.size(), 1u); }},
        {"pane without visual order skipped",
         [](Json& c) {
             Json pane = test::paneJson(30.0, 1);
             pane.erase("visualOrder");
             // The pane at order 1 loses its visual order, so only the pane at order 2 is kept,
             // and it keeps its stored order 2 rather than being renumbered.
             c["subWindowsContext"] = Json::array({pane, test::paneJson(40.0, 2)});
         },
         [](const ChartingContext& c) {
             ASSERT_EQ(c.subWindowsContext.size(), 1u);
             EXPECT_EQ(c.subWindowsContext[0]->visualOrder, 2);
         }},
        {"panes with a fixed scale and an indicator",
         [](Json& c) {
             // The integer low of 1 reads as 1.0. The price pane carries no indicator key, while
             // the appended pane at order 1 keeps "k".
             c["subWindowsContext"][0]["priceScaleLow"] = 1;
             c["subWindowsContext"][0]["priceScaleHigh"] = 2.5;
             Json indicatorPane = test::paneJson(50.0, 1);
             indicatorPane["indicatorKey"] = "k";
             c["subWindowsContext"].push_back(indicatorPane);
         },
         [](const ChartingContext& c) {
             ASSERT_EQ(c.subWindowsContext.size(), 2u);
             const auto& pane = *c.subWindowsContext[0];
             EXPECT_EQ(pane.priceScaleLow(), 1.0);
             EXPECT_EQ(pane.priceScaleHigh(), 2.5);
             EXPECT_FALSE(pane.indicatorKey.has_value());
             EXPECT_EQ(c.subWindowsContext[1]->indicatorKey, QStringLiteral("k"));
         }},
        {"no pane reads: a new price pane",
         [](Json& c) {
             Json volume = test::paneJson(100.0, 1);
             volume["indicatorKey"] = "k";
             c["subWindowsContext"] = Json::array({test::paneJson(), volume});
             // Once both heights are gone no pane reads, so a new price pane is made: height 100,
             // order 0, auto fit and no indicator key.
             for (Json& pane : c["subWindowsContext"]) pane.erase("height");
         },
         [](const ChartingContext& c) {
             ASSERT_EQ(c.subWindowsContext.size(), 1u);
             const auto& pane = *c.subWindowsContext[0];
             EXPECT_EQ(pane.height, 100.0);
             EXPECT_EQ(pane.visualOrder, 0);
             EXPECT_TRUE(pane.isAutoFit());
             EXPECT_FALSE(pane.indicatorKey.has_value());
         }},
        {"no panes at all: a new price pane", [](Json& c) { c["subWindowsContext"] = nullptr; },
         [](const ChartingContext& c) { EXPECT_EQ(c.subWindowsContext.size(), 1u); }},
        {"only the indicator pane reads: a price pane in front of it",
         [](Json& c) {
             Json volume = test::paneJson(40.0, 1);
             volume["indicatorKey"] = "k";
             // The price pane loses its visual order and is skipped. The indicator pane still
             // reads, so a new price pane is put in front of it, and the indicator pane keeps its
             // height of 40.
             c["subWindowsContext"][0].erase("visualOrder");
             c["subWindowsContext"].push_back(volume);
         },
         [](const ChartingContext& c) {
             ASSERT_EQ(c.subWindowsContext.size(), 2u);
             EXPECT_FALSE(c.subWindowsContext[0]->indicatorKey.has_value());
             EXPECT_EQ(c.subWindowsContext[1]->indicatorKey, QStringLiteral("k"));
             EXPECT_EQ(c.subWindowsContext[1]->height, 40.0);
         }},
        {"a visual order beyond int is refused", [](Json& c) { c["subWindowsContext"][0]["visualOrder"] = 4294967297LL; },
         [](const ChartingContext& c) {
             // 4294967297 is 2^32 + 1, which does not fit in an int. The pane is refused instead
             // of being truncated to order 1, and only the new price pane at order 0 remains.
             ASSERT_EQ(c.subWindowsContext.size(), 1u);
             EXPECT_EQ(c.subWindowsContext[0]->visualOrder, 0) << "the new price pane, not a wrapped order";
         }},
        {"drawings without a list", [](Json& c) { c["drawingContext"] = Json::object(); },
         [](const ChartingContext& c) { EXPECT_TRUE(c.drawingContext.commands.empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json chart = chartJson("c", "BTCUSDT");
        c.change(chart);
        // fromJson is called on the chart directly, without a view, so every check sees exactly
        // the ChartingContext built from the changed keys.
        c.check(*ChartingContext::fromJson(chart, workspace.environment()));
    }
}

TEST(ChartingView, ChoosingAnInstrumentShowsItsChartOrAppendsOne) {
    Workspace workspace;
    auto view = ChartingView::fromJson(viewJson(Json::array({chartJson("btc", "BTCUSDT"), chartJson("sol", "SOLUSDT", 2)}), 0),
                                       workspace.environment());
    auto btc = view->chartingContexts()[0];
    auto sol = view->chartingContexts()[1];

    // An instrument shown before: its chart with its drawings becomes current again.
    view->setCurrentInstrument(workspace.instruments.instrument("Binance", "SOL/USDT"));
    // The test expects "SOL/USDT" to resolve to sol's instrument, so the stored chart, with its
    // two drawings, becomes current instead of a new one being made.
    EXPECT_EQ(view->currentChartingContext(), sol);
    EXPECT_EQ(view->currentChartingContext()->drawingContext.commands.size(), 2u);
    // Switching to a chart that already exists sends exactly one chartingContextChanged event,
    // carrying the new chart and the previous one.
    ASSERT_EQ(workspace.sink->types(), std::vector<Type>{Type::chartingContextChanged});
    EXPECT_EQ(workspace.sink->events[0].chartingContext, sol);
    EXPECT_EQ(workspace.sink->events[0].previousChartingContext, btc);

    // The same instrument again: nothing changes.
    workspace.sink->events.clear();
    // The test expects this spelling to give the instrument already shown, so no event is sent.
    view->setCurrentInstrument(workspace.instruments.instrument("Binance", "SOLUSDT"));
    EXPECT_TRUE(workspace.sink->events.empty());

    // A new instrument: a chart with one pane is appended and shown.
    auto eth = workspace.instruments.instrument("Binance", "ETHUSDT");
    view->setCurrentInstrument(eth);
    ASSERT_EQ(view->chartingContexts().size(), 3u);
    auto added = view->chartingContexts()[2];
    EXPECT_EQ(view->currentChartingContext(), added);
    EXPECT_EQ(added->currentInstrument(), eth);
    EXPECT_EQ(added->subWindowsContext.size(), 1u);
    // Appending a chart sends three events in this order: priceScaleChanged, then tickerChanged
    // for the added chart, then chartingContextChanged whose previous chart is sol.
    EXPECT_EQ(workspace.sink->types(),
              (std::vector<Type>{Type::priceScaleChanged, Type::tickerChanged, Type::chartingContextChanged}));
    EXPECT_EQ(workspace.sink->events[1].chartingContext, added);
    EXPECT_EQ(workspace.sink->events[2].previousChartingContext, sol);
    EXPECT_EQ(view->currentInstrument(), eth);
}

TEST(ChartingView, TheIndexSetterRefusesAPositionWithoutChart) {
    Workspace workspace;
    // A view built from the sink alone holds no chart, so both current chart and current
    // instrument are null.
    ChartingView view(workspace.sink);
    EXPECT_EQ(view.currentChartingContext(), nullptr);
    EXPECT_EQ(view.currentInstrument(), nullptr);
    // Position 0 is accepted without a chart, 1 throws out_of_range, and neither call sends an
    // event.
    EXPECT_NO_THROW(view.setCurrentChartingContextIndex(0));
    EXPECT_THROW(view.setCurrentChartingContextIndex(1), std::out_of_range);
    EXPECT_TRUE(workspace.sink->events.empty());
}

}  // namespace
}  // namespace zt
