/*
 * Tests how the sections selector reacts when the network drops. Each case starts a NetworkService
 * over a fake connectivity source and a fake clock, and waits for its initialization. It then
 * opens a themed window holding a SectionsSelectorWidget, wired to a fake broker connection and to
 * a start hook that counts its runs. The tests raise HTTP errors, change connectivity, click retry
 * or call reconnect. They check the broker journal, the remembered broker id, the network status
 * and whether the no-connection view is shown.
 */
#include "pages/workspace/SectionsSelectorWidget.h"
#include "pages/workspace/PageWidget.h"

#include <gtest/gtest.h>

#include <QTest>

#include "presentation/FakeBrokerConnection.h"
#include "presentation/PresentationFakes.h"
#include "presentation/network/NoConnectionState.h"
#include "presentation/widgets/TextView.h"
#include "services/network/FakeConnectivity.h"
#include "services/network/NetworkService.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;
using namespace std::chrono_literals;

namespace {

struct SectionAreaFixture : ::testing::Test {
    TempSupportFolder support;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    NetworkService network{connectivity, clock};
    FakeBrokerConnection brokers;
    // Number of runs of the start hook passed to the widget; the first test expects exactly one
    // run across disconnects and reconnects.
    int started = 0;
    std::unique_ptr<ScopedWindow> window;
    // Raw pointer into the widget tree of the current window; each call to open() replaces both
    // the window and this pointer.
    SectionsSelectorWidget* area = nullptr;

    void SetUp() override {
        // The network service must finish initializing before the widget is built; an unfinished
        // task fails SetUp here.
        auto outcome = startTask(network.initialize());
        ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
        open(true, AppLocalizations::english());
    }
    // Callable again after SetUp, as the theme-and-language test does, to rebuild the whole window
    // with other settings.
    void open(bool dark, const AppLocalizations& texts) {
        window = std::make_unique<ScopedWindow>(dark, texts);
        area = new SectionsSelectorWidget({network, brokers, [this]() -> QCoro::Task<void> {
                                               ++started;
                                               co_return;
                                           }});
        window->scope->setContent(new PageWidget(area));  // on the page's themed background, as in the app
        window->scope->resize(700, 420);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->scope));
    }
    // Lets the queued events and the hooks' tasks through.
    void settle() {
        // Several passes, because a handled event or a finished coroutine step can queue further
        // events.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    void retry() {
        // Fails the calling test if the view is missing, so the click below never targets a null
        // button.
        ASSERT_TRUE(area->noConnectionView());
        QTest::mouseClick(area->noConnectionView()->retryButton(), Qt::LeftButton);
        settle();
    }
};

}  // namespace

// A first error disconnects once and remembers the broker, and a second error adds nothing. A
// retry within 15 seconds reconnects but keeps the view shown. A retry after that hides the view
// without connecting again.
TEST_F(SectionAreaFixture, AConnectionErrorDisconnectsTheBrokerAndARetryReconnectsIt) {
    settle();
    EXPECT_EQ(started, 1);  // after the first frame
    EXPECT_FALSE(area->isShowingNoConnection());
    brokers.current = QStringLiteral("Coinbase");

    network.reportHttpConnectionError();
    settle();
    EXPECT_EQ(brokers.journal, QStringList{"disconnect"});
    EXPECT_EQ(area->rememberedBrokerId(), QStringLiteral("Coinbase"));
    EXPECT_EQ(area->networkStatus(), NetworkServiceStateStatus::disconnected);
    ASSERT_TRUE(area->isShowingNoConnection());
    network.reportHttpConnectionError();  // already disconnected: nothing more
    settle();
    EXPECT_EQ(brokers.journal, QStringList{"disconnect"});

    // Within 15 seconds the broker comes back, the network still counts as unstable.
    retry();
    EXPECT_EQ(brokers.journal, (QStringList{"disconnect", "connect Coinbase"}));
    EXPECT_EQ(area->networkStatus(), NetworkServiceStateStatus::connected);
    EXPECT_TRUE(area->isShowingNoConnection());

    // Moves the fake clock past the 15-second window, so the next retry finds the network stable.
    clock->advance(15s);
    retry();
    EXPECT_EQ(brokers.journal.size(), 2);  // connected already: no second connection
    EXPECT_FALSE(area->isShowingNoConnection());
    EXPECT_EQ(started, 1);
}

// Connectivity loss disconnects the broker. Its return triggers one reconnection, which is
// refused. The status stays disconnected while the view hides, and the refusal reaches the log. A
// manual reconnect with the refusal cleared then succeeds.
TEST_F(SectionAreaFixture, AFailedReconnectionStaysDisconnectedAndTheNextRetryTriesAgain) {
    brokers.current = QStringLiteral("Binance");
    connectivity->change({ConnectivityResult::none});
    settle();
    EXPECT_TRUE(area->isShowingNoConnection());
    brokers.refusal = QStringLiteral("Invalid API key");
    connectivity->change({ConnectivityResult::ethernet});
    settle();
    EXPECT_EQ(brokers.journal, (QStringList{"disconnect", "connect Binance"}));
    EXPECT_EQ(area->networkStatus(), NetworkServiceStateStatus::disconnected);
    EXPECT_FALSE(area->isShowingNoConnection());  // online and without problems again
    EXPECT_TRUE(support.logText().contains(QStringLiteral("Invalid API key")));

    brokers.refusal.reset();
    auto again = startTask(area->reconnect());
    ASSERT_TRUE(pumpUntil([&] { return again->done; }));
    EXPECT_EQ(brokers.current, QStringLiteral("Binance"));
    EXPECT_EQ(area->networkStatus(), NetworkServiceStateStatus::connected);
}

// Two themes times two languages give four passes. Each pass rebuilds the window through open()
// and saves one screenshot.
TEST_F(SectionAreaFixture, TheNoConnectionViewInEveryThemeAndLanguage) {
    for (bool dark : {true, false}) {
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            open(dark, *texts);
            connectivity->change({ConnectivityResult::none});
            settle();
            NoConnectionState* view = area->noConnectionView();
            ASSERT_TRUE(view);
            // English in every language, whole and centred.
            EXPECT_EQ(view->messageView()->text(), "Communication issue, please check your network connection.");
            EXPECT_EQ(view->retryButton()->text(), "Try to reconnect");
            EXPECT_GE(view->messageView()->width(), view->messageView()->sizeHint().width());
            EXPECT_GE(view->retryButton()->width(), view->retryButton()->sizeHint().width());
            // bottom() is the last pixel row, so the extra -1 yields the empty gap: a message
            // ending on row 199 and a button starting on row 220 give 220 - 199 - 1 = 20.
            EXPECT_EQ(view->retryButton()->geometry().top() - view->messageView()->geometry().bottom() - 1, 20);
            window->scope->grab().save(screenshotFolder() +
                                       QStringLiteral("/no_connection_%1_%2.png").arg(dark ? "dark" : "light",
                                                                                     texts->languageCode()));
            connectivity->change({ConnectivityResult::wifi});
            settle();
            EXPECT_FALSE(area->isShowingNoConnection());
        }
    }
}
