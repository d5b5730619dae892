/*
 * Drives the metrics section and its dashboard in real Qt windows against a FakeMetricsProvider
 * whose calls stay pending until the test releases or fails them, so the busy, error and loaded
 * states can each be observed in between. MetricsSectionFixture holds one UserContext with a
 * single chart page. Tests call stored() before building a section or dashboard, so the ticker is
 * already on the page when it is made. services() hands out closures over that context and the
 * provider. The tests cover the switch from picker to dashboard, how many loads a timeframe or
 * ticker change causes, the title's broker logo, the seasonal chart's change animation under a
 * ManualAnimationClock, and empty states. They also save screenshots for each theme and language
 * pair, including the compact dashboard under the watch list.
 */
#include "models/user_context/ChartingSectionContext.h"
#include "support/ManualAnimationClock.h"
#include "pages/workspace/SectionsController.h"
#include "pages/workspace/charting/watchlist/WatchListPanel.h"
#include "pages/workspace/metrics/MetricsDashboard.h"
#include "pages/workspace/metrics/MetricsSection.h"

#include "models/user_context/MetricsSectionContext.h"
#include "models/user_context/PageContext.h"
#include "models/user_context/UserContext.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/ticker_selector/MarketStandIn.h"
#include "presentation/widgets/ticker_selector/TickerSelectorDialog.h"
#include "presentation/widgets/ticker_selector/TickerSelectorPanel.h"
#include "presentation/metrics/CompactLineChart.h"
#include "presentation/metrics/FakeMetricsProvider.h"
#include "presentation/metrics/GeneralMetricCard.h"
#include "presentation/metrics/GlobalSignalCard.h"
#include "presentation/metrics/GlobalSignalsRow.h"
#include "presentation/metrics/MetricsCompactDashboard.h"
#include "presentation/metrics/MetricRow.h"
#include "presentation/metrics/MetricsList.h"
#include "presentation/metrics/MetricsViewParts.h"
#include "presentation/metrics/PerformanceWidget.h"
#include "presentation/metrics/SeasonalChartWidget.h"
#include "presentation/metrics/TechnicalIndicatorController.h"
#include "presentation/metrics/TechnicalIndicatorSelector.h"

#include <QAnimationDriver>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace zt::test {
namespace {

using TF = InstrumentTimeframe;

// Releases every waiting answer, one per loop turn, as a service would.
void answerSectionCalls(FakeMetricsProvider& provider, const std::function<bool(const FakeMetricsProvider::Call&)>& match = {}) {
    // The forty rounds bound the wait. Each round first runs queued events and then releases at
    // most one matching pending call. Calls made in reaction to an earlier answer are therefore
    // released in later rounds. If calls keep arising past forty rounds, the rest stay pending.
    // Without a match filter, every pending call qualifies.
    for (int round = 0; round < 40; ++round) {
        QApplication::processEvents();
        for (const auto& call : provider.pending()) {
            if (match && !match(*call)) continue;
            FakeMetricsProvider::release(call);
            // Stopping after one release keeps the answers in separate event-loop passes, so each
            // answer's effects run before the next one is delivered.
            break;
        }
    }
    // One last pass delivers the effects of the final release before the caller asserts.
    QApplication::processEvents();
}

// Each test gets a fresh market, provider and context, so no pending calls or stored sections
// carry over from one test to the next.
struct MetricsSectionFixture : ::testing::Test {
    MarketStandIn market;
    FakeMetricsProvider provider;
    UserContext context;
    std::shared_ptr<ChartPageContext> page = std::make_shared<ChartPageContext>();

    MetricsSectionFixture() {
        context.pagesContexts = {page};
        // Filling the provider here gives every test the same sample answers; tests that need
        // other data override single providers afterwards, such as seasonal or global.
        MetricsSamples::fill(provider);
    }

    // host may be null where a test opens no dialog. userContext is a closure, so the section
    // reads the fixture's context each time it asks. currentYear is fixed so that year-dependent
    // results don't depend on the day the test runs.
    MetricsSectionServices services(DialogHostPort* host = nullptr) {
        MetricsSectionServices s;
        s.userContext = [this]() -> UserContext& { return context; };
        s.metrics = &provider;
        s.brokers = &market.brokers;
        s.host = host;
        s.currentYear = 2024;
        return s;
    }

    // Appends a section context holding the ticker to the one page, where a section or dashboard
    // built afterwards finds it.
    std::shared_ptr<MetricsSectionContext> stored(const Ticker& ticker) {
        auto section = std::make_shared<MetricsSectionContext>();
        section->ticker.setValue(ticker);
        page->sectionsContexts.push_back(section);
        return section;
    }
};

// Passing an empty broker gives a ticker with a symbol but no broker id; tests use this to show
// that a symbol alone is enough and that no logo is drawn.
Ticker sectionBtc(const QString& broker = QStringLiteral("Binance")) {
    Ticker t = Ticker::invalidTicker();
    t.brokerId = broker;
    t.symbol = QStringLiteral("BTCUSDT");
    t.quoteAsset = QStringLiteral("USDT");
    return t;
}

TEST_F(MetricsSectionFixture, NoStoredTickerShowsThePickerAndAPickShowsTheDashboard) {
    MarketStandIn::list(market.binance, "ETHUSDT");
    market.connect("Binance");
    DialogWindow w(true, AppLocalizations::english(), QSize(900, 700));
    auto* section = new MetricsSection(services(&w.host));
    w.window.scope->setContent(section);
    // Settling lets the section create its context and picker before the checks run.
    settleEvents();
    // The section context was made and holds the invalid ticker.
    ASSERT_EQ(page->sectionsContexts.size(), 1u);
    ASSERT_TRUE(section->context()->ticker.value());
    EXPECT_EQ(*section->context()->ticker.value(), Ticker::invalidTicker());
    ASSERT_NE(section->picker(), nullptr);
    EXPECT_EQ(section->picker()->type(), TickerSelectorType::single);
    EXPECT_EQ(section->picker()->width(), MetricsSection::pickerWidth);
    EXPECT_EQ(section->dashboard(), nullptr);
    // With no usable ticker, nothing has been asked of the provider yet.
    EXPECT_TRUE(provider.calls.empty());

    section->picker()->showTickers(market.binance);
    auto* panel = qobject_cast<TickerSelectorPanel*>(section->picker()->stepPanel());
    // The selector panel builds its table after showTickers returns, so the test pumps the event
    // loop until the table exists.
    ASSERT_TRUE(pumpUntil([&] { return panel->table() != nullptr; }));
    settleEvents();
    // Clicking the button in row 0, column 5 picks that row's instrument, which swaps the picker
    // for a dashboard.
    ASSERT_TRUE(clickCellButton(*panel->table(), 0, 5));
    settleEvents();
    ASSERT_NE(section->dashboard(), nullptr);
    EXPECT_EQ(section->context()->ticker.value()->symbol, "ETHUSDT");
    // The pick causes exactly one load, at the daily timeframe.
    ASSERT_EQ(provider.calls.size(), 1u);
    EXPECT_EQ(provider.calls[0]->ticker.symbol, "ETHUSDT");
    EXPECT_EQ(provider.calls[0]->timeframe, TF::d1);
    // The title exists only once the answers have arrived.
    answerSectionCalls(provider);
    ASSERT_NE(section->dashboard()->title(), nullptr);
    EXPECT_EQ(section->dashboard()->title()->symbolText(), "ETHUSDT");
}

TEST_F(MetricsSectionFixture, ASymbolAloneCountsAsSet) {
    stored(sectionBtc(QString()));
    ScopedWindow window(true, AppLocalizations::english());
    auto* section = new MetricsSection(services());
    window.scope->setContent(section);
    // Showing the window is enough for the load to start; no answers are released here.
    window.show();
    ASSERT_NE(section->dashboard(), nullptr);
    EXPECT_EQ(section->picker(), nullptr);
    EXPECT_EQ(provider.calls.size(), 1u);
}

TEST_F(MetricsSectionFixture, ADashboardWithoutATickerShowsNothingAndAsksNothing) {
    stored(Ticker::invalidTicker());
    // Built on the stack and never shown, with only the invalid ticker stored: the dashboard must
    // stay idle with neither a title nor an error view.
    MetricsDashboard dashboard(services());
    settleEvents();
    EXPECT_TRUE(provider.calls.empty());
    EXPECT_FALSE(dashboard.isLoading());
    EXPECT_EQ(dashboard.title(), nullptr);
    EXPECT_EQ(dashboard.errorView(), nullptr);
}

TEST_F(MetricsSectionFixture, BusyThenErrorThenRetry) {
    stored(sectionBtc());
    ScopedWindow window(true, AppLocalizations::english());
    auto* dashboard = new MetricsDashboard(services());
    window.scope->setContent(dashboard);
    window.show();
    // The request is still pending, so the dashboard is busy and has not built a title yet.
    EXPECT_TRUE(dashboard->isLoading());
    EXPECT_EQ(dashboard->title(), nullptr);
    // The error view shows the failure message after an "Error: " prefix, as the next check
    // expects.
    FakeMetricsProvider::fail(provider.pending().front(), "Unknown symbol");
    settleEvents();
    ASSERT_NE(dashboard->errorView(), nullptr);
    EXPECT_EQ(dashboard->errorView()->text(), "Error: Unknown symbol");
    // The click lands at (5, 5) inside the retry button. The new load starts synchronously, so
    // isLoading is already true before any event runs.
    QTest::mouseClick(dashboard->errorView()->retryButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(dashboard->isLoading());
    answerSectionCalls(provider);
    EXPECT_EQ(dashboard->errorView(), nullptr);
    ASSERT_NE(dashboard->generalCard(), nullptr);
    // The heading comes from the sample general figures, which proves the retried load succeeded.
    EXPECT_EQ(dashboard->generalCard()->headingText(), "64.32K");
}

TEST_F(MetricsSectionFixture, ATapOnOneHourLoadsOnceWithTheNewTimeframe) {
    stored(sectionBtc());
    ScopedWindow window(true, AppLocalizations::english());
    auto* dashboard = new MetricsDashboard(services());
    window.scope->setContent(dashboard);
    window.scope->resize(1000, 900);
    window.show();
    answerSectionCalls(provider);
    ASSERT_NE(dashboard->selector(), nullptr);
    // Counting before the change lets the later check see exactly one added technical call.
    const std::size_t technicalBefore = provider.callsOf("technical").size();
    EXPECT_EQ(dashboard->loadCount(), 1);

    dashboard->controller().setTimeframe(TF::d1);  // the current one: nothing
    EXPECT_EQ(dashboard->loadCount(), 1);

    // Item 3 is the one-hour entry, as the timeframe asserted below shows. Its click starts the
    // second load at once.
    QTest::mouseClick(dashboard->selector()->timeframeItems()[3], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dashboard->loadCount(), 2);
    EXPECT_TRUE(dashboard->isLoading());
    answerSectionCalls(provider);
    const auto technical = provider.callsOf("technical");
    ASSERT_EQ(technical.size(), technicalBefore + 1);
    EXPECT_EQ(technical.back()->timeframe, TF::h1);
    // The first technical value reads 40 plus the timeframe's enum value, which shows the results
    // came from the one-hour answer and not the daily one.
    EXPECT_EQ(dashboard->results()->technical->front().value(), 40 + int(TF::h1));
    // The cards row asks the global signals of the new timeframe.
    EXPECT_EQ(provider.callsOf("global").back()->timeframe, TF::h1);
    ASSERT_NE(dashboard->signalsRow(), nullptr);
    const auto cards = dashboard->signalsRow()->cards();
    ASSERT_GE(cards.size(), 2u);
    EXPECT_EQ(cards[0]->title(), "Global Signal Overview");
    EXPECT_EQ(cards[1]->title(), "Scalping Signal");
    // One list per group, in the groups' order.
    ASSERT_EQ(dashboard->lists().size(), 4u);
    EXPECT_EQ(dashboard->lists()[0]->title(), "Scalping");
    // The toggle's index follows the clicked item.
    EXPECT_EQ(dashboard->selector()->timeframeToggle()->toggleIndex(), 3);
}

TEST_F(MetricsSectionFixture, PickingAnotherTickerLoadsItOnce) {
    stored(sectionBtc());
    const InstrumentPtr sol = MarketStandIn::list(market.binance, "SOLUSDT");
    ScopedWindow window(true, AppLocalizations::english());
    auto* section = new MetricsSection(services());
    window.scope->setContent(section);
    window.show();
    answerSectionCalls(provider);
    MetricsDashboard* dashboard = section->dashboard();
    ASSERT_NE(dashboard, nullptr);
    // Taking the count after the first answers isolates the single load caused by the new
    // instrument.
    const int loads = dashboard->loadCount();
    dashboard->_onSelectInstrument(sol);
    EXPECT_EQ(dashboard->loadCount(), loads + 1);
    answerSectionCalls(provider);
    EXPECT_EQ(dashboard->title()->symbolText(), "SOLUSDT");
    // Both the general figures and the global signals are asked again for the new symbol.
    EXPECT_EQ(provider.callsOf("general").back()->ticker.symbol, "SOLUSDT");
    EXPECT_EQ(provider.callsOf("global").back()->ticker.symbol, "SOLUSDT");
}

// A solid 64-pixel square of one colour. The centre pixel of the drawn logo then identifies whose
// image is shown, whatever size it is scaled to.
QImage sectionLogo(const QColor& colour) {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The colour at the middle of the title's logo, as drawn.
QColor drawnLogoColour(MetricsTitle* title) {
    // A title whose ticker has no broker has no logo widget. The default QColor returned then
    // differs from any colour the tests expect.
    QWidget* logo = title->brokerLogo();
    if (!logo) return {};
    // grab renders the widget as painted, so the check covers the drawing and not just the stored
    // image.
    return logo->grab().toImage().pixelColor(logo->width() / 2, logo->height() / 2);
}

TEST_F(MetricsSectionFixture, TheTitleShowsTheLogoOfTheTickersBroker) {
    market.binance->brokerLogo = sectionLogo(QColor(240, 185, 11));
    market.coinbase->brokerLogo = sectionLogo(QColor(0, 82, 255));
    stored(sectionBtc());
    const InstrumentPtr coinbaseBtc = MarketStandIn::list(market.coinbase, "BTC-USD");
    ScopedWindow window(true, AppLocalizations::english());
    auto* dashboard = new MetricsDashboard(services());
    window.scope->setContent(dashboard);
    window.scope->resize(1000, 900);
    window.show();
    answerSectionCalls(provider);
    ASSERT_NE(dashboard->title(), nullptr);
    ASSERT_NE(dashboard->title()->brokerLogo(), nullptr);
    // The 64-pixel image is shown at 16 by 16.
    EXPECT_EQ(dashboard->title()->brokerLogo()->size(), QSize(16, 16));
    EXPECT_EQ(drawnLogoColour(dashboard->title()), QColor(240, 185, 11));
    // The logo stands first, left of the symbol.
    EXPECT_LT(dashboard->title()->brokerLogo()->geometry().right(),
              dashboard->title()->findChild<TextView*>()->geometry().left());

    // The other broker's instrument changes both the symbol and the logo.
    dashboard->_onSelectInstrument(coinbaseBtc);
    answerSectionCalls(provider);
    EXPECT_EQ(dashboard->title()->symbolText(), "BTC-USD");
    EXPECT_EQ(drawnLogoColour(dashboard->title()), QColor(0, 82, 255));

    // A symbol without a broker: no logo.
    dashboard->setTicker(sectionBtc(QString()));
    // reload follows setTicker so the title is rebuilt from fresh answers for the brokerless
    // ticker.
    dashboard->reload();
    answerSectionCalls(provider);
    ASSERT_NE(dashboard->title(), nullptr);
    EXPECT_EQ(dashboard->title()->brokerLogo(), nullptr);
}

// A picked ticker's seasonal chart moves from the last one's; a tab change redraws at once.
TEST_F(MetricsSectionFixture, TheSeasonalChartMovesToAPickedTickersYears) {
    // While the clock exists, animations advance only when the test moves the clock, so isChanging
    // can be checked before and after a known span.
    test::ManualAnimationClock clock;
    // Both series end on the same day, but the SOL symbol gets 300 daily candles and the others
    // get 1095. The two tickers therefore cover different numbers of years, and their line counts
    // differ.
    provider.seasonal = [](const Ticker& ticker) {
        return MetricsSamples::daily(QDate(2024, 6, 30), ticker.symbol.startsWith("SOL") ? 300 : 1095);
    };
    stored(sectionBtc());
    const InstrumentPtr sol = MarketStandIn::list(market.binance, "SOLUSDT");
    ScopedWindow window(true, AppLocalizations::english());
    auto* dashboard = new MetricsDashboard(services());
    window.scope->setContent(dashboard);
    window.scope->resize(1000, 900);
    window.show();
    answerSectionCalls(provider);
    // Tab 1 is the seasonal page. Opened after its data arrived, it draws at once without
    // animating.
    dashboard->selectTab(1);
    ASSERT_NE(dashboard->seasonal(), nullptr);
    EXPECT_FALSE(dashboard->seasonal()->chart()->isChanging());
    const std::size_t btcYears = dashboard->seasonal()->chart()->lines().size();

    dashboard->_onSelectInstrument(sol);
    answerSectionCalls(provider);
    ASSERT_NE(dashboard->seasonal(), nullptr);
    CompactLineChart* chart = dashboard->seasonal()->chart();
    EXPECT_NE(chart->lines().size(), btcYears);
    EXPECT_TRUE(chart->isChanging());
    // Advancing 10 ms past changeDuration finishes the animation.
    clock.advanceBy(CompactLineChart::changeDuration + 10);
    EXPECT_FALSE(chart->isChanging());

    // Leaving the tab and coming back rebuilds the page, which draws the final lines directly with
    // no animation.
    dashboard->selectTab(0);
    dashboard->selectTab(1);
    ASSERT_NE(dashboard->seasonal(), nullptr);
    EXPECT_FALSE(dashboard->seasonal()->chart()->isChanging());
}

TEST_F(MetricsSectionFixture, TabsEmptyPagesAndEmptySignals) {
    stored(sectionBtc());
    // Empty seasonal data, no performance figures and no global signals lead to each empty state
    // checked below.
    provider.seasonal = [](const Ticker&) { return std::vector<CandleStick>{}; };
    provider.performance = [](const Ticker&) { return std::optional<PerformanceMetrics>(); };
    provider.global = [](const Ticker&, TF) { return std::vector<GlobalSignal>{}; };
    ScopedWindow window(true, AppLocalizations::english());
    auto* dashboard = new MetricsDashboard(services());
    window.scope->setContent(dashboard);
    window.scope->resize(1000, 900);
    window.show();
    answerSectionCalls(provider);
    // Without performance figures, no performance widget is made at all.
    EXPECT_EQ(dashboard->performance(), nullptr);
    ASSERT_NE(dashboard->signalsRow(), nullptr);
    EXPECT_EQ(dashboard->signalsRow()->messageText(), "No data available");
    // The lists don't depend on the global signals, so all four still appear.
    EXPECT_EQ(dashboard->lists().size(), 4u);
    // Clicking the tab button goes through the real click path rather than selectTab.
    QTest::mouseClick(dashboard->tabButton(1), Qt::LeftButton, {}, QPoint(5, 5));
    settleEvents();
    EXPECT_EQ(dashboard->tabIndex(), 1);
    ASSERT_NE(dashboard->pageMessage(), nullptr);
    EXPECT_EQ(qobject_cast<TextView*>(dashboard->pageMessage())->text(), "No seasonal data available");
}

// One theme and language pair; name becomes the suffix of each screenshot file.
struct MetricsSectionLook {
    const char* name;
    bool dark;
    const AppLocalizations& texts;
};

const MetricsSectionLook metricsSectionLooks[] = {{"dark_en", true, AppLocalizations::english()},
                                    {"light_en", false, AppLocalizations::english()},
                                    {"dark_fr", true, AppLocalizations::french()},
                                    {"light_fr", false, AppLocalizations::french()}};

TEST_F(MetricsSectionFixture, Screenshots) {
    for (const MetricsSectionLook& look : metricsSectionLooks) {
        // Each look gets its own provider, filled with texts in that language, and its own user
        // context. The fixture's provider and context therefore stay untouched between looks.
        FakeMetricsProvider local;
        MetricsSamples::fill(local, look.texts);
        UserContext user;
        auto chart = std::make_shared<ChartPageContext>();
        user.pagesContexts = {chart};
        auto section = std::make_shared<MetricsSectionContext>();
        section->ticker.setValue(sectionBtc());
        chart->sectionsContexts.push_back(section);
        DialogWindow w(look.dark, look.texts, QSize(1100, 1500));
        market.binance->brokerLogo = sectionLogo(QColor(240, 185, 11));
        MetricsSectionServices s = services(&w.host);
        s.metrics = &local;
        s.userContext = [&user]() -> UserContext& { return user; };
        auto* view = new MetricsSection(s);
        // The section is wrapped in a level-1 PanelTheme with a filled background, so the
        // screenshot has the panel's backdrop behind it.
        auto* panel = new PanelTheme(PanelThemeLevel::level1, view);
        panel->setAutoFillBackground(true);
        w.window.scope->setContent(panel);
        // The answers are released before the grab so the screenshot shows loaded data.
        answerSectionCalls(local);
        settleEvents();
        MetricsDashboard* dashboard = view->dashboard();
        ASSERT_NE(dashboard, nullptr);
        EXPECT_TRUE(w.root()->grab().save(screenshotFolder() + QStringLiteral("/metrics_main_%1.png").arg(look.name)));
        // The second screenshot shows the seasonal tab of the same dashboard.
        dashboard->selectTab(1);
        settleEvents();
        EXPECT_TRUE(
            w.root()->grab().save(screenshotFolder() + QStringLiteral("/metrics_seasonal_%1.png").arg(look.name)));
    }
}

// The compact dashboard under the watch list follows the chart's ticker; the panel's rebuilds
// with the same ticker ask nothing again.
TEST_F(MetricsSectionFixture, CompactDashboardUnderTheWatchList) {
    for (const MetricsSectionLook& look : metricsSectionLooks) {
        // Each look builds its own market, provider and watch list, so its load counts start from
        // zero.
        MarketStandIn standIn;
        FakeMetricsProvider local;
        MetricsSamples::fill(local, look.texts);
        standIn.binance->brokerLogo = sectionLogo(QColor(240, 185, 11));
        InstrumentPtr btcusdt = MarketStandIn::list(standIn.binance, "BTCUSDT");
        InstrumentPtr eth = MarketStandIn::list(standIn.binance, "ETHUSDT");
        auto charting = std::make_shared<ChartingSectionContext>();
        auto list = std::make_shared<WatchListContext>();
        list->name = "Top Crypto";
        list->symbols = {btcusdt, eth};
        charting->watchLists = {list};
        // The sections controller reads the fixture's context through the closure.
        SectionsController sections([this]() -> UserContext& { return context; });
        DialogWindow w(look.dark, look.texts, QSize(400, 1500));
        WatchListPanelServices services;
        services.brokers = &standIn.brokers;
        services.chartingSection = [charting] { return charting; };
        services.host = &w.host;
        services.userContext = [this]() -> UserContext& { return context; };
        services.sections = &sections;
        services.metrics = &local;
        auto* panel = new WatchListPanel(services);
        w.window.scope->setContent(panel);
        settleEvents();
        // Selecting a ticker and then redrawing places a compact dashboard for it under the list.
        panel->onSelectedTicker(btcusdt);
        panel->redraw();
        settleEvents();
        auto* compact = qobject_cast<MetricsCompactDashboard*>(panel->metricsView());
        ASSERT_NE(compact, nullptr) << look.name;
        EXPECT_EQ(compact->ticker().symbol, "BTCUSDT");
        answerSectionCalls(local);
        ASSERT_NE(compact->title(), nullptr);
        EXPECT_EQ(drawnLogoColour(compact->title()), QColor(240, 185, 11));
        // Calls are counted after loading. A redraw with the same ticker and timeframe must keep
        // the same widget and add no call.
        const std::size_t calls = local.calls.size();
        panel->redraw();  // the same ticker and timeframe
        settleEvents();
        EXPECT_EQ(panel->metricsView(), compact);
        EXPECT_EQ(local.calls.size(), calls);
        EXPECT_TRUE(w.root()->grab().save(screenshotFolder() +
                                          QStringLiteral("/metrics_compact_watch_list_%1.png").arg(look.name)));
        // A new ticker reuses the same compact widget, which starts its second load synchronously,
        // as the count checked right away shows.
        panel->onSelectedTicker(eth);
        panel->redraw();
        EXPECT_EQ(compact->ticker().symbol, "ETHUSDT");
        EXPECT_EQ(compact->loadCount(), 2);
        answerSectionCalls(local);
    }
}

}  // namespace
}  // namespace zt::test
