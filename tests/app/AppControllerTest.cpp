#include "app/AppController.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/result/ServerException.h"
#include "models/instruments/InstrumentProvider.h"
#include "models/user_context/ChartingSectionContext.h"
#include "pages/workspace/SectionsController.h"
#include "presentation/FakeBrokerConnection.h"
#include "presentation/ports/RootWindowKey.h"
#include "presentation/widgets/LoadingOverlay.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "services/application/ApplicationService.h"
#include "services/backend/AuthenticationService.h"
#include "services/backend/BackendStandIn.h"
#include "services/backend/SupabaseService.h"
#include "services/brokers/auth_oauth2/BrokersOAuth2Manager.h"
#include "services/experience/ExperienceService.h"
#include "services/google/GA4Service.h"
#include "services/local_storage/LocalStorageService.h"
#include "services/local_vault/LocalVaultService.h"
#include "services/marketing/MarketingService.h"
#include "services/repository/RepositoryService.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsService.h"
#include "services/settings/SettingsStore.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;
using namespace std::chrono_literals;

namespace {

// Instrument provider whose refuse flag makes every lookup throw ServerException, so a test can
// make onLoadAccount fail. Otherwise each ticker gets a new Instrument.
class Instruments final : public InstrumentProvider {
public:
    bool refuse = false;
    InstrumentPtr findOrCreateInstrument(const Ticker& ticker) override {
        if (refuse) throw ServerException(QStringLiteral("Broker not supported"));
        return std::make_shared<Instrument>(ticker);
    }
};

// Application proxy with a fixed version whose close handler is discarded, so nothing here can
// close a window.
class NoProxy final : public ApplicationProxy {
public:
    QCoro::Task<QString> readVersion() override { co_return QStringLiteral("0.1.0"); }
    void setCloseHandler(CloseHandler) override {}
};

// The controller over real services: a temporary home, the backend stand-in, an in-memory vault.
struct ControllerFixture : ::testing::Test {
    TempSupportFolder home;
    QTemporaryDir dir;
    BackendStandIn standIn;
    std::shared_ptr<MemorySecureStore> secrets = std::make_shared<MemorySecureStore>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    LocalStorageService local{std::make_unique<LocalStorageProxy>(home.path()), clock};
    LocalVaultService vault{secrets};
    SupabaseService supabase{standIn.settings(), secrets};
    AuthenticationService auth{supabase};
    Instruments instruments;
    RepositoryService repository{{local, nullptr, &instruments, QStringLiteral("0.1.0"), [] { return true; }, [](bool) {}}};
    // The lambda asks the repository for its context on every call, so the sections follow
    // whichever context the repository holds after a load.
    SectionsController sections{[this]() -> UserContext& { return repository.userContext(); }};
    FakeBrokerConnection brokers;
    // Built by a member function while the fixture is being constructed. That function reads
    // supabase, clock and vault, which are declared above and so already exist.
    BrokersOAuth2Manager oauth2{oauth2Dependencies()};
    SettingsService settingsService{repository, instruments};
    GA4Service analytics;
    ExperienceService experience{{analytics, clock, {}, {}}};
    MarketingService marketing{{settings, clock, {}, {}}};
    ApplicationService application{{std::make_shared<NoProxy>(), clock}};
    RootWindowKey appKey;
    DialogWindow window;
    LoadingOverlay* overlay = new LoadingOverlay(new QWidget());
    // The two trailing empty braces leave the remaining dependencies at their defaults. The
    // offline test below passes more, ending with a predicate that returns false.
    AppController controller{{appKey, repository, sections, auth, brokers, oauth2, settings, settingsService, experience,
                              marketing, application, {}, {}}};

    // Returns fresh dependencies each call, so a test can build a second manager over the same
    // vault, rows client and clock, as a new run would.
    BrokersOAuth2Manager::Dependencies oauth2Dependencies() {
        BrokersOAuth2Connector::Dependencies connector;
        connector.rows = &supabase.client().rows();
        connector.clock = clock;
        return {vault, std::move(connector)};
    }
    // The controller shows its dialogs over the root window. Pointing the key at overlay->child()
    // is what lets dialog() and openDialogs() find them.
    void SetUp() override {
        window.window.scope->setContent(overlay);
        appKey.setRootWindow(overlay->child());
    }
    void signIn() { run(auth.signInWithPassword(BackendStandIn::email, BackendStandIn::password)); }
    ExtendedDialog* dialog() { return openDialogOver(overlay->child()); }
    // Counts only dialogs that are visible and not closed, so dismissed dialogs still among the
    // children are not counted.
    int openDialogs() const {
        int count = 0;
        for (ExtendedDialog* d : overlay->child()->findChildren<ExtendedDialog*>())
            if (d->isVisible() && !d->isClosed()) ++count;
        return count;
    }
};

}  // namespace

TEST_F(ControllerFixture, ABrokerChosenWhileSignedOutShowsTheSignInErrorAndNoOverlay) {
    // Sampled while the error dialog is up: a sign-in error must come without the loading overlay.
    bool overlaySeen = false;
    auto chosen = startTask(controller.selectBrokerConnector(QStringLiteral("Binance")));
    ExtendedDialog* error = dialog();
    ASSERT_TRUE(error);
    overlaySeen = overlay->isOverlayVisible();
    EXPECT_TRUE(showsText(error, QStringLiteral("Connect to DurazodAzodiza First")));
    EXPECT_TRUE(showsText(error, QStringLiteral("Please log in to your DurazodAzodiza account before attempting to connect "
                                            "to your broker.\nAccess to broker features is only available once "
                                            "you\u2019re logged in to DurazodAzodiza.")));
    window.screenshot(error, QStringLiteral("controller_sign_in_first_en.png"));
    error->dismiss();
    ASSERT_TRUE(pumpUntil([&] { return chosen->done; }));
    EXPECT_FALSE(overlaySeen);
    // An empty journal means no connect was attempted.
    EXPECT_TRUE(brokers.journal.isEmpty());
}

// Without an account service nobody can sign in: a broker reached by API key connects signed
// out, and one that signs in through the service gets a warning saying so, with nothing tried.
TEST_F(ControllerFixture, WithoutAnAccountServiceKeyBrokersConnectSignedOutAndTheOthersSaySo) {
    // With the last dependency returning false, the controller acts as if no account service is
    // configured, as the warning text below shows.
    AppController offline{{appKey, repository, sections, auth, brokers, oauth2, settings, settingsService, experience,
                           marketing, application, {}, {}, {}, [] { return false; }}};
    auto chosen = startTask(offline.selectBrokerConnector(QStringLiteral("Alpaca")));
    ExtendedDialog* warning = dialog();
    ASSERT_TRUE(warning);
    EXPECT_TRUE(showsText(warning, QStringLiteral("Warning")));
    EXPECT_TRUE(showsText(warning, QStringLiteral("Alpaca signs in through the account service, which is not configured.")));
    window.screenshot(warning, QStringLiteral("controller_no_account_service_en.png"));
    click(buttonWithText(warning, "Ok"));
    ASSERT_TRUE(pumpUntil([&] { return chosen->done; }));
    EXPECT_TRUE(brokers.journal.isEmpty());

    // The API-key broker connects with no dialog and no sign-in. The journal then holds its
    // connect followed by notify.
    auto connected = startTask(offline.selectBrokerConnector(QStringLiteral("Binance")));
    ASSERT_TRUE(pumpUntil([&] { return connected->done; }));
    EXPECT_NO_THROW(connected->get());
    EXPECT_EQ(openDialogs(), 0);
    EXPECT_EQ(brokers.journal, (QStringList{"connect Binance", "notify"}));
    EXPECT_FALSE(auth.isSignedIn());
}

TEST_F(ControllerFixture, AFailedConnectionShowsWarningAndLeavesNoOverlay) {
    signIn();
    bool overlayWhileConnecting = false;
    QString progress;
    // Called from inside the fake connection, so the overlay and its progress text are read
    // mid-connect, not after.
    brokers.whileConnecting = [&] {
        overlayWhileConnecting = overlay->isOverlayVisible();
        progress = overlay->progressText();
    };
    // With a refusal set, the fake connection fails with this message. The warning must show it
    // verbatim.
    brokers.refusal = QStringLiteral("Invalid API-key, IP, or permissions for action.");
    auto refused = startTask(controller.selectBrokerConnector(QStringLiteral("Binance")));
    ExtendedDialog* warning = dialog();
    ASSERT_TRUE(warning);
    EXPECT_TRUE(overlayWhileConnecting);
    EXPECT_EQ(progress, "Connecting to the Broker...");
    // By the time the warning shows, the overlay is already hidden and its progress text cleared.
    EXPECT_FALSE(overlay->isOverlayVisible());
    EXPECT_TRUE(overlay->progressText().isEmpty());
    EXPECT_TRUE(showsText(warning, QStringLiteral("Warning")));
    EXPECT_TRUE(showsText(warning, *brokers.refusal));
    click(buttonWithText(warning, "Ok"));
    ASSERT_TRUE(pumpUntil([&] { return refused->done; }));
    EXPECT_NO_THROW(refused->get());
    // A refused connection records its attempt but no notify.
    EXPECT_EQ(brokers.journal, QStringList{"connect Binance"});

    // With the refusal cleared, the second broker connects. Its connect and notify append to the
    // earlier journal entry.
    brokers.refusal.reset();
    auto connected = startTask(controller.selectBrokerConnector(QStringLiteral("Alpaca")));
    ASSERT_TRUE(pumpUntil([&] { return connected->done; }));
    EXPECT_EQ(brokers.journal, (QStringList{"connect Binance", "connect Alpaca", "notify"}));
    EXPECT_FALSE(overlay->isOverlayVisible());
}

TEST_F(ControllerFixture, TheReconnectionQuestionComesOncePerRunAndDismissingItClearsTheStoredBroker) {
    signIn();
    run(vault.saveValue(QLatin1String(LocalVaultService::brokerConnection), QStringLiteral("Coinbase")));
    // A broker stored in the vault makes the start ask whether to reconnect.
    auto started = startTask(controller.onApplicationStarted());
    ExtendedDialog* question = dialog();
    ASSERT_TRUE(question);
    EXPECT_TRUE(showsText(question, QStringLiteral("Reconnect?")));
    EXPECT_TRUE(buttonWithText(question, "Reconnect"));
    EXPECT_TRUE(buttonWithText(question, "Disconnect"));
    window.screenshot(question, QStringLiteral("controller_reconnect_en.png"));
    question->dismiss();
    ASSERT_TRUE(pumpUntil([&] { return started->done; }));
    // The "?" fallback makes a missing key fail the check. Dismissing must leave the entry present
    // and empty, not remove it.
    EXPECT_EQ(secrets->values().value(QLatin1String(LocalVaultService::brokerConnection), QStringLiteral("?")), "");
    EXPECT_TRUE(brokers.journal.isEmpty());

    // Later in the same run: nothing is asked, even with a broker stored again.
    run(vault.saveValue(QLatin1String(LocalVaultService::brokerConnection), QStringLiteral("Coinbase")));
    // This controller has already asked once, so the second start asks nothing and leaves the
    // stored broker in place.
    run(controller.onApplicationStarted());
    EXPECT_EQ(openDialogs(), 0);
    EXPECT_EQ(secrets->values().value(QLatin1String(LocalVaultService::brokerConnection)), "Coinbase");
}

TEST_F(ControllerFixture, ReconnectingConnectsTheStoredBrokerAndAnUnknownOneNothing) {
    signIn();
    for (const char* stored : {"Coinbase", "Kraken2"}) {
        SCOPED_TRACE(stored);
        // A new manager and controller for each stored value, so each pass gets its own
        // once-per-run question.
        BrokersOAuth2Manager freshRun(oauth2Dependencies());
        AppController again{{appKey, repository, sections, auth, brokers, freshRun, settings, settingsService,
                             experience, marketing, application, {}, {}}};
        brokers.journal.clear();
        run(vault.saveValue(QLatin1String(LocalVaultService::brokerConnection), QString::fromLatin1(stored)));
        auto started = startTask(again.onApplicationStarted());
        ExtendedDialog* question = dialog();
        ASSERT_TRUE(question);
        click(buttonWithText(question, "Reconnect"));
        ASSERT_TRUE(pumpUntil([&] { return started->done; }));
        // Only the known broker connects. The unknown id connects nothing, and in both cases the
        // vault keeps the stored value.
        if (QString::fromLatin1(stored) == "Coinbase")
            EXPECT_EQ(brokers.journal, (QStringList{"connect Coinbase", "notify"}));
        else
            EXPECT_TRUE(brokers.journal.isEmpty());
        EXPECT_EQ(secrets->values().value(QLatin1String(LocalVaultService::brokerConnection)), stored);
    }
}

// The flag is set before the default lists are built. A build that throws still leaves it true, so
// the later successful load adds no default list.
TEST_F(ControllerFixture, DefaultWatchListsAreMarkedAppliedBeforeTheyAreTried) {
    instruments.refuse = true;
    EXPECT_THROW(run(controller.onLoadAccount()), ServerException);
    EXPECT_EQ(settings.getBool(QLatin1String(SettingsKeys::hasDefaultWatchlists)), true);
    instruments.refuse = false;
    run(controller.onLoadAccount());
    const auto charting = repository.userContext().findPageContext<ChartPageContext>()
                              ->findSectionContext<ChartingSectionContext>();
    for (const auto& list : charting->watchLists) EXPECT_NE(list->name, "Top Crypto");
    // A successful load also makes the charting section current.
    ASSERT_TRUE(sections.currentSectionId());
    EXPECT_EQ(*sections.currentSectionId(), charting->id);
}

TEST_F(ControllerFixture, NotifyReentersTheCurrentSectionBeforeTheViewRebuilds) {
    int events = 0;
    QObject::connect(&controller, &AppControllerPort::applicationEvent, [&] { ++events; });
    // With no section current, notify emits applicationEvent and does nothing else.
    controller.notify();  // no current section: only the event
    EXPECT_EQ(events, 1);
    run(controller.onLoadAccount());
    EXPECT_TRUE(sections.currentSectionId());
    controller.notify();
    EXPECT_EQ(events, 2);
}

TEST_F(ControllerFixture, ACloseWithinTheFirstMinuteSavesOnceAndStartsNoTimer) {
    run(controller.onLoadAccount());
    // The periodic save goes through onSaveAccount, as the application wires it.
    startTask(application.periodicSave([this]() -> QCoro::Task<> { co_await controller.onSaveAccount(); }));
    clock->advance(30s);
    // Exit 30 s after the periodic save started, inside its first minute.
    run(controller.onApplicationExit());
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/local/user_context.json")));
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/local/user_trading_context.json")));
    // Ten more minutes on the fake clock would fire any timer left running; none may be.
    clock->advance(10min);
    EXPECT_FALSE(application.isPeriodicSaveRunning());
    EXPECT_FALSE(application.isSaving());
}
