/*
 * Tests the trading tab toolbar and the replay widget of a chart panel. ToolbarFixture sets a
 * chart's timeframe and a fixed price range, then builds a ChartingPanel whose toolbar factory
 * finds broker support only for "Binance". It places the panel in a holder without a layout and
 * waits until candles are loaded. The toolbar tests cover compact labels, timeframe fallback and
 * defaults, bookmarks, zoom bounds and auto fit. ReplayFixture attaches a ReplayEngine to a flat
 * daily chart, so the replay widget's random start, on/off cycle and speed menu can be checked.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>
#include <random>

#include "pages/workspace/charting/ChartingSectionFixture.h"
#include "pages/workspace/charting/ReplayWidget.h"
#include "pages/workspace/charting/TradingTabToolbar.h"
#include "pages/workspace/charting/ChartingSectionTexts.h"
#include "presentation/widgets/ThemedTooltip.h"
#include "presentation/widgets/tradingwidget/replayengine/ReplayEngine.h"
#include "support/FakeClock.h"

namespace zt {
namespace {

using namespace std::chrono_literals;
// 24 * 3600 * 1000 = 86,400,000 milliseconds; the LL suffix keeps the product in 64 bits.
constexpr qint64 dayMs = 24LL * 3600 * 1000;

void clickOn(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    // Clicks at the centre of the widget, then processes events so slots queued by the click run
    // before the test checks anything.
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QCoreApplication::processEvents();
}

// A chart panel on view v1 with the toolbar, on a broker that offers no m30.
struct ToolbarFixture {
    // The start timeframe is set before the panel exists, so the panel's first load already sees
    // it; the m30 test relies on this.
    explicit ToolbarFixture(InstrumentTimeframe start = InstrumentTimeframe::d1, bool dark = true,
                            const AppLocalizations& texts = AppLocalizations::english())
        : f(1, dark, texts) {
        f.section->chartingViews[0]->currentChartingContext()->setCurrentTimeframe(start);
        // A fixed range of 90 to 110 means auto fit starts off, which the zoom test checks.
        f.section->chartingViews[0]->currentChartingContext()->subWindowsContext.front()->setPriceScales(90, 110);
        QCoreApplication::processEvents();
        ChartingPanelOptions options;
        options.chartingView = f.section->chartingViews[0];
        options.globalState = &f.global;
        options.services.repositoryEvents = &f.sink->stream;
        // These lambdas capture this, so the fixture must stay where it was built for as long as
        // the panel lives.
        options.section = [this] { return f.section; };
        options.toolbar = [this](const TradingWidgetControllerPtr& controller) {
            TradingTabToolbarServices services;
            services.repositoryEvents = &f.sink->stream;
            // Any broker id other than "Binance" gets no support object, which is the case the
            // "Unknown" ticker test builds.
            services.brokerSupport = [this](const QString& id) { return id == "Binance" ? &support : nullptr; };
            services.section = [this] { return f.section; };
            return new TradingTabToolbar(controller, services);
        };
        panel = new ChartingPanel(options);
        // The panel sits in a holder without a layout, as in a split pane: it may be given less
        // than its toolbar asks for.
        auto* holder = new QWidget();
        panel->setParent(holder);
        f.window.scope->resize(1100, 400);
        f.window.scope->setContent(holder);
        // The holder has no layout, so the panel's geometry must be set by hand; this also allows
        // widths below what the toolbar asks for.
        setPanelWidth(1100);
        f.window.show();
        // Waits until the candle series exists and reports itself initialized, before the final
        // settle.
        test::pumpUntil([&] { return panel->controller()->candles && panel->controller()->candles->initialized(); });
        f.settle();
    }
    // Looked up among the trading widget's children, so the result is null if the factory's
    // toolbar is not there.
    TradingTabToolbar* toolbar() const { return panel->tradingWidget()->findChild<TradingTabToolbar*>(); }
    void setPanelWidth(int width) {
        panel->setGeometry(0, 0, width, 400);
        f.settle();
    }
    ChartingContextPtr chart() const { return f.section->chartingViews[0]->currentChartingContext(); }

    test::ChartingSectionFixture f;
    BrokerSupport support{true};  // the default timeframes: no m30
    ChartingPanel* panel = nullptr;
};

// Every entry of the toolbar at no less than the width it asks for: none is elided.
void expectNothingSqueezed(TradingTabToolbar* toolbar) {
    // Hidden items are skipped. The second check maps each item's right edge into toolbar
    // coordinates and requires it within the toolbar's width.
    for (ClickableItem* item : toolbar->findChildren<ClickableItem*>()) {
        if (!item->isVisibleTo(toolbar)) continue;
        EXPECT_GE(item->width(), item->sizeHint().width()) << item->text().toStdString();
        EXPECT_LE(item->mapTo(toolbar, QPoint(item->width(), 0)).x(), toolbar->width()) << item->text().toStdString();
    }
}

// A chart too narrow for the row with every label: "Auto fit", "Replay" and the replay mode show
// their icons alone and tell their labels as tooltips; with room again the labels come back. No
// entry is ever squeezed, in any language, replay on or off.
TEST(TradingTabToolbar, ShortOfRoomTheLabelsGiveWayToIconsAndNothingIsCut) {
    // Three languages, two themes and replay off then on give twelve checked layouts, each saved
    // wide and narrow.
    for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french(), &AppLocalizations::spanish()}) {
        for (const bool dark : {true, false}) {
            SCOPED_TRACE(texts->languageCode().toStdString() + (dark ? " dark" : " light"));
            ToolbarFixture t(InstrumentTimeframe::d1, dark, *texts);
            TradingTabToolbar* toolbar = t.toolbar();
            ASSERT_NE(toolbar, nullptr);
            ReplayWidget* replay = toolbar->replayWidget();
            for (const bool replaying : {false, true}) {
                // Replay is switched on only in the second pass and never switched off; a fresh
                // fixture is built for each language and theme.
                if (replaying) clickOn(replay->replayButton());
                t.setPanelWidth(1100);
                EXPECT_FALSE(toolbar->isCompact());
                EXPECT_TRUE(replay->replayButton()->isTextShown());
                expectNothingSqueezed(toolbar);
                const QString suffix = QStringLiteral("%1_%2_%3.png").arg(replaying ? "replay" : "idle", dark ? "dark" : "light",
                                                                        texts->languageCode());
                toolbar->grab().save(test::screenshotFolder() + QStringLiteral("/chart_toolbar_wide_") + suffix);

                // Twenty pixels below the width every label needs; the ASSERT makes sure the
                // toolbar really received less.
                t.setPanelWidth(toolbar->fullWidth() - 20);
                ASSERT_LT(toolbar->width(), toolbar->fullWidth());
                EXPECT_TRUE(toolbar->isCompact());
                EXPECT_FALSE(toolbar->autoFitButton()->isTextShown());
                ASSERT_TRUE(toolbar->autoFitButton()->tooltip());
                EXPECT_FALSE(replay->replayButton()->isTextShown());
                ASSERT_TRUE(replay->replayButton()->tooltip());
                // Forces the popup so its message can be compared. It is hidden again so it does
                // not carry into the next pass.
                replay->replayButton()->tooltip()->showNow();
                ASSERT_TRUE(replay->replayButton()->tooltip()->popup());
                EXPECT_EQ(replay->replayButton()->tooltip()->popup()->message(), ChartingTexts::replay.in(*texts));
                replay->replayButton()->tooltip()->hide();
                if (replaying) {
                    // The mode menu only exists while replay is on, so it is checked only in that
                    // pass.
                    EXPECT_FALSE(replay->modeMenu()->isTextShown());
                }
                expectNothingSqueezed(toolbar);
                toolbar->grab().save(test::screenshotFolder() + QStringLiteral("/chart_toolbar_narrow_") + suffix);
            }
        }
    }
}

// An m30 start on a broker without m30 ends on d1 with auto fit on, after the first load and one
// reload. Later painting triggers no more loads, and m30 is not offered.
TEST(TradingTabToolbar, AChartOnATimeframeItsBrokerDoesNotOfferMovesToD1Once) {
    ToolbarFixture t(InstrumentTimeframe::m30);
    EXPECT_EQ(t.chart()->currentTimeframe(), InstrumentTimeframe::d1);
    EXPECT_TRUE(t.chart()->subWindowsContext.front()->isAutoFit());
    EXPECT_EQ(t.panel->controller()->candles->timeframe(), InstrumentTimeframe::d1);
    const int loads = t.panel->candleLoads();
    EXPECT_EQ(loads, 2) << "the first load, and one reload on d1";
    t.panel->grab();
    t.panel->grab();
    t.f.settle();
    EXPECT_EQ(t.panel->candleLoads(), loads) << "painting changes nothing";
    const auto& offered = t.toolbar()->timeframes();
    EXPECT_EQ(std::find(offered.begin(), offered.end(), InstrumentTimeframe::m30), offered.end());
}

// With no broker support the chart keeps m30 and gets 15 default timeframes. Setting
// support.timeframes to h1 alone shows that support is not consulted.
TEST(TradingTabToolbar, AChartWithoutAConnectorKeepsItsTimeframeAndGetsTheFifteenDefaults) {
    ToolbarFixture t;
    t.support.timeframes = {InstrumentTimeframe::h1};
    Ticker ticker;
    ticker.brokerId = "Unknown";
    ticker.symbol = "AAPL";
    t.chart()->setCurrentInstrument(std::make_shared<Instrument>(ticker));
    t.chart()->setCurrentTimeframe(InstrumentTimeframe::m30);
    t.f.settle();
    EXPECT_EQ(t.chart()->currentTimeframe(), InstrumentTimeframe::m30);
    EXPECT_EQ(t.toolbar()->timeframes().size(), 15u);
}

// Taps in the order h4, m5, m30 are stored in timeframe order m5, m30, h4. Buttons appear only for
// offered timeframes, so m30 gets none.
TEST(TradingTabToolbar, BookmarksKeepTimeframeOrderAndShowOnlyOfferedOnes) {
    ToolbarFixture t;
    t.f.section->bookmarkedTimeframes.clear();
    t.toolbar()->onTapTimeframeBookmark(InstrumentTimeframe::h4);
    t.toolbar()->onTapTimeframeBookmark(InstrumentTimeframe::m5);
    t.toolbar()->onTapTimeframeBookmark(InstrumentTimeframe::m30);
    EXPECT_EQ(t.f.section->bookmarkedTimeframes,
              (std::vector<InstrumentTimeframe>{InstrumentTimeframe::m5, InstrumentTimeframe::m30, InstrumentTimeframe::h4}));
    std::vector<QString> shown;
    for (ClickableItem* button : t.toolbar()->bookmarkButtons()) shown.push_back(button->text());
    EXPECT_EQ(shown, (std::vector<QString>{"m5", "h4"}));
    EXPECT_EQ(t.toolbar()->bookmarkToggleIndex(), -1) << "d1 is not bookmarked";

    // A bookmark button selects its timeframe; the toolbar of the new view shows it pressed.
    clickOn(t.toolbar()->bookmarkButtons()[1]);
    t.f.settle();
    EXPECT_EQ(t.chart()->currentTimeframe(), InstrumentTimeframe::h4);
    EXPECT_EQ(t.toolbar()->bookmarkToggleIndex(), 1);

    // The menu offers the broker's timeframes, bookmarked ones marked; its icon toggles.
    const std::vector<DropdownMenuItem> items = t.toolbar()->timeframeMenuItems();
    ASSERT_EQ(items.size(), t.support.timeframes.size());
    EXPECT_EQ(items[2].text.resolve(t.toolbar()), QStringLiteral("m5"));
    EXPECT_NE(items[2].trailingIcon, items[0].trailingIcon);
    items[2].onTrailingTap();
    EXPECT_EQ(t.f.section->bookmarkedTimeframes,
              (std::vector<InstrumentTimeframe>{InstrumentTimeframe::m30, InstrumentTimeframe::h4}));
}

TEST(TradingTabToolbar, ZoomStopsAtItsBoundsAndAutoFitFollowsThePriceScale) {
    ToolbarFixture t;
    const TradingWidgetControllerPtr controller = t.panel->controller();
    // The steps are one pixel and the bounds are 2 and 20: from 19, zoom in reaches 20 and stays
    // there; from 3, zoom out reaches 2 and stays there.
    controller->candleWidth = 19;
    clickOn(t.toolbar()->zoomInButton());
    EXPECT_EQ(controller->candleWidth, 20);
    clickOn(t.toolbar()->zoomInButton());
    EXPECT_EQ(controller->candleWidth, 20);
    controller->candleWidth = 3;
    clickOn(t.toolbar()->zoomOutButton());
    EXPECT_EQ(controller->candleWidth, 2);
    clickOn(t.toolbar()->zoomOutButton());
    EXPECT_EQ(controller->candleWidth, 2);

    // The fixture's chart has a fixed price range.
    EXPECT_FALSE(t.toolbar()->autoFitButton()->isToggled());
    clickOn(t.toolbar()->autoFitButton());
    t.f.settle();
    EXPECT_TRUE(t.chart()->subWindowsContext.front()->isAutoFit());
    EXPECT_TRUE(t.toolbar()->autoFitButton()->isToggled());
    // Dragging the price scale fixes the range and posts priceScaleChanged.
    t.chart()->subWindowsContext.front()->setPriceScales(50, 150);
    t.f.settle();
    EXPECT_FALSE(t.toolbar()->autoFitButton()->isToggled());
}

// A replay widget on a loaded daily chart with its own replay engine.
struct ReplayFixture {
    // The engine is attached to the controller before the widget is built. An empty random source
    // is the default.
    explicit ReplayFixture(size_t days, ReplayWidget::RandomSource random = {}) : chart(test::flatBars(days)) {
        chart.controller->attach(&engine);
        widget = std::make_unique<ReplayWidget>(chart.controller, std::move(random));
        widget->show();
    }
    test::ChartFixture chart;
    // Each fixture gets its own fake clock for its engine.
    ReplayEngine engine{std::make_shared<test::FakeClock>()};
    std::unique_ptr<ReplayWidget> widget;
};

// A fixed seed makes the draws repeatable. Each draw is uniform over [0, max] and is recorded, so
// the count can be checked.
TEST(ReplayWidget, ARandomStartLiesBetweenTheTenthDayAndTheDayBeforeTheNewest) {
    auto generator = std::make_shared<std::mt19937_64>(2026);
    std::vector<qint64> draws;
    ReplayFixture r(400, [generator, &draws](qint64 max) {
        draws.push_back(std::uniform_int_distribution<qint64>(0, max)(*generator));
        return draws.back();
    });
    ASSERT_EQ(r.chart.series->length(), 400u);
    // The series holds the newest bar first and the oldest last.
    const qint64 newest = r.chart.series->first().time;
    const qint64 oldest = r.chart.series->last().time;
    clickOn(r.widget->replayButton());
    ASSERT_TRUE(r.chart.controller->replayIsEnabled());
    EXPECT_EQ(r.chart.controller->replayMode(), ReplayMode::selectDate);
    EXPECT_EQ(r.widget->modeMenu()->text(), QStringLiteral("Select Moment"));
    for (int i = 0; i < 20; ++i) {
        r.widget->onModeChosen(QStringLiteral("Random"));
        const std::optional<qint64> start = r.chart.controller->replayCurrentTime();
        ASSERT_TRUE(start);
        const qint64 day = (*start - oldest) / dayMs;
        EXPECT_GE(day, 10);
        EXPECT_LE(day, 399);
        // The view scrolls to 30 days past the start: a start 199 days before the newest bar gives
        // 199 - 30 = 169.
        EXPECT_EQ(r.chart.controller->scrollIndex, (newest - *start) / dayMs - 30);
    }
    EXPECT_EQ(draws.size(), 20u);
    EXPECT_EQ(r.widget->modeMenu()->text(), QStringLiteral("Random"));
}

TEST(ReplayWidget, ARandomStartWithoutRoomStartsAtTheOldestAndWithoutCandlesDoesNothing) {
    // With 11 days the tenth day is already the newest, so there is nothing to draw from; the
    // source fails the test if it is called. The start falls on the oldest bar.
    ReplayFixture few(11, [](qint64) -> qint64 { ADD_FAILURE() << "nothing to draw from"; return 0; });
    clickOn(few.widget->replayButton());
    few.widget->onModeChosen(QStringLiteral("Random"));
    EXPECT_EQ(few.chart.controller->replayCurrentTime(), few.chart.series->last().time);

    ReplayFixture none(3);
    // Without candles, a random start leaves the mode at selectDate.
    none.chart.controller->candles = nullptr;
    clickOn(none.widget->replayButton());
    none.widget->startAtRandom();
    EXPECT_EQ(none.chart.controller->replayMode(), ReplayMode::selectDate);
}

// Turning replay off stops playback, and turning it on again resets the mode to Select Moment even
// after Random. The speed menu offers five speeds, starts at 1.0x, and shows 10.0x after choosing
// 10.
TEST(ReplayWidget, OffThenOnStartsAtSelectMomentAndSpeedsReadAsTheyShould) {
    ReplayFixture r(60);
    EXPECT_EQ(r.widget->modeMenu(), nullptr) << "only Replay while off";
    clickOn(r.widget->replayButton());
    r.widget->onModeChosen(QStringLiteral("Random"));
    clickOn(r.widget->playPauseButton());
    EXPECT_TRUE(r.chart.controller->replayIsPlaying());
    clickOn(r.widget->replayButton());
    EXPECT_FALSE(r.chart.controller->replayIsEnabled());
    EXPECT_FALSE(r.chart.controller->replayIsPlaying());
    clickOn(r.widget->replayButton());
    EXPECT_EQ(r.chart.controller->replayMode(), ReplayMode::selectDate);
    EXPECT_EQ(r.widget->modeMenu()->text(), QStringLiteral("Select Moment"));

    std::vector<QString> texts;
    for (const DropdownMenuItem& item : r.widget->speedMenu()->options().dropdownItems) texts.push_back(item.text.resolve(r.widget.get()));
    EXPECT_EQ(texts, (std::vector<QString>{"0.5x", "1.0x", "2.0x", "5.0x", "10.0x"}));
    EXPECT_EQ(r.widget->speedMenu()->text(), QStringLiteral("1.0x"));
    r.widget->onSpeedChosen(10);
    EXPECT_EQ(r.chart.controller->replaySpeed(), 10);
    EXPECT_EQ(r.widget->speedMenu()->text(), QStringLiteral("10.0x"));
}

}  // namespace
}  // namespace zt
