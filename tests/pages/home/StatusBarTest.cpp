#include "pages/home/StatusBar.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/notices/NoticeBoard.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/theming/ThemeScope.h"
#include <QFontMetrics>

#include "presentation/PresentationFakes.h"
#include "services/network/FakeConnectivity.h"
#include "services/network/NetworkService.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;
using namespace std::chrono_literals;

namespace {

// The bar over a network service on a fake clock, started online.
struct StatusBarFixture : ::testing::Test {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    NetworkService network{connectivity, clock};
    FakeAppController controller;
    std::unique_ptr<StatusBar> bar;

    void SetUp() override {
        auto started = startTask(network.initialize());
        ASSERT_TRUE(pumpUntil([&] { return started->done; }));
        bar = std::make_unique<StatusBar>(network, &controller);
    }
    // Lets the posted network events reach the bar.
    static void deliver() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    QString text() const { return bar->statusText(); }
};

}  // namespace

TEST_F(StatusBarFixture, ShowsEachProblemUntilItsWindowCloses) {
    EXPECT_EQ(text(), "Connected");
    EXPECT_EQ(bar->statusColor(), QColor(0x4C, 0xAF, 0x50));

    network.reportHttpConnectionError();
    deliver();
    EXPECT_EQ(text(), "Unstable");
    EXPECT_EQ(bar->statusColor(), QColor(0xFF, 0x98, 0x00));
    clock->advance(14'999ms);
    EXPECT_EQ(text(), "Unstable");
    // The window closes: the bar refreshes on its own.
    clock->advance(1ms);
    EXPECT_EQ(text(), "Connected");
    EXPECT_FALSE(bar->isWindowTimerRunning());
}

TEST_F(StatusBarFixture, ASlowQueryWithCommunicationErrorsReadsSlowThenIssuesThenConnected) {
    network.reportHttpSlowQueries();
    deliver();
    clock->advance(5s);
    network.reportHttpCommunicationError();  // does not rebuild by itself
    deliver();
    controller.notify();
    EXPECT_EQ(text(), "Slow");
    // The slow window closes first, then the communication one.
    clock->advance(10s);
    EXPECT_EQ(text(), "Communications issues detected");
    clock->advance(5s);
    EXPECT_EQ(text(), "Connected");
}

TEST_F(StatusBarFixture, OfflineReadsDisconnectedUntilTheMachineIsBackOnline) {
    connectivity->change({ConnectivityResult::none});
    deliver();
    EXPECT_EQ(text(), "Disconnected");
    EXPECT_EQ(bar->statusColor(), QColor(0xF4, 0x43, 0x36));
    connectivity->change({ConnectivityResult::ethernet});
    deliver();
    EXPECT_EQ(text(), "Connected");
}

TEST_F(StatusBarFixture, TheFirstSlowQueryShowsAtOnceAndTheSlowPeriodsEndRefreshesTheBar) {
    network.reportHttpSlowQueries();
    deliver();
    EXPECT_EQ(text(), "Slow");
    const int afterSlow = bar->rebuildCount();
    // A second slow query restarts the period without a rebuild.
    clock->advance(1s);
    network.reportHttpSlowQueries();
    deliver();
    EXPECT_EQ(bar->rebuildCount(), afterSlow);
    clock->advance(15s);  // the slow window of the second query closes
    EXPECT_EQ(text(), "Connected");
    const int afterWindow = bar->rebuildCount();
    clock->advance(15s);  // 30 s after the last slow query
    EXPECT_EQ(bar->rebuildCount(), afterWindow + 1);
    EXPECT_EQ(text(), "Connected");
    EXPECT_FALSE(bar->isSlowPeriodRunning());
}

// The connectors' notices show beside the status, newest first on one line, and go with their
// cause; a narrow bar elides the line and the tooltip holds every notice.
TEST_F(StatusBarFixture, NoticesShowNewestFirstOnOneLineAndGoWithTheirCause) {
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        NoticeBoard notices;
        ScopedWindow window(dark, AppLocalizations::french());
        // The scope lays out its own children; the bar is placed at the width under test.
        auto* shown = new StatusBar(network, &controller, &notices, window.scope);
        window.scope->resize(700, 60);
        shown->setGeometry(0, 0, 700, shown->height());
        window.show();
        QCoreApplication::processEvents();
        const auto inked = [&](const QRect& area) {
            const QImage image = shown->grab().toImage();
            const QRgb background = image.pixel(shown->width() - 2, 1);
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (image.pixel(x, y) != background) return true;
            return false;
        };
        const QRect area(QPoint(200, 0), QPoint(shown->width() - 1, shown->height() - 1));
        EXPECT_TRUE(shown->noticeRect().isEmpty());
        EXPECT_FALSE(inked(area));

        notices.raise("Binance/relay", "Binance: the relay is out of reach; retrying");
        notices.raise("OKX/poll", "OKX: updates are failing; retrying");
        EXPECT_EQ(shown->noticeText(),
                  QString("OKX: updates are failing; retrying  \u00B7  Binance: the relay is out of reach; retrying"));
        EXPECT_EQ(shown->toolTip(), "OKX: updates are failing; retrying\nBinance: the relay is out of reach; retrying");
        EXPECT_GT(shown->noticeRect().left(), 100);
        EXPECT_TRUE(inked(area));
        ASSERT_TRUE(shown->grab().save(screenshotFolder() + QStringLiteral("/status_bar_notices_%1_fr.png")
                                                                .arg(dark ? "dark" : "light")));
        // A bar too narrow for the line elides it; it never grows wider for it.
        EXPECT_LT(shown->sizeHint().width(), 150);

        notices.clear("OKX/poll");
        notices.clear("Binance/relay");
        EXPECT_EQ(shown->noticeText(), "");
        EXPECT_FALSE(inked(area));
    }
}

// The status reads in the language of the window, follows a change of language, and the bar is
// wide enough for the longest form.
TEST_F(StatusBarFixture, TheStatusReadsInTheActiveLanguage) {
    struct Case {
        const AppLocalizations& texts;
        const char* connected;
        const char* issues;
        const char* offline;
    };
    const Case cases[] = {
        {AppLocalizations::english(), "Connected", "Communications issues detected", "Disconnected"},
        {AppLocalizations::french(), "Connect\u00e9", "Probl\u00e8mes de communication d\u00e9tect\u00e9s", "D\u00e9connect\u00e9"},
        {AppLocalizations::spanish(), "Conectado", "Problemas de comunicaci\u00f3n detectados", "Desconectado"},
    };
    for (const bool dark : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.texts.languageCode().toStdString() + (dark ? " dark" : " light"));
            ScopedWindow window(dark, c.texts);
            auto* shown = new StatusBar(network, &controller, nullptr, window.scope);
            EXPECT_EQ(shown->statusText(), QString::fromUtf8(c.connected));

            network.reportHttpCommunicationError();
            deliver();
            controller.notify();
            EXPECT_EQ(shown->statusText(), QString::fromUtf8(c.issues));
            const QFontMetrics metrics(ThemeManager::defaultTextStyle().font());
            EXPECT_GE(shown->sizeHint().width(), metrics.horizontalAdvance(shown->statusText()) + 16);
            shown->setGeometry(0, 0, shown->sizeHint().width(), shown->height());
            window.show();
            QCoreApplication::processEvents();
            ASSERT_TRUE(shown->grab().save(screenshotFolder() + QStringLiteral("/status_bar_issues_%1_%2.png")
                                                                    .arg(dark ? "dark" : "light", c.texts.languageCode())));
            clock->advance(15s);

            connectivity->change({ConnectivityResult::none});
            deliver();
            EXPECT_EQ(shown->statusText(), QString::fromUtf8(c.offline));
            connectivity->change({ConnectivityResult::ethernet});
            deliver();
        }
    }
    // A bar shown in English reads in Spanish once its window changes language.
    ScopedWindow window(true, AppLocalizations::english());
    auto* shown = new StatusBar(network, &controller, nullptr, window.scope);
    EXPECT_EQ(shown->statusText(), "Connected");
    window.scope->apply(ThemeBuilder::root(), &AppLocalizations::spanish());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->statusText(), "Conectado");
}
