/*
 * Drives AppWidget with a fake controller and fake appearance over a repository in a temporary
 * home. The initial account load is scripted through the loadAccount and resetAndRestart callbacks
 * built in show(). The loads and resets counters record how often each callback ran. A failing
 * load throws the configured ServerException, which the view turns into a general-error question.
 * Set loadFailure and the locale fields before show(), because the load begins once the view is
 * shown. view.reset() tears down the first view before a second show().
 */
#include "app/AppWidget.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/routes/AppNavigator.h"
#include "core/result/ServerException.h"
#include "models/instruments/InstrumentProvider.h"
#include "pages/workspace/SectionsController.h"
#include "pages/workspace/SectionsSelectorWidget.h"
#include "presentation/FakeBrokerConnection.h"
#include "presentation/PresentationFakes.h"
#include "presentation/ports/RootWindowKey.h"
#include "presentation/widgets/LoadingOverlay.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "services/local_storage/LocalStorageService.h"
#include "services/network/FakeConnectivity.h"
#include "services/network/NetworkService.h"
#include "services/repository/RepositoryService.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

// Accepts every ticker, so a load never fails for lack of an instrument.
class WidgetInstruments final : public InstrumentProvider {
public:
    InstrumentPtr findOrCreateInstrument(const Ticker& ticker) override { return std::make_shared<Instrument>(ticker); }
};

// The application view over a repository in a temporary home and an initial load the test
// scripts.
struct AppWidgetFixture : ::testing::Test {
    TempSupportFolder home;
    DarkFlagGuard darkFlag;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    LocalStorageService local{std::make_unique<LocalStorageProxy>(home.path()), clock};
    WidgetInstruments instruments;
    RepositoryService repository{{local, nullptr, &instruments, QStringLiteral("0.1.0"), [] { return true; }, [](bool) {}}};
    SectionsController sections{[this]() -> UserContext& { return repository.userContext(); }};
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    NetworkService network{connectivity, clock};
    FakeBrokerConnection brokers;
    FakeAppController controller;
    FakeUserAppearance appearance;
    RootWindowKey appKey;
    // When set, loadAccount throws this message before touching the repository.
    std::optional<QString> loadFailure;
    int loads = 0;
    int resets = 0;
    std::unique_ptr<AppWidget> view;

    void show() {
        // isSignedIn is fixed to false, and onDisconnect is left empty.
        AppWidget::Dependencies deps{
            .controller = controller,
            .appKey = appKey,
            .appearance = appearance,
            .repository = repository,
            .network = network,
            .brokers = brokers,
            .sections = sections,
            .isSignedIn = [] { return false; },
            .loadAccount = [this]() -> QCoro::Task<void> {
                ++loads;
                // Thrown before initialize runs, so a failing load leaves the repository
                // uninitialised.
                if (loadFailure) throw ServerException(*loadFailure);
                co_await repository.initialize();
            },
            .resetAndRestart = [this]() -> QCoro::Task<void> {
                ++resets;
                co_return;
            },
            .onDisconnect = {},
            .onApplicationStarted = []() -> QCoro::Task<void> { co_return; },
        };
        view = std::make_unique<AppWidget>(deps);
        view->resize(1000, 600);
        view->show();
        // An ASSERT failing here only returns from show(), so the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    ExtendedDialog* dialog() const { return openDialogOver(view->navigator()); }
};

}  // namespace

TEST_F(AppWidgetFixture, AFailingInitialLoadAsksGeneralErrorAndYesResetsAndRestarts) {
    loadFailure = QStringLiteral("The disk is full");
    show();
    ExtendedDialog* question = dialog();
    ASSERT_TRUE(question);
    EXPECT_TRUE(showsText(question, QStringLiteral("General error")));
    // The view's question is the failure message followed by fixed reset text.
    EXPECT_TRUE(showsText(question, QStringLiteral("The disk is full\n\ndo you want to reset it the cache file?\n\n"
                                               "Warning: you will loose all your settings.")));
    EXPECT_FALSE(view->overlay()->isOverlayVisible());
    EXPECT_FALSE(view->isAccountLoaded());
    QApplication::processEvents();
    QImage image = view->grab().toImage();
    QPainter painter(&image);
    // The dialog's own grab is drawn at its offset from the view, so the screenshot holds both.
    painter.drawPixmap(question->mapToGlobal(QPoint(0, 0)) - view->mapToGlobal(QPoint(0, 0)), question->grab());
    painter.end();
    image.save(screenshotFolder() + QStringLiteral("/app_general_error_dark_en.png"));
    click(buttonWithText(question, QStringLiteral("Yes")));
    // Yes calls resetAndRestart exactly once.
    ASSERT_TRUE(pumpUntil([&] { return resets == 1; }));
    // The load's failure is also written to the log.
    EXPECT_TRUE(home.logText().contains("The disk is full"));
}

TEST_F(AppWidgetFixture, AnsweringNoLeavesTheHomeWithoutOverlay) {
    loadFailure = QStringLiteral("Broken");
    show();
    ExtendedDialog* question = dialog();
    ASSERT_TRUE(question);
    click(buttonWithText(question, QStringLiteral("No")));
    ASSERT_TRUE(pumpUntil([&] { return question->isClosed(); }));
    QApplication::processEvents();
    EXPECT_EQ(resets, 0);
    EXPECT_FALSE(view->overlay()->isOverlayVisible());
    // Answering No leaves the home route with its section area built.
    EXPECT_EQ(view->navigator()->currentRouteName(), "/");
    EXPECT_TRUE(view->sectionArea());
}

TEST_F(AppWidgetFixture, AStoredLocaleTheApplicationLacksOpensInEnglish) {
    appearance.storedLocale = QStringLiteral("de");
    // The stored "de" is unsupported, so the controller's "fr" is replaced with "en" instead of
    // being kept.
    controller.currentLocale = QStringLiteral("fr");
    show();
    ASSERT_TRUE(pumpUntil([&] { return view->isAccountLoaded(); }));
    EXPECT_EQ(controller.currentLocale, "en");
    EXPECT_EQ(loads, 1);
    QApplication::processEvents();
    EXPECT_FALSE(view->overlay()->isOverlayVisible());
    for (ExtendedDialog* d : view->navigator()->findChildren<ExtendedDialog*>()) EXPECT_TRUE(d->isClosed());

    // A supported stored form in another shape is taken by its language code.
    appearance.storedLocale = QStringLiteral("fr_CA");
    view.reset();
    show();
    ASSERT_TRUE(pumpUntil([&] { return view->isAccountLoaded(); }));
    EXPECT_EQ(controller.currentLocale, "fr");
}

TEST_F(AppWidgetFixture, EveryApplicationEventRebuildsWithAFreshRouteProcessorAndKeepsThePage) {
    show();
    ASSERT_TRUE(pumpUntil([&] { return view->isAccountLoaded(); }));
    ASSERT_TRUE(view->pushRoute(QStringLiteral("/onboarding/account_selection")));
    // The processor's address is kept to check that a rebuild creates a new one.
    const RouteGuardProcessor* before = &view->routeProcessor();
    const int rebuilds = view->rebuildCount();
    controller.notify();
    EXPECT_EQ(view->rebuildCount(), rebuilds + 1);
    EXPECT_NE(&view->routeProcessor(), before);
    EXPECT_EQ(view->navigator()->currentRouteName(), "/onboarding/account_selection");
    // After the rebuild the app key still points at the navigator, so dialogs keep their host.
    EXPECT_EQ(appKey.rootWindow(), view->navigator());
}
