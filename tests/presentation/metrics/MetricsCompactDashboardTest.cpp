/*
 * Tests MetricsCompactDashboard against a FakeMetricsProvider whose requests stay pending until a
 * test releases or fails them, so each test steps the dashboard's chain of requests by hand. The
 * fixture fills the provider with sample data and builds the dashboard's Dependencies from lambdas
 * that record shown section ids and opened URLs in its own fields. answerCompactCalls turns the
 * event loop and releases matching calls one at a time, which answers the chain of technical,
 * general, performance, seasonal and then global requests. Most dashboards sit in a shown
 * ScopedWindow, so the tests also check the widgets built after each answer.
 */
#include "presentation/metrics/CompactLineChart.h"
#include "support/ManualAnimationClock.h"
#include "presentation/metrics/FakeMetricsProvider.h"
#include "presentation/metrics/GeneralMetricCard.h"
#include "presentation/metrics/GlobalSignalCard.h"
#include "presentation/metrics/GlobalSignalsRow.h"
#include "presentation/metrics/MetricRow.h"
#include "presentation/metrics/MetricsCompactDashboard.h"
#include "presentation/metrics/PerformanceWidget.h"
#include "presentation/metrics/SeasonalChartWidget.h"

#include "models/user_context/MetricsSectionContext.h"
#include "models/user_context/PageContext.h"
#include "models/user_context/UserContext.h"
#include "presentation/PresentationFakes.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QTest>
#include <QAnimationDriver>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace zt::test {
namespace {

using TF = InstrumentTimeframe;

// Starts from the invalid ticker and sets only broker, symbol and a USD quote; passing an empty
// broker leaves the symbol as the only field set, which the no-ticker test uses.
Ticker compactTicker(const QString& symbol, const QString& broker = QStringLiteral("Binance")) {
    Ticker t = Ticker::invalidTicker();
    t.brokerId = broker;
    t.symbol = symbol;
    t.quoteAsset = QStringLiteral("USD");
    return t;
}

// Releases the waiting answers that match, one per loop turn, as a service would answerCompactCalls them.
void answerCompactCalls(FakeMetricsProvider& provider, const std::function<bool(const FakeMetricsProvider::Call&)>& match = {}) {
    // The 50-round cap ends the loop even if requests keep coming; events are processed first in
    // each round so that a request made in reply to the last answer is already in pending().
    for (int round = 0; round < 50; ++round) {
        QApplication::processEvents();
        bool released = false;
        for (const auto& call : provider.pending()) {
            if (match && !match(*call)) continue;
            FakeMetricsProvider::release(call);
            released = true;
            // Only one call is released per round, so the dashboard can issue its next request
            // before anything else is answered.
            break;
        }
        // Nothing matched, but a new request may appear only after one more event pass, so the
        // loop ends only when no pending call matches after it.
        if (!released) {
            QApplication::processEvents();
            bool more = false;
            // With no predicate every pending call counts, so the loop then ends only when nothing
            // is pending.
            for (const auto& call : provider.pending()) more = more || !match || match(*call);
            if (!more) return;
        }
    }
}

// Each test gets a fresh provider, context and page; the page is the context's only page context,
// so sections the dashboard adds land in page->sectionsContexts.
struct MetricsCompactFixture : ::testing::Test {
    FakeMetricsProvider provider;
    UserContext context;
    std::shared_ptr<ChartPageContext> page = std::make_shared<ChartPageContext>();
    QStringList shown;
    std::vector<QUrl> opened;
    // Empty by default, meaning no vendor site; a test sets it before building the dashboard that
    // should offer the terms link.
    std::optional<QUrl> site;

    MetricsCompactFixture() {
        context.pagesContexts = {page};
        MetricsSamples::fill(provider);
    }

    // The lambdas capture this, so the fixture must outlive every dashboard built from these
    // dependencies; openUrl records the URL and reports success.
    MetricsCompactDashboard::Dependencies deps() {
        MetricsCompactDashboard::Dependencies d;
        d.metrics = &provider;
        d.userContext = [this]() -> UserContext& { return context; };
        d.showSection = [this](const QString& id) { shown << id; };
        d.vendorSite = [this] { return site; };
        d.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        // Pins the year to 2024, the year of the seasonal sample dates used below.
        d.currentYear = 2024;
        return d;
    }
};

// Only the technical request is out right after construction; the predicate then holds back the
// global request so the signals row can be seen while it waits.
TEST_F(MetricsCompactFixture, LoadsTheFourRequestsOneAfterTheOtherThenShowsTheColumn) {
    ScopedWindow window(true, AppLocalizations::english());
    auto* dashboard = new MetricsCompactDashboard(compactTicker("BTC/USD"), TF::h1, deps());
    window.scope->setContent(dashboard);
    window.scope->resize(380, 900);
    window.show();
    EXPECT_TRUE(dashboard->isLoading());
    ASSERT_EQ(provider.calls.size(), 1u);  // one request at a time
    EXPECT_EQ(provider.calls[0]->kind, "technical");
    EXPECT_EQ(provider.calls[0]->timeframe, TF::h1);
    answerCompactCalls(provider, [](const auto& call) { return call.kind != "global"; });
    QStringList kinds;
    for (const auto& call : provider.calls) kinds << call->kind;
    EXPECT_EQ(kinds, (QStringList{"technical", "general", "performance", "seasonal", "global"}));
    EXPECT_FALSE(dashboard->isLoading());
    ASSERT_NE(dashboard->title(), nullptr);
    EXPECT_EQ(dashboard->title()->symbolText(), "BTC/USD");
    EXPECT_EQ(dashboard->generalCard()->headingText(), "64.32K");
    ASSERT_NE(dashboard->performance(), nullptr);
    ASSERT_NE(dashboard->seasonal(), nullptr);
    ASSERT_NE(dashboard->technicalList(), nullptr);
    EXPECT_EQ(dashboard->technicalList()->rows().size(), 12u);
    // Sample technical values are 40 plus the timeframe's enum value, so this text proves the list
    // came from the h1 answer.
    EXPECT_EQ(dashboard->technicalList()->rows()[0]->valueText(), QString::number(40 + int(TF::h1)) + ".00");
    // The overview card asks the global signals of this view's timeframe.
    ASSERT_NE(dashboard->signalsRow(), nullptr);
    EXPECT_TRUE(dashboard->signalsRow()->isWaiting());
    EXPECT_EQ(provider.callsOf("global").back()->timeframe, TF::h1);
    // No predicate, so the held global request is answered now.
    answerCompactCalls(provider);
    EXPECT_FALSE(dashboard->signalsRow()->isWaiting());
    const auto cards = dashboard->signalsRow()->cards();
    ASSERT_EQ(cards.size(), 1u);  // no group cards here
    EXPECT_EQ(cards[0]->title(), "Global Signal Overview");
    EXPECT_EQ(cards[0]->drawnSignals().size(), 5u);
    EXPECT_EQ(cards[0]->gaugeText(), "35.00%");
}

// A dashboard closed while a request is out asks nothing more: the service may be gone with it.
TEST_F(MetricsCompactFixture, AClosedDashboardsLoadAsksNothingMore) {
    {
        // The dashboard and its window are destroyed at the end of this scope while the first
        // request is still pending.
        ScopedWindow window(true, AppLocalizations::english());
        auto* dashboard = new MetricsCompactDashboard(compactTicker("BTC/USD"), TF::h1, deps());
        window.scope->setContent(dashboard);
        window.show();
        ASSERT_EQ(provider.calls.size(), 1u);
    }
    // Answers the old request after the dashboard is gone; the two event passes give any queued
    // follow-up a chance to run, and the call count must stay at one.
    FakeMetricsProvider::release(provider.calls[0]);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(provider.calls.size(), 1u);
}

// Closing the dashboard cancels its load and its signals' request: both end before it is gone,
// so nothing is left waiting on the service.
TEST_F(MetricsCompactFixture, ClosingTheDashboardEndsItsRequestsBeforeItIsGone) {
    {
        ScopedWindow window(true, AppLocalizations::english());
        // Holds two dashboards in one column so that one of them can be waiting on its global
        // request while the other waits on its general request.
        auto* pair = new QWidget();
        auto* column = new QVBoxLayout(pair);
        window.scope->setContent(pair);
        window.show();
        auto* loaded = new MetricsCompactDashboard(compactTicker("ETH/USD"), TF::h1, deps());
        column->addWidget(loaded);
        // The first dashboard is answered up to its global request.
        answerCompactCalls(provider, [](const auto& call) { return call.kind != "global"; });
        ASSERT_TRUE(loaded->signalsRow() && loaded->signalsRow()->isWaiting());
        column->addWidget(new MetricsCompactDashboard(compactTicker("BTC/USD"), TF::h1, deps()));
        // Only the second dashboard's technical request is answered, so its general request stays
        // pending.
        answerCompactCalls(provider, [](const auto& call) { return call.kind == "technical"; });
        // The signals of the first, the general metrics of the second.
        ASSERT_EQ(provider.pending().size(), 2u);
    }
    // Both pending calls ended when the window closed, and each is marked cancelled.
    EXPECT_TRUE(provider.pending().empty());
    EXPECT_TRUE(provider.callsOf("general").back()->cancelled);
    EXPECT_TRUE(provider.callsOf("global").back()->cancelled);
}

TEST_F(MetricsCompactFixture, NoTickerMakesNoRequestAndShowsNothing) {
    ScopedWindow window(true, AppLocalizations::english());
    // An invalid ticker: no request is made and no title is built.
    auto* dashboard = new MetricsCompactDashboard(Ticker::invalidTicker(), TF::d1, deps());
    window.scope->setContent(dashboard);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(provider.calls.empty());
    EXPECT_FALSE(dashboard->isLoading());
    EXPECT_EQ(dashboard->title(), nullptr);
    // A symbol alone counts as set.
    dashboard->setParameters(compactTicker("BTCUSD", ""), TF::d1);
    // Only the first request of the chain is out, the technical one.
    EXPECT_EQ(provider.calls.size(), 1u);
}

TEST_F(MetricsCompactFixture, AFailedLoadShowsTheErrorAndRetryLoadsAgain) {
    ScopedWindow window(true, AppLocalizations::english());
    auto* dashboard = new MetricsCompactDashboard(compactTicker("BTC/USD"), TF::d1, deps());
    window.scope->setContent(dashboard);
    window.show();
    // After technical is answered, the front pending call is the next request of the chain, and
    // failing it ends the load.
    answerCompactCalls(provider, [](const auto& call) { return call.kind == "technical"; });
    FakeMetricsProvider::fail(provider.pending().front(), "Broker unavailable");
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_NE(dashboard->errorView(), nullptr);
    // The failure message is shown behind an "Error: " prefix.
    EXPECT_EQ(dashboard->errorView()->text(), "Error: Broker unavailable");
    const std::size_t before = provider.calls.size();
    QTest::mouseClick(dashboard->errorView()->retryButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(dashboard->isLoading());
    // Retry starts a new load, so exactly one new request is out at once.
    EXPECT_EQ(provider.calls.size(), before + 1);
    answerCompactCalls(provider);
    EXPECT_EQ(dashboard->errorView(), nullptr);
    EXPECT_NE(dashboard->title(), nullptr);
}

TEST_F(MetricsCompactFixture, TheSameTickerWrittenWithASlashReloadsNothingAnotherTimeframeReloads) {
    // Not shown in a window; the checks here only look at loads and stored results.
    MetricsCompactDashboard dashboard(compactTicker("BTC/USD"), TF::d1, deps());
    answerCompactCalls(provider);
    const std::size_t calls = provider.calls.size();
    // "BTCUSD" is taken as the same ticker as "BTC/USD", so loadCount stays at one and no request
    // is made.
    dashboard.setParameters(compactTicker("BTCUSD"), TF::d1);
    EXPECT_EQ(dashboard.loadCount(), 1);
    EXPECT_EQ(provider.calls.size(), calls);
    // Same ticker, other timeframe: a second load with h1 requests.
    dashboard.setParameters(compactTicker("BTCUSD"), TF::h1);
    EXPECT_EQ(dashboard.loadCount(), 2);
    EXPECT_EQ(provider.calls.back()->timeframe, TF::h1);
    answerCompactCalls(provider);
    EXPECT_EQ(dashboard.results()->technical->front().value(), 40 + int(TF::h1));
    EXPECT_EQ(provider.callsOf("global").back()->timeframe, TF::h1);
}

// Another ticker's seasonal chart moves from the last one's lines; another timeframe of the
// same ticker (the same daily candles) draws at once.
TEST_F(MetricsCompactFixture, TheSeasonalChartMovesFromTheLastTickersLines) {
    test::ManualAnimationClock clock;
    // BTC gets 1095 daily candles and ETH 400, both ending on 2024-06-30, so the two charts
    // differ.
    provider.seasonal = [](const Ticker& ticker) {
        return MetricsSamples::daily(QDate(2024, 6, 30), ticker.symbol.startsWith("ETH") ? 400 : 1095);
    };
    ScopedWindow window(true, AppLocalizations::english());
    auto* dashboard = new MetricsCompactDashboard(compactTicker("BTC/USD"), TF::d1, deps());
    window.scope->setContent(dashboard);
    window.scope->resize(380, 900);
    window.show();
    answerCompactCalls(provider);
    ASSERT_NE(dashboard->seasonal(), nullptr);
    EXPECT_FALSE(dashboard->seasonal()->chart()->isChanging());  // the first chart draws at once
    const std::vector<ChartLine> btc = dashboard->seasonal()->chart()->lines();

    dashboard->setParameters(compactTicker("ETH/USD"), TF::d1);
    answerCompactCalls(provider);
    ASSERT_NE(dashboard->seasonal(), nullptr);
    CompactLineChart* chart = dashboard->seasonal()->chart();
    ASSERT_TRUE(chart->isChanging());
    EXPECT_NE(chart->lines(), btc);
    // The first moment is the last ticker's picture: its highest point at the top edge.
    EXPECT_NEAR(chart->toPixel({0, CompactLineChart::_calculateMaxY(btc)}).y(), chart->plotRect().top(), 1e-6);
    // After 100 clock units the change is still running and after 160 it has ended.
    clock.advanceBy(100);
    EXPECT_TRUE(chart->isChanging());
    clock.advanceBy(60);
    EXPECT_FALSE(chart->isChanging());
    // At the end the new lines' own highest point sits at the top edge.
    EXPECT_NEAR(chart->toPixel({0, chart->maxY()}).y(), chart->plotRect().top(), 1e-6);

    // Only the timeframe changes, so the seasonal data is the same and the chart draws without a
    // change.
    dashboard->setParameters(compactTicker("ETH/USD"), TF::h1);
    answerCompactCalls(provider);
    ASSERT_NE(dashboard->seasonal(), nullptr);
    EXPECT_FALSE(dashboard->seasonal()->chart()->isChanging());
}

// h1 then h4 before the first load ends: the h4 results stand whichever load answers first.
TEST_F(MetricsCompactFixture, OnlyTheLatestLoadIsStoredWhateverTheOrderOfTheAnswers) {
    // Both orders of answers are run, each with its own provider and dashboard.
    for (bool latestFirst : {true, false}) {
        FakeMetricsProvider fresh;
        MetricsSamples::fill(fresh);
        auto d = deps();
        d.metrics = &fresh;
        MetricsCompactDashboard dashboard(compactTicker("ETH/USD"), TF::h1, d);
        // A second load starts while the first is out; the first load's technical request stays
        // pending beside it.
        dashboard.setParameters(compactTicker("ETH/USD"), TF::h4);
        ASSERT_EQ(fresh.pending().size(), 2u);
        // Each load asks its technical metrics first, then its other requests one by one.
        const auto firstCalls = fresh.pending();
        // Releases one load's technical call, then in three steps the newest general, performance
        // or seasonal call, which chains the rest of that load; global calls are left out.
        auto releaseChain = [&](const std::shared_ptr<FakeMetricsProvider::Call>& start) {
            FakeMetricsProvider::release(start);
            for (int i = 0; i < 3; ++i) {
                QApplication::processEvents();
                QApplication::processEvents();
                // The newest pending call of a non-technical kind belongs to this chain.
                std::shared_ptr<FakeMetricsProvider::Call> next;
                for (const auto& call : fresh.pending())
                    if (call->kind != "technical" && call->kind != "global") next = call;
                if (next) FakeMetricsProvider::release(next);
            }
            QApplication::processEvents();
            QApplication::processEvents();
        };
        // The order of pending() is not relied on: each load's first call is picked by its
        // timeframe.
        const auto h1 = firstCalls[0]->timeframe == TF::h1 ? firstCalls[0] : firstCalls[1];
        const auto h4 = firstCalls[0]->timeframe == TF::h4 ? firstCalls[0] : firstCalls[1];
        releaseChain(latestFirst ? h4 : h1);
        if (latestFirst) {
            EXPECT_FALSE(dashboard.isLoading());
        } else {
            // Answering the overtaken h1 chain first must leave the dashboard loading and store
            // nothing.
            EXPECT_TRUE(dashboard.isLoading()) << "the overtaken load ended: nothing is stored";
            EXPECT_FALSE(dashboard.results().has_value());
        }
        releaseChain(latestFirst ? h1 : h4);
        ASSERT_TRUE(dashboard.results().has_value()) << latestFirst;
        // Sample technical values are 40 plus the timeframe, so h4 results are the ones stored in
        // both orders.
        EXPECT_EQ(dashboard.results()->technical->front().value(), 40 + int(TF::h4)) << latestFirst;
        EXPECT_FALSE(dashboard.isLoading());
        // Releases what is left, such as the global requests, before this round's dashboard and
        // provider go.
        answerCompactCalls(fresh);
    }
}

TEST_F(MetricsCompactFixture, TheThreeDotsStoreTheTickerInANewSectionAndShowIt) {
    ScopedWindow window(true, AppLocalizations::english());
    auto* dashboard = new MetricsCompactDashboard(compactTicker("SOL/USD"), TF::h1, deps());
    window.scope->setContent(dashboard);
    window.show();
    answerCompactCalls(provider);
    ASSERT_TRUE(page->sectionsContexts.empty());
    // The title's more button adds a metrics section holding the ticker and passes its id to
    // showSection.
    QTest::mouseClick(dashboard->title()->moreButton(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(page->sectionsContexts.size(), 1u);
    auto metrics = std::dynamic_pointer_cast<MetricsSectionContext>(page->sectionsContexts[0]);
    ASSERT_NE(metrics, nullptr);
    ASSERT_TRUE(metrics->ticker.value());
    EXPECT_EQ(metrics->ticker.value()->symbol, "SOL/USD");
    EXPECT_EQ(shown, QStringList{metrics->id});
    // A second tap finds the same section.
    QTest::mouseClick(dashboard->title()->moreButton(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(page->sectionsContexts.size(), 1u);
}

// First a dashboard with no vendor site, then one with a site, in the same window.
TEST_F(MetricsCompactFixture, TermsOfUseOpenOnTheVendorSiteAndAreNotOfferedWhenItIsUnset) {
    ScopedWindow window(true, AppLocalizations::english());
    auto* unsetSite = new MetricsCompactDashboard(compactTicker("SOL/USD"), TF::h1, deps());
    window.scope->setContent(unsetSite);
    window.scope->resize(380, 900);
    window.show();
    answerCompactCalls(provider);
    ASSERT_NE(unsetSite->warnSection(), nullptr);
    EXPECT_EQ(unsetSite->warnSection()->termsLink(), nullptr);

    // Set before the second dashboard is built, which then offers the terms link.
    site = QUrl("https://vendor.example");
    auto* dashboard = new MetricsCompactDashboard(compactTicker("SOL/USD"), TF::h1, deps());
    // Replaces the first dashboard as the window's content.
    window.scope->setContent(dashboard);
    answerCompactCalls(provider);
    QWidget* link = dashboard->warnSection()->termsLink();
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(opened.size(), 1u);
    // The terms path is added to the site URL with a trailing slash.
    EXPECT_EQ(opened[0], QUrl("https://vendor.example/terms-of-use/"));
}

TEST_F(MetricsCompactFixture, EmptySeasonalShowsNoChartAndFailedSignalsShowTheirError) {
    // An empty candle list means no seasonal chart is built.
    provider.seasonal = [](const Ticker&) { return std::vector<CandleStick>{}; };
    ScopedWindow window(true, AppLocalizations::english());
    auto* dashboard = new MetricsCompactDashboard(compactTicker("SOL/USD"), TF::h1, deps());
    window.scope->setContent(dashboard);
    window.show();
    // Global is held back so it can be failed after the rest has loaded.
    answerCompactCalls(provider, [](const auto& call) { return call.kind != "global"; });
    EXPECT_EQ(dashboard->seasonal(), nullptr);
    FakeMetricsProvider::fail(provider.callsOf("global").back(), "timeout");
    QApplication::processEvents();
    QApplication::processEvents();
    // The failure shows on the signals row with the "Error: " prefix while the other sections
    // remain.
    EXPECT_EQ(dashboard->signalsRow()->messageText(), "Error: timeout");
    EXPECT_NE(dashboard->technicalList(), nullptr);  // the rest stays
}

}  // namespace
}  // namespace zt::test

namespace zt::test {
namespace {

// Signals computed in French, shown in English: the overview still finds its main signal.
TEST_F(MetricsCompactFixture, TheOverviewFindsTheGeneralSignalByItsId) {
    // The global sample is built with French texts while the window shows English.
    provider.global = [](const Ticker&, TF tf) { return MetricsSamples::global(tf, AppLocalizations::french()); };
    ScopedWindow window(true, AppLocalizations::english());
    auto* dashboard = new MetricsCompactDashboard(compactTicker("SOL/USD"), TF::h1, deps());
    window.scope->setContent(dashboard);
    window.show();
    answerCompactCalls(provider);
    const auto cards = dashboard->signalsRow()->cards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->gaugeText(), "35.00%");
    // The main signal is not among the drawn ones; its value, 35.00%, is shown on the gauge.
    for (const GlobalSignal& s : cards[0]->drawnSignals()) EXPECT_NE(s.id(), "General Signal");
}

}  // namespace
}  // namespace zt::test
