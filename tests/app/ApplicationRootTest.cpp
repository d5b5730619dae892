#include "EventLoopGuard.h"
#include "app/ApplicationRoot.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <set>
#include <typeindex>
#include <QApplication>
#include <cstdio>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>

#include "app/AppController.h"
#include "presentation/widgets/dialogs/ExtendedDialog.h"
#include "presentation/ports/RootWindowKey.h"
#include "app/AppWidget.h"
#include "app/adapters/UserContextAppearance.h"
#include "app/routes/AppNavigator.h"
#include "app/window/ApplicationRestart.h"
#include "app/window/QtDesktopWindow.h"
#include "presentation/widgets/LoadingOverlay.h"
#include "presentation/widgets/auth_api/AuthAPIWidget.h"
#include "presentation/widgets/tradingwidget/clipboard/BriefNotice.h"
#include <QCheckBox>
#include "pages/account/AccountLoginPage.h"
#include "pages/account/AccountLoginWidget.h"
#include "pages/account/AccountProfilePage.h"
#include "pages/account/AccountProfileParts.h"
#include "pages/account/AccountRegisterPage.h"
#include "pages/account/AccountResetPasswordPage.h"
#include "pages/account/AccountUpdatePasswordPage.h"
#include "pages/onboarding/OnboardingAccountSelectionPage.h"
#include "pages/onboarding/OnboardingCreateAccountPage.h"
#include "pages/navigation/NavigationButton.h"
#include "pages/navigation/NavigationStackObserver.h"
#include "pages/navigation/PageNavigationWidget.h"
#include "pages/workspace/SectionsController.h"
#include "pages/workspace/SectionsSelectorWidget.h"
#include "pages/workspace/metrics/MetricsSection.h"
#include "presentation/widgets/side_bar/SideBar.h"
#include "presentation/widgets/side_bar/SideBarItemWidget.h"
#include "presentation/widgets/side_bar/SideBarOverlayWrapper.h"
#include "pages/home/AppToolbar.h"
#include "pages/home/StatusBar.h"
#include "presentation/PresentationFakes.h"
#include "presentation/theming/ThemeScheme.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/properties/PropertiesPanel.h"
#include "app/adapters/BrokersServicePort.h"
#include "core/http/SmartHttpClientFactory.h"
#include "core/result/ServerException.h"
#include "addin_default/commands/DrawingCommandLineHorizontal.h"
#include "models/addin/AddInsRepository.h"
#include "models/candles/CandleStickList.h"
#include "models/user_context/ChartingSectionContext.h"
#include "pages/onboarding/FeaturesTourService.h"
#include "pages/onboarding/FeaturesTourCard.h"
#include "pages/workspace/charting/ChartingPanel.h"
#include "pages/workspace/charting/ChartingSection.h"
#include "pages/workspace/charting/TradingTabToolbar.h"
#include "pages/workspace/charting/ChartingPanelFactory.h"
#include "presentation/widgets/tabbed_view/TabWidget.h"
#include "presentation/theming/ThemeScope.h"
#include <QFontMetricsF>
#include "pages/account/AccountLink.h"
#include "pages/account/SitePage.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidget.h"
#include "pages/account/AccountRegisterWidget.h"
#include "presentation/widgets/tradingwidget/clipboard/BriefNotice.h"
#include "presentation/widgets/showcaseview/ShowCaseWidget.h"
#include "presentation/widgets/showcaseview/Showcase.h"
#include "presentation/widgets/showcaseview/ShowcaseOverlay.h"
#include "presentation/widgets/tradingwidget/ChartViewFixture.h"
#include "presentation/l10n/i10nService.h"
#include "services/application/ApplicationService.h"
#include "services/assets/AssetsService.h"
#include "services/backend/AuthenticationService.h"
#include "services/backend/BackendStandIn.h"
#include "services/brokers/binance/BinanceStandIn.h"
#include "services/brokers/binance/BinanceSpotWs.h"
#include "services/backend/RemoteStorageService.h"
#include "services/backend/SupabaseService.h"
#include "services/brokers/BrokersService.h"
#include "services/brokers/ccxt/CcxtBrokerConnector.h"
#include "services/brokers/icons/TradingIconsService.h"
#include "services/brokers/settings/BrokersSettings.h"
#include "services/commands/CommandsService.h"
#include "services/data_analysis/DataAnalysisService.h"
#include "services/drawing/DrawingCommandService.h"
#include "services/experience/ExperienceService.h"
#include "services/google/GA4Service.h"
#include "services/indicators/IndicatorsService.h"
#include "services/local_storage/LocalStorageService.h"
#include "services/local_vault/LocalVaultService.h"
#include "services/marketing/MarketingService.h"
#include "services/metrics/MetricsService.h"
#include "services/network/FakeConnectivity.h"
#include "services/network/NetworkService.h"
#include "services/onboarding/OnboardingService.h"
#include "services/repository/RepositoryService.h"
#include "services/settings/SettingsService.h"
#include "services/settings/SettingsStore.h"
#include "support/FakeClock.h"
#include "support/LocalHttpServer.h"
#include "core/http/HttpErrors.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;
using namespace std::chrono_literals;

namespace {

class RecordingProxy final : public ApplicationProxy {
public:
    CloseHandler onClose;
    QCoro::Task<QString> readVersion() override { co_return QStringLiteral("2.0.1"); }
    void setCloseHandler(CloseHandler handler) override { onClose = std::move(handler); }
};

// Binance's public side as a start reaches it: the price list the assets service reads, the
// ticker streams of the first watch list (accepted and left quiet), and the coin pictures.
struct BinancePricesStandIn {
    LocalHttpServer server;
    QWebSocketServer streams{QStringLiteral("binance streams stand-in"), QWebSocketServer::NonSecureMode};
    int pricesStatus = 200;
    int priceRequests = 0;
    int iconRequests = 0;

    BinancePricesStandIn() {
        server.respond = [this](const ReceivedRequest& request) -> std::optional<ScriptedReply> {
            if (request.target.startsWith("/icons/")) {
                ++iconRequests;
                return ScriptedReply{200, {{"Content-Type", "image/svg+xml"}}, coinPicture};
            }
            // The first chart's history: none to give.
            if (request.target.startsWith("/api/v3/klines")) return ScriptedReply{200, {{"Content-Type", "application/json"}}, "[]"};
            if (!request.target.startsWith("/api/v3/ticker/price")) return ScriptedReply{404, {}, "not found"};
            ++priceRequests;
            return ScriptedReply{pricesStatus, {{"Content-Type", "application/json"}}, pricesStatus == 200 ? "[]" : "{}"};
        };
        streams.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&streams, &QWebSocketServer::newConnection, &streams, [this] {
            // The caller owns an accepted socket: the server keeps it and deletes it with itself.
            while (streams.hasPendingConnections()) streams.nextPendingConnection()->setParent(&streams);
        });
    }
    QString url() const { return server.url(QString()).toString(); }
    QString streamsUrl() const { return QStringLiteral("ws://127.0.0.1:%1").arg(streams.serverPort()); }
    QString iconsUrl() const { return server.url(QStringLiteral("/icons/")).toString(); }

    static constexpr const char* coinPicture =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32"><circle cx="16" cy="16" r="16" fill="#f7931a"/></svg>)";
};

// A start as main makes it, over a temporary home, the backend stand-in and an in-memory vault.
struct StartFixture : ::testing::Test {
    TempSupportFolder home;
    QTemporaryDir dir;
    BackendStandIn standIn;
    BinancePricesStandIn binance;
    std::shared_ptr<MemorySecureStore> secrets = std::make_shared<MemorySecureStore>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    std::shared_ptr<RecordingProxy> proxy;
    // Changes the options of the next start, as main sets them.
    std::function<void(ApplicationRoot::Options&)> adjustOptions;
    QList<QUrl> opened;
    std::unique_ptr<ApplicationRoot> root;

    QString settingsFile() const { return dir.filePath(QStringLiteral("settings.ini")); }

    void setBackend(const QString& url) {
        SettingsStore settings(settingsFile());
        settings.setString(QLatin1String(BackendSettings::urlKey), url);
        settings.setString(QLatin1String(BackendSettings::anonKeyKey), QLatin1String(BackendStandIn::anonKey));
        settings.setString(QLatin1String(BinanceBrokerSettings::restUrlKey), binance.url());
        settings.setString(QLatin1String(BinanceBrokerSettings::wsUrlKey), binance.streamsUrl());
        settings.setString(QLatin1String(TradingIconsSettings::coinIconsUrlKey), binance.iconsUrl());
        settings.setBool(QLatin1String(TradingIconsSettings::allowLoopbackHttpKey), true);
        settings.sync();
    }
    // The backend's public currencies reference, served from the first start on unless cleared.
    bool servesCurrencies = true;
    // Moves the fake clock over the waits of the start, for peers that fail and are retried.
    bool driveClock = false;
    void serveCurrencies() {
        const Json reference = Json::parse(R"({"currencies": [
            {"code": "EUR", "symbol": "€", "name": "Euro", "rate": 1.1, "image": null, "type": "forex"}]})");
        standIn.fault(AssetsService::referenceFileUrl(standIn.url()).path(), 200, reference, 10);
    }

    void SetUp() override { setBackend(standIn.url().toString()); }
    void TearDown() override {
        stop();
        // Requests still in flight (the first chart's history, the compact metrics) end against
        // this test's stand-ins, not in the next test's log.
        pumpUntil([] { return false; }, 100);
    }

    ApplicationRoot& start(std::optional<QUrl> link = std::nullopt) {
        auto started = beginStart(std::move(link));
        if (!pumpUntil([&] {
                if (driveClock && !started->done && clock->hasPendingSleep()) clock->advanceToNextSleep();
                return started->done;
            }, 20000))
            throw std::runtime_error("The start did not end in time");
        started->get();
        return *root;
    }
    // Makes the root as main does and starts it; the start goes on while the caller pumps.
    std::shared_ptr<TaskOutcome<void>> beginStart(std::optional<QUrl> link = std::nullopt) {
        if (std::exchange(servesCurrencies, false)) serveCurrencies();
        proxy = std::make_shared<RecordingProxy>();
        ApplicationRoot::Options options;
        options.supportFolder = home.path();
        options.settingsFile = settingsFile();
        options.secureStore = secrets;
        options.clock = clock;
        options.connectivity = connectivity;
        options.applicationProxy = proxy;
        options.urlOpener = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        options.startLink = std::move(link);
        if (adjustOptions) adjustOptions(options);
        root = std::make_unique<ApplicationRoot>(std::move(options));
        // The HTTP clients wait on the fake clock between attempts at a peer that fails.
        return startTask(root->start());
    }
    // Waits for the first frame's account load.
    void waitForWorkspace() {
        ASSERT_TRUE(pumpUntil([&] { return root->view() && root->view()->isAccountLoaded(); }, 20000));
    }
    void stop() {
        if (root) run(root->shutdown());
        root.reset();
    }

    RepositoryService& repository() { return root->services().get<RepositoryService>(); }
    std::optional<QString> storedUserContext() {
        return root->services().get<LocalStorageService>().readObject(QStringLiteral("user_context.json"));
    }
};

class RecordingLauncher final : public ProcessLauncher {
public:
    QList<std::pair<QString, QStringList>> started;
    bool startDetached(const QString& program, const QStringList& arguments) override {
        started.append({program, arguments});
        return true;
    }
};

template <typename... T>
std::vector<std::type_index> typesOf() {
    return {std::type_index(typeid(T))...};
}

}  // namespace

TEST_F(StartFixture, RegistersEachServiceOnceInTheStartUpOrder) {
    ApplicationRoot& app = start();
    const auto expected =
        typesOf<LocalStorageService, LocalVaultService, ApplicationService, NetworkService, BrokersService,
                AssetsService, DataAnalysisService, IndicatorsService, DrawingCommandService, i10nService,
                RepositoryService, CommandsService, SupabaseService, AuthenticationService, RemoteStorageService,
                GA4Service, ExperienceService, FeaturesTourService, OnboardingService, MarketingService, MetricsService,
                SettingsService>();
    EXPECT_EQ(app.services().registrationOrder(), expected);

    // The services found by type are the ones wired together.
    EXPECT_EQ(app.services().get<LocalStorageService>().userIdSource(), &repository());
    BrokersService& brokers = app.services().get<BrokersService>();
    EXPECT_EQ(app.brokers().brokerIds(), (QStringList{"Binance", "Coinbase", "OKX", "MyOKX", "KuCoin", "Kraken",
                                                      "Bitget", "Bybit", "Bitfinex", "Alpaca"}));
    EXPECT_EQ(repository().userContextEnvironment().instruments, &brokers.market());
    // The assets were loaded at start: the backend's currencies and Binance's prices.
    EXPECT_NO_THROW(app.services().get<AssetsService>().getConverter(QStringLiteral("EUR"), QStringLiteral("USD")));
    EXPECT_EQ(binance.priceRequests, 1);
    EXPECT_TRUE(app.services().get<SupabaseService>().isConnected());
    EXPECT_TRUE(app.services().get<NetworkService>().isOnline());
    EXPECT_EQ(app.services().get<IndicatorsService>().indicators().size(), 14u);
    EXPECT_EQ(app.services().get<MarketingService>().campaigns().size(), 1u);
    EXPECT_EQ(app.addIns().addIns().size(), 1u);
    // The drawing service's default tool is the default add-in's pointer.
    ASSERT_TRUE(app.services().get<DrawingCommandService>().defaultCommand());
    EXPECT_EQ(app.services().get<DrawingCommandService>().defaultCommand()->className(), "DrawingCommandPointer");
    for (const char* key : {"cancel_order", "close_position", "delete_drawing", "replace_order"})
        EXPECT_TRUE(app.services().get<CommandsService>().getReceiver(QLatin1String(key))) << key;
    EXPECT_THROW(app.services().get<AppController>(), ServiceLocatorError);
    EXPECT_EQ(app.services().get<ApplicationService>().version(), "2.0.1");
    ASSERT_TRUE(proxy->onClose);
    EXPECT_FALSE(home.logText().contains("Unable"));
}

TEST_F(StartFixture, AssetsThatCannotBeHadAreLoggedAndStartUpGoesOn) {
    servesCurrencies = false;
    driveClock = true;
    binance.pricesStatus = 503;
    ApplicationRoot& app = start();
    EXPECT_TRUE(app.isStarted());
    EXPECT_TRUE(home.logText().contains(QLatin1String(AssetsService::unableToUpdateCryptos)));
    EXPECT_TRUE(home.logText().contains(QLatin1String(CurrenciesService::unableToUpdate)));
    // The release's copy of the currencies serves; no crypto asset could be had.
    EXPECT_NO_THROW(app.services().get<AssetsService>().getConverter(QStringLiteral("EUR"), QStringLiteral("USD")));
    EXPECT_THROW(app.services().get<AssetsService>().getConverter(QStringLiteral("BTC"), QStringLiteral("USD")),
                 ServerException);
    waitForWorkspace();
    EXPECT_TRUE(app.view()->sectionArea());
}

// Binance asks for its keys in the application's API-key dialog; closed without keys, the
// connection is refused and no broker is current.
TEST_F(StartFixture, TheShellsConnectionAsksForTheKeysAndIsRefusedWhenTheDialogClosesWithoutThem) {
    ApplicationRoot& app = start();
    waitForWorkspace();
    ExtendedDialog* dialog = nullptr;
    QTimer::singleShot(0, [&] {
        pumpUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                for (ExtendedDialog* d : top->findChildren<ExtendedDialog*>())
                    if (d->isVisible() && !d->isClosed()) dialog = d;
            if (!dialog)
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<ExtendedDialog*>(top); d && d->isVisible() && !d->isClosed()) dialog = d;
            return dialog != nullptr;
        });
        if (dialog) dialog->dismiss();
    });
    EXPECT_THROW(run(app.brokers().connectBroker(QStringLiteral("Binance"))), ServerException);
    EXPECT_TRUE(dialog) << "the API-key dialog was not shown";
    EXPECT_FALSE(app.brokers().currentBrokerId());
}

// A secure store with no keyring behind it: nothing can be read or kept.
class KeyringlessStore final : public SecureStore {
public:
    static constexpr const char* error = "The name org.freedesktop.secrets was not provided by any .service files";
    QCoro::Task<std::optional<QString>> read(QString) override {
        throw SecureStoreError(error);
        co_return std::nullopt;
    }
    QCoro::Task<void> write(QString, QString) override {
        throw SecureStoreError(error);
        co_return;
    }
    QCoro::Task<void> remove(QString) override {
        throw SecureStoreError(error);
        co_return;
    }
};

// A fresh install with no account service and no keyring: Binance connects signed out, its
// signed calls straight to the exchange. The key the user asked to remember cannot be kept; that
// is told in one line and the connection stands.
TEST_F(StartFixture, AFreshInstallConnectsBinanceWithoutAccountServiceOrKeyring) {
    test::BinanceStandIn exchange(*clock);
    {
        SettingsStore settings(settingsFile());
        settings.setString(QLatin1String(BackendSettings::urlKey), QString());
        settings.setString(QLatin1String(BinanceBrokerSettings::restUrlKey), exchange.restUrl());
        settings.setString(QLatin1String(BinanceBrokerSettings::wsUrlKey), exchange.wsUrl());
        settings.setString(QLatin1String(BinanceBrokerSettings::wsApiUrlKey), exchange.wsApiUrl());
        settings.sync();
    }
    servesCurrencies = false;
    driveClock = true;
    adjustOptions = [](ApplicationRoot::Options& options) { options.secureStore = std::make_shared<KeyringlessStore>(); };
    ApplicationRoot& app = start();
    waitForWorkspace();
    EXPECT_FALSE(app.hasBackend());

    // The API-key dialog, filled in with "Remember me" ticked.
    bool filled = false;
    QTimer::singleShot(0, [&] {
        AuthAPIWidget* form = nullptr;
        pumpUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                for (AuthAPIWidget* w : top->findChildren<AuthAPIWidget*>())
                    if (w->isVisible() && !w->isLoading()) form = w;
            return form != nullptr;
        });
        if (!form) return;
        form->keyField()->setText(QString::fromLatin1(test::BinanceStandIn::apiKey));
        form->secretField()->setText(QString::fromLatin1(test::BinanceStandIn::apiSecret));
        form->rememberBox()->click();
        form->onConnected();
        filled = true;
    });
    auto chosen = startTask(app.controller().selectBrokerConnector(QStringLiteral("Binance")));
    ASSERT_TRUE(pumpUntil([&] {
        if (!chosen->done && clock->hasPendingSleep()) clock->advanceToNextSleep();
        return chosen->done;
    }, 20000));
    EXPECT_NO_THROW(chosen->get());
    EXPECT_TRUE(filled) << "the API-key dialog was not shown";
    EXPECT_EQ(app.brokers().currentBrokerId(), QStringLiteral("Binance"));
    ASSERT_EQ(exchange.callsTo(QStringLiteral("/api/v3/account")).size(), 1u);
    EXPECT_TRUE(pumpUntil([&] { return exchange.userDataSubscriptions() == 1; }));
    QStringList notices;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (BriefNotice* notice : top->findChildren<BriefNotice*>())
            if (notice->isVisible()) notices << notice->text();
    EXPECT_EQ(notices, QStringList{QStringLiteral("Could not store the key: the system keyring is unavailable")});
    run(app.brokers().disconnectBroker());
}

TEST_F(StartFixture, EveryHttpClientReportsToTheNetworkService) {
    ApplicationRoot& app = start();
    ASSERT_TRUE(app.httpClients().options().reporter);
    EXPECT_EQ(app.httpClients().options().reporter(), &app.services().get<NetworkService>());
    EXPECT_EQ(app.httpClients().options().clock, clock);
}

// A request that ends after the application closed (a socket failing late) finds no reporter.
TEST_F(StartFixture, ARequestEndingAfterTheApplicationClosedFindsNoReporter) {
    const HttpHealthReporterLookup reporter = start().httpClients().options().reporter;
    stop();
    EXPECT_EQ(reporter(), nullptr);
}

// The shutdown ends what the application's requests still wait on, in an exchange or in a
// pause between attempts: each fails as cancelled before the shutdown returns, and the services
// are still there for what its task does next.
TEST_F(StartFixture, TheShutdownEndsTheRequestsStillInFlight) {
    ApplicationRoot& app = start();
    waitForWorkspace();
    LocalHttpServer peer;
    peer.enqueueStatus(503);
    ScriptedReply stall;
    stall.kind = ScriptedReply::Kind::raw;
    stall.body = "";
    stall.keepOpen = true;
    peer.enqueue(stall);
    const auto client = app.httpClients().create(QStringLiteral("test"));
    HttpRequest request;
    request.url = peer.url(QStringLiteral("/paused"));
    auto paused = startTask(client->send(request));
    ASSERT_TRUE(pumpUntil([&] { return peer.received().size() == 1 && clock->hasPendingSleep(); }));
    request.url = peer.url(QStringLiteral("/silent"));
    auto silent = startTask(client->send(request));
    ASSERT_TRUE(pumpUntil([&] { return peer.received().size() == 2; }));

    run(app.shutdown());
    ASSERT_TRUE(paused->done && silent->done);
    EXPECT_THROW(paused->get(), HttpCancelledError);
    EXPECT_THROW(silent->get(), HttpCancelledError);
    root.reset();
}

TEST_F(StartFixture, AnUnusableBackendIsLoggedAndStartUpGoesOn) {
    setBackend(QStringLiteral("ftp://127.0.0.1/"));
    driveClock = true;
    ApplicationRoot& app = start();
    EXPECT_TRUE(app.isStarted());
    EXPECT_TRUE(home.logText().contains("Unable to connect to the backend"));
    waitForWorkspace();
    EXPECT_TRUE(app.view()->sectionArea());
}

TEST_F(StartFixture, ClosingWritesBothDocumentsAndTheNextStartReadsThemBack) {
    start();
    waitForWorkspace();
    repository().userContext().locale = QStringLiteral("fr");
    ASSERT_TRUE(run(proxy->onClose()));
    auto& local = root->services().get<LocalStorageService>();
    ASSERT_TRUE(local.readObject(QStringLiteral("user_context.json")));
    ASSERT_TRUE(local.readObject(QStringLiteral("user_trading_context.json")));
    // The close stopped the periodic save: nothing more is written afterwards.
    EXPECT_FALSE(root->services().get<ApplicationService>().isPeriodicSaveRunning());
    stop();

    start();
    waitForWorkspace();
    EXPECT_EQ(repository().userContext().locale, "fr");
    EXPECT_EQ(root->controller().locale(), "fr");
}

TEST_F(StartFixture, ThePeriodicSaveStoresTheWorkspaceAfter120Seconds) {
    start();
    waitForWorkspace();
    repository().userContext().currency = QStringLiteral("EUR");
    clock->advance(119s);
    QCoreApplication::processEvents();
    const auto early = storedUserContext();
    EXPECT_FALSE(early && early->contains("EUR"));
    clock->advance(1s);
    ASSERT_TRUE(pumpUntil([&] {
        const auto stored = storedUserContext();
        return stored && stored->contains("EUR");
    }));
}

TEST_F(StartFixture, ADeliveredLinkCompletesTheSocialSignIn) {
    ApplicationRoot& app = start();
    waitForWorkspace();
    auto& auth = app.services().get<AuthenticationService>();
    int rebuilds = 0;
    QObject::connect(&app.controller(), &AppControllerPort::applicationEvent, [&] { ++rebuilds; });
    run(app.controller().onConnectWithSocial(AuthenticationProvider::google));
    ASSERT_EQ(opened.size(), 1);
    app.onLinkReceived(standIn.redirectOf(opened[0]));
    ASSERT_TRUE(pumpUntil([&] { return auth.isSignedIn(); }));
    // The connected event loads the signed-in user's workspace.
    ASSERT_TRUE(pumpUntil([&] { return rebuilds > 0; }));
    EXPECT_EQ(repository().getUserId(), auth.userAccount()->user().id);
}

TEST_F(StartFixture, ALinkOnTheFirstStartsCommandLineCompletesTheSignIn) {
    start();
    waitForWorkspace();
    run(root->controller().onConnectWithSocial(AuthenticationProvider::discord));
    ASSERT_EQ(opened.size(), 1);
    const QUrl link = standIn.redirectOf(opened[0]);
    stop();

    ApplicationRoot& app = start(link);
    auto& auth = app.services().get<AuthenticationService>();
    ASSERT_TRUE(pumpUntil([&] { return auth.isSignedIn() && auth.userAccount().has_value(); }));
    // The connected event loads the signed-in user's workspace (it may come while the start is
    // still awaiting its services, so the repository's user is what tells it happened).
    const QString userId = auth.userAccount()->user().id;
    ASSERT_TRUE(pumpUntil([&] { return repository().getUserId() == std::optional<QString>(userId); }));
}

TEST_F(StartFixture, TheFirstWorkspaceHasTheVolumePaneAndTheDefaultWatchList) {
    start();
    waitForWorkspace();
    auto section = repository().userContext().findPageContext<ChartPageContext>()->findSectionContext<ChartingSectionContext>();
    ASSERT_TRUE(section);
    auto chart = section->currentChartingView()->currentChartingContext();
    ASSERT_EQ(chart->indicatorsContext.contexts.size(), 1u);
    EXPECT_EQ(chart->subWindowsContext.size(), 2u);
    // The first-run defaults come from the brokers' shared instruments.
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& list : section->watchLists)
            if (list->name == SettingsService::defaultWatchListName) return true;
        return false;
    }));
    EXPECT_TRUE(root->settings().getBool(QStringLiteral("has_default_watchlists")).value_or(false));
}

// The charts of the application run what the indicators service puts on them: the catalogue and
// the context events reach each chart view through the services the composition root hands out.
TEST_F(StartFixture, AChartBuiltByTheApplicationRunsTheIndicatorsAddedToIt) {
    ApplicationRoot& app = start();
    waitForWorkspace();
    IndicatorsService& indicators = app.services().get<IndicatorsService>();
    const ChartServices services = app.chartServices();
    // Orders show, commands reach their receivers and tools draw on the current chart.
    EXPECT_NE(services.trading, nullptr);
    EXPECT_NE(services.commands, nullptr);
    EXPECT_NE(services.drawingTools, nullptr);
    EXPECT_EQ(services.drawingService, &app.services().get<DrawingCommandService>());
    EXPECT_EQ(services.addIns, &app.addIns());
    ASSERT_TRUE(services.currentChartingContext);
    const auto charting =
        repository().userContext().findPageContext<ChartPageContext>()->findSectionContext<ChartingSectionContext>();
    EXPECT_EQ(services.currentChartingContext(), charting->currentChartingView()->currentChartingContext());
    ASSERT_TRUE(services.indicatorCatalogue);
    EXPECT_EQ(services.indicatorCatalogue().size(), indicators.indicators().size());
    // The indicator views find the workspace's current chart, which holds the volume indicator.
    const IndicatorViewsServices views = app.indicatorViews();
    ASSERT_TRUE(views.currentChart());
    EXPECT_EQ(views.currentChart()->indicatorsContext.contexts.size(), 1u);
    EXPECT_EQ(views.host, static_cast<DialogHostPort*>(&app.appKey()));

    ChartFixture data(wavyBars());
    ScopedWindow window(true, AppLocalizations::english());
    window.scope->resize(900, 640);
    auto* view = new TradingWidget(nullptr, data.controller, services, clock);
    window.scope->setContent(view);
    window.show();
    ASSERT_TRUE(pumpUntil([&] { return view->desktopChart() != nullptr; }));

    auto named = [&](const QString& name) {
        for (const IndicatorPtr& indicator : indicators.indicators())
            if (indicator->name == name) return indicator;
        return IndicatorPtr();
    };
    auto place = [&](const QString& name) {
        const IndicatorPtr indicator = named(name);
        EXPECT_TRUE(indicator) << name.toStdString();
        if (!indicator) return;
        indicators.addContext(*data.chart,
                              std::make_shared<IndicatorContext>(indicator->key, indicator->author, indicator->name,
                                                                 indicator->version),
                              indicator->needOwnSpace);
    };
    IndicatorsEngine& engine = view->state().indicatorsEngine;
    // The scripts run on threads of a lower weight: on a busy machine a run may take seconds, so
    // the waits for them guard only against a hang.
    constexpr int kScriptRunLimitMs = 60'000;
    place(QStringLiteral("SMA - Simple Moving Average"));
    ASSERT_TRUE(pumpUntil([&] {
        return engine.activeIndicators().size() == 1 && !engine.getDrawingCommandsFor(std::nullopt).empty();
    }, kScriptRunLimitMs));
    EXPECT_EQ(engine.activeIndicators().front()->name, "SMA - Simple Moving Average");

    // The chart with moving average, bands, RSI and MACD, for review.
    place(QStringLiteral("Bollinger Bands"));
    place(QStringLiteral("RSI - Relative Strength Index"));
    place(QStringLiteral("MACD - Moving Average Convergence / Divergence"));
    // The scripts run in the background: every pane shows its primitives once their run ended.
    auto allDrawn = [&] {
        if (engine.activeIndicators().size() != 4 || view->desktopChart()->subWindows().size() != 3 || engine.running())
            return false;
        for (const auto& pane : view->desktopChart()->subWindows())
            if (engine.getDrawingCommandsFor(pane->snapshot().indicatorKey).empty()) return false;
        return true;
    };
    // The chart hands a finished run to its panes with its next frame, and its frames run on the
    // application's clock: a frame's time passes at each check, as it would on the wall.
    // (A pane's view finds no value until the run's primitives reach it: it paints nothing.)
    auto panesShowResults = [&] {
        for (const auto& pane : view->desktopChart()->subWindows())
            if (!pane->view().hasBars || pane->view().empty) return false;
        return true;
    };
    // Settled: the context events and the paints that show a run's result asked for no other
    // run, and every pane shows the last run's primitives.
    auto settled = [&] {
        clock->advance(std::chrono::milliseconds(20));
        if (!allDrawn()) return false;
        const int runs = engine.runsStarted();
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        for (const auto& pane : view->desktopChart()->subWindows()) pane->repaint();
        return engine.runsStarted() == runs && allDrawn() && panesShowResults();
    };
    ASSERT_TRUE(pumpUntil(settled, kScriptRunLimitMs));
    QApplication::processEvents();
    const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(picture.save(screenshotFolder() + QStringLiteral("/chart_with_indicators.png")));
    // The panes made while the chart showed paint their indicator and their price labels: in
    // each, the chart area holds a line across it and the price column holds text.
    for (size_t i = 1; i < view->desktopChart()->subWindows().size(); ++i) {
        SubWindowWidget& pane = *view->desktopChart()->subWindows()[i];
        const QPoint origin = pane.mapTo(view, QPoint(0, 0));
        const QRgb background = picture.pixel(origin + QPoint(2, 2));
        const int areaWidth = pane.width() - int(DesktopChart::priceColumnWidth);
        std::set<int> lineColumns;
        int labelPixels = 0;
        for (int y = origin.y() + 1; y < origin.y() + pane.height() - 1; ++y)
            for (int x = origin.x(); x < origin.x() + pane.width(); ++x) {
                const QRgb c = picture.pixel(x, y);
                const bool painted = std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background)) +
                                         std::abs(qBlue(c) - qBlue(background)) > 60;
                if (!painted) continue;
                if (x - origin.x() < areaWidth - 2) lineColumns.insert(x);
                else if (x - origin.x() > areaWidth + 2) ++labelPixels;
            }
        const std::string key = pane.snapshot().indicatorKey.value_or(QString()).toStdString();
        EXPECT_GT(lineColumns.size(), size_t(areaWidth / 2)) << key;
        EXPECT_GT(labelPixels, 30) << key;
    }

    // A change that rebuilds every pane over the same candles runs nothing: it paints every
    // pane's kept picture with the kept primitives when the first one paints, once.
    DesktopChart& chart = *view->desktopChart();
    std::vector<int> basePaints;
    for (const auto& pane : chart.subWindows()) basePaints.push_back(pane->basePaintCount());
    chart.invalidate(InvalidationLevel::full);
    chart.subWindows().front()->repaint();
    EXPECT_FALSE(engine.running());
    for (size_t i = 0; i < chart.subWindows().size(); ++i) {
        SubWindowWidget& pane = *chart.subWindows()[i];
        EXPECT_FALSE(engine.getDrawingCommandsFor(pane.snapshot().indicatorKey).empty())
            << pane.snapshot().indicatorKey.value_or(QStringLiteral("main")).toStdString();
        EXPECT_EQ(pane.basePaintCount(), basePaints[i] + 1);
    }
    for (const auto& pane : chart.subWindows()) pane->repaint();
    for (size_t i = 0; i < chart.subWindows().size(); ++i)
        EXPECT_EQ(chart.subWindows()[i]->basePaintCount(), basePaints[i] + 1);
}

namespace {

// The first tool of the tools tree that makes a drawing of type T.
template <typename T>
DrawingCommandFactoryPtr toolMaking(const ToolsNodeDefinition& node) {
    if (node.factory && std::dynamic_pointer_cast<T>(node.factory->create())) return node.factory;
    for (const ToolsNodeDefinition& child : node.children)
        if (DrawingCommandFactoryPtr found = toolMaking<T>(child)) return found;
    return nullptr;
}

// The repository events of one type posted while it lives.
struct RecordedEvents {
    explicit RecordedEvents(BroadcastStream<RepositoryEvent>& stream)
        : subscription(stream.listen([this](const RepositoryEvent& e) { events.push_back(e.type); })) {}
    size_t count(RepositoryEventType type) const { return static_cast<size_t>(std::count(events.begin(), events.end(), type)); }
    std::vector<RepositoryEventType> events;
    StreamSubscription subscription;
};

// The paint events one widget receives while it lives.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint;
        return false;
    }
};


// A click with the pointer on the pane at whole pixels (moved there, pressed, released), the
// click's time let pass, then the pointer leaves: no crosshair, no hover look.
void clickThenLeave(SubWindowWidget& pane, QPoint at, FakeClock& clock) {
    for (auto [type, button, buttons] : {std::tuple{QEvent::MouseMove, Qt::NoButton, Qt::MouseButtons()},
                                         std::tuple{QEvent::MouseButtonPress, Qt::LeftButton, Qt::MouseButtons(Qt::LeftButton)},
                                         std::tuple{QEvent::MouseButtonRelease, Qt::LeftButton, Qt::MouseButtons()}}) {
        QMouseEvent event(type, QPointF(at), pane.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&pane, &event);
    }
    clock.advance(std::chrono::milliseconds(400));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&pane, &leave);
}

}  // namespace

// A tool chosen through the chart services the application hands out draws on the chart: a
// click on whole pixels leaves a horizontal line along that pixel row, and the chart keeps the
// drawing in the document it is saved as.
TEST_F(StartFixture, AToolChosenThroughTheApplicationsChartServicesDrawsOnTheChart) {
    ApplicationRoot& app = start();
    waitForWorkspace();
    const ChartServices services = app.chartServices();
    ASSERT_NE(services.addIns, nullptr);
    ASSERT_NE(services.drawingTools, nullptr);

    ChartFixture data(wavyBars());
    ScopedWindow window(true, AppLocalizations::english());
    window.scope->resize(900, 520);
    auto* view = new TradingWidget(nullptr, data.controller, services, clock);
    window.scope->setContent(view);
    window.show();
    ASSERT_TRUE(pumpUntil([&] { return view->desktopChart() != nullptr; }));
    SubWindowWidget& main = *view->desktopChart()->subWindows().front();
    auto grabMain = [&] {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        return main.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = grabMain();

    const DrawingCommandFactoryPtr factory = toolMaking<DrawingCommandLineHorizontal>(services.addIns->getToolsNodeDefinition());
    ASSERT_NE(factory, nullptr);
    services.drawingTools->activate(factory->create());
    const QPoint at(600, 301);
    clickThenLeave(main, at, *clock);
    const QImage after = grabMain();
    EXPECT_TRUE(after.save(screenshotFolder() + QStringLiteral("/chart_tool_through_app_services.png")));

    // The line crosses the pane along the clicked row, away from the click too.
    int changed = 0;
    for (int x = 10; x < main.width() - 100; x += 10) changed += after.pixel(x, at.y()) != before.pixel(x, at.y());
    EXPECT_GE(changed, (main.width() - 110) / 10 - 2);
    // Two rows away the chart is as it was: a line, not a band or a shifted chart.
    int unchanged = 0;
    for (int x = 10; x < main.width() - 100; x += 10) unchanged += after.pixel(x, at.y() + 3) == before.pixel(x, at.y() + 3);
    EXPECT_GE(unchanged, (main.width() - 110) / 10 - 2);
    const auto& drawings = data.chart->drawingContext.commands;
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<DrawingCommandLineHorizontal>(drawings.front()), nullptr);
    EXPECT_EQ(data.chart->toJson()["drawingContext"]["commands"].size(), 1u);
}

// A drawing made in this session answers the properties panel at once: a thickness typed in
// the panel reaches the repository's event stream and the chart paints the thicker line with
// no pointer move over it.
TEST_F(StartFixture, ADrawingMadeInThisSessionRepaintsWhenThePropertiesPanelChangesIt) {
    ApplicationRoot& app = start();
    waitForWorkspace();
    const ChartServices services = app.chartServices();
    ASSERT_NE(services.repositoryEvents, nullptr);
    ChartFixture data(wavyBars());
    ScopedWindow window(true, AppLocalizations::english());
    window.scope->resize(900, 520);
    auto* view = new TradingWidget(nullptr, data.controller, services, clock);
    window.scope->setContent(view);
    window.show();
    ASSERT_TRUE(pumpUntil([&] { return view->desktopChart() != nullptr; }));
    SubWindowWidget& main = *view->desktopChart()->subWindows().front();
    const auto settle = [] {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    };
    settle();

    services.drawingTools->activate(
        toolMaking<DrawingCommandLineHorizontal>(services.addIns->getToolsNodeDefinition())->create());
    settle();
    const QPoint at(600, 301);
    clickThenLeave(main, at, *clock);
    settle();
    const auto& drawings = data.chart->drawingContext.commands;
    ASSERT_EQ(drawings.size(), 1u);
    const DrawingCommandPtr line = drawings.front();

    ScopedWindow panelWindow(true, AppLocalizations::english());
    panelWindow.scope->resize(360, 700);
    auto* panel = new PropertiesPanel(*line, QStringLiteral("style"));
    panelWindow.scope->setContent(panel);
    panelWindow.show();
    settle();
    // What the screen shows of the chart (not a fresh rendering): rows of the line at x 300.
    const auto shownLineRows = [&] {
        const QPoint origin = main.mapTo(main.window(), QPoint(0, 0));
        const QImage image = main.screen()->grabWindow(main.window()->winId(), origin.x(), origin.y(), main.width(),
                                                       main.height()).toImage();
        int rows = 0;
        for (int y = at.y() - 6; y <= at.y() + 6; ++y) rows += image.pixel(300, y) != image.pixel(300, at.y() - 30);
        return rows;
    };
    // The chart is quiet: its loading and price animations are over.
    for (int tries = 0; tries < 20; ++tries) {
        PaintCounter quiet(&main);
        QTest::qWait(300);
        if (quiet.count == 0) break;
    }
    const int rowsBefore = shownLineRows();
    ASSERT_GE(rowsBefore, 1);

    RecordedEvents recorded(*services.repositoryEvents);
    PaintCounter paints(&main);
    auto* field = panel->editorOf(QStringLiteral("Line"))->findChild<ExtendedTextField*>(QStringLiteral("thickness"));
    ASSERT_NE(field, nullptr);
    field->lineEdit()->setText(QStringLiteral("6"));
    field->submit();
    QTest::qWait(200);

    EXPECT_EQ(recorded.count(RepositoryEventType::propertyChanged), 1u);
    EXPECT_GE(paints.count, 1) << "the chart waits for the pointer";
    EXPECT_GE(shownLineRows(), rowsBefore + 4);
}

namespace {

// The first button of a page's breadcrumb: the way back home.
void clickHomeInBreadcrumb(QWidget* page) {
    auto* breadcrumb = page->findChild<PageNavigationWidget*>();
    ASSERT_TRUE(breadcrumb);
    QList<NavigationButton*> buttons = breadcrumb->buttons();
    ASSERT_FALSE(buttons.isEmpty());
    QTest::mouseClick(buttons[0], Qt::LeftButton, {}, buttons[0]->rect().center());
    QApplication::processEvents();
}

// The view (with an open popup over it) saved for review.
void saveScreenshot(QWidget* view, const QString& name, QWidget* popup = nullptr) {
    QApplication::processEvents();
    QImage image = view->grab().toImage();
    if (popup) {
        QPainter painter(&image);
        painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - view->mapToGlobal(QPoint(0, 0)), popup->grab());
    }
    EXPECT_TRUE(image.save(screenshotFolder() + QLatin1Char('/') + name));
}

}  // namespace

TEST_F(StartFixture, AFirstStartShowsTheDarkHomeWithToolbarSectionAreaAndStatusBar) {
    DarkFlagGuard darkFlag;
    ApplicationRoot& app = start();
    waitForWorkspace();
    // The first chart asks its history at once: its answer comes before the view is looked at.
    ASSERT_TRUE(pumpUntil([&] {
        const auto panels = app.view()->sectionArea()->findChildren<ChartingPanel*>();
        return !panels.empty() && panels.front()->tradingWidget() &&
               panels.front()->tradingWidget()->content() != TradingWidget::Content::loading;
    }));
    AppWidget* view = app.view();
    view->resize(1280, 720);
    EXPECT_TRUE(ThemeBuilder::isDarkTheme());
    EXPECT_EQ(view->navigator()->routeNames(), QStringList{"/"});
    ASSERT_TRUE(view->toolbar());
    EXPECT_EQ(view->toolbar()->languageItem()->text(), "en");
    EXPECT_EQ(view->toolbar()->themeItem()->options().leftIcon, Icons::darkMode);
    EXPECT_TRUE(view->sectionArea());
    ASSERT_TRUE(view->statusBar());
    EXPECT_EQ(view->statusBar()->statusText(), "Connected");
    EXPECT_EQ(app.appKey().rootWindow(), view->navigator());
    EXPECT_FALSE(view->overlay()->isOverlayVisible());
    saveScreenshot(view, QStringLiteral("app_home_dark_en.png"));
    DropdownMenuPopup* account = view->toolbar()->appMenu()->openMenu();
    saveScreenshot(view, QStringLiteral("app_account_menu_dark_en.png"), account);
    account->close();
    DropdownMenuPopup* layouts = view->toolbar()->layoutsItem()->openDropdown();
    saveScreenshot(view, QStringLiteral("app_layouts_menu_dark_en.png"), layouts);
    layouts->close();
    // A clean start leaves the log empty.
    EXPECT_EQ(home.logText(), QString());
}

// Notes the first paint of the application view or of anything inside it.
class FirstPaintWatch final : public QObject {
public:
    // onPainted runs at that paint.
    explicit FirstPaintWatch(std::function<QWidget*()> view, std::function<void()> onPainted = {})
        : view_(std::move(view)), onPainted_(std::move(onPainted)) {
        qApp->installEventFilter(this);
    }
    ~FirstPaintWatch() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || painted) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* view = view_();
        painted = widget && view && (widget == view || view->isAncestorOf(widget));
        if (painted && onPainted_) onPainted_();
        return false;
    }

private:
    std::function<QWidget*()> view_;
    std::function<void()> onPainted_;
};

// The first screen is painted while what it does not need (the assets, the backend's session)
// still waits on the network; the workspace's load waits for them. The platform's network
// backend is loaded after that paint, and what runs after the first frame waits for the events
// the frame posted.
TEST_F(StartFixture, TheFirstScreenIsPaintedWhileTheAssetsAreAwaitedAndTheWorkspaceLoadsAfterThem) {
    QMainWindow window;
    QtDesktopWindow desktop(&window);
    QtDisplays displays;
    int afterFirstFrame = 0;
    adjustOptions = [&](ApplicationRoot::Options& options) {
        options.applicationProxy = std::make_shared<DesktopApplicationProxy>(desktop);
        options.window = &desktop;
        options.displays = &displays;
        options.showView = [&window](QWidget* view) { window.setCentralWidget(view); };
        options.afterFirstFrame = [&afterFirstFrame] { ++afterFirstFrame; };
    };
    standIn.hold("GET", AssetsService::referenceFileUrl(standIn.url()).path());
    int followsAtPaint = -1;
    int afterFirstFrameAtPostedEvent = -1;
    FirstPaintWatch watch([this]() -> QWidget* { return root ? root->view() : nullptr; }, [&] {
        followsAtPaint = connectivity->follows;
        // Posted during the first paint, as a first-frame probe posts its stamp.
        QTimer::singleShot(0, [&] { afterFirstFrameAtPostedEvent = afterFirstFrame; });
    });
    auto started = beginStart();
    ASSERT_TRUE(pumpUntil([&] { return watch.painted && standIn.heldCount() == 1; }, 20000))
        << "no first frame while the assets were awaited";
    EXPECT_FALSE(started->done);
    EXPECT_EQ(followsAtPaint, 0) << "the network backend was loaded before the first frame";
    EXPECT_EQ(afterFirstFrameAtPostedEvent, 0) << "the work after the first frame went before the frame's events";
    EXPECT_EQ(connectivity->follows, 1);
    EXPECT_EQ(afterFirstFrame, 1);
    ASSERT_TRUE(root->view()->statusBar());
    EXPECT_EQ(root->view()->statusBar()->statusText(), "Connected");
    EXPECT_FALSE(root->areServicesInitialized());
    EXPECT_FALSE(root->services().get<SupabaseService>().isConnected());
    QCoreApplication::processEvents();
    EXPECT_FALSE(root->view()->isAccountLoaded()) << "the workspace loaded before the services were initialised";

    standIn.release();
    ASSERT_TRUE(pumpUntil([&] { return started->done; }, 20000));
    started->get();
    EXPECT_TRUE(root->areServicesInitialized());
    EXPECT_TRUE(root->services().get<SupabaseService>().isConnected());
    waitForWorkspace();
    EXPECT_NO_THROW(root->services().get<AssetsService>().getConverter(QStringLiteral("EUR"), QStringLiteral("USD")));
    EXPECT_EQ(afterFirstFrame, 1);
}

TEST_F(StartFixture, TheMenusEntriesOpenTheirPagesAndComeBack) {
    ApplicationRoot& app = start();
    waitForWorkspace();
    AppWidget* view = app.view();
    view->resize(1280, 720);
    // Signed out, the profile entry opens the sign-in page; its way back returns home.
    view->toolbar()->appMenu()->openMenu()->choose(0);
    auto* login = qobject_cast<AccountLoginPage*>(view->navigator()->currentWidget());
    ASSERT_TRUE(login);
    saveScreenshot(view, QStringLiteral("app_login_page_en.png"));
    ASSERT_TRUE(view->pushRoute(QStringLiteral("/account/profile")));
    EXPECT_TRUE(qobject_cast<AccountLoginPage*>(view->navigator()->currentWidget()));
    view->navigator()->pop();
    clickHomeInBreadcrumb(login);
    EXPECT_EQ(view->navigator()->routeNames(), QStringList{"/"});

    auto& auth = app.services().get<AuthenticationService>();
    run(auth.signInWithPassword(QLatin1String(BackendStandIn::email), QLatin1String(BackendStandIn::password)));
    view->toolbar()->appMenu()->openMenu()->choose(0);
    EXPECT_TRUE(qobject_cast<AccountProfilePage*>(view->navigator()->currentWidget()));
    EXPECT_EQ(view->navigator()->currentRouteName(), "/account/profile");
    ASSERT_TRUE(view->pushRoute(QStringLiteral("/account/register")));
    EXPECT_EQ(view->navigator()->currentRouteName(), "/account/login");
    view->navigator()->pop();
    view->navigator()->pop();

    // Signed in, the last entry signs out and the application rebuilds.
    int rebuilds = 0;
    QObject::connect(&app.controller(), &AppControllerPort::applicationEvent, [&] { ++rebuilds; });
    DropdownMenuPopup* menu = view->toolbar()->appMenu()->openMenu();
    EXPECT_EQ(menu->itemText(2), "Disconnect");
    menu->choose(2);
    ASSERT_TRUE(pumpUntil([&] { return !auth.isSignedIn() && rebuilds > 0; }));
    EXPECT_EQ(view->navigator()->routeNames(), QStringList{"/"});
}

TEST_F(StartFixture, ChoicesMadeInTheToolbarSurviveARestart) {
    DarkFlagGuard darkFlag;
    ApplicationRoot& app = start();
    waitForWorkspace();
    AppWidget* view = app.view();
    view->resize(1280, 720);
    view->toolbar()->languageItem()->openDropdown()->choose(1);
    QApplication::processEvents();
    click(view->toolbar()->themeItem());
    QApplication::processEvents();
    view->toolbar()->colorSchemeItem()->openDropdown()->choose(4);
    QApplication::processEvents();
    view->toolbar()->layoutsItem()->openDropdown()->choose(0);
    ExtendedDialog* asking = openDialogOver(view->navigator());
    ASSERT_TRUE(asking);
    saveScreenshot(view, QStringLiteral("app_layout_name_light_fr.png"), asking);
    auto* content = asking->findChild<TextFieldDialogContent*>();
    ASSERT_TRUE(content);
    QTest::keyClicks(content->field()->lineEdit(), QStringLiteral("Analyse"));
    click(content->confirmButton());
    const auto charting = [&] {
        return repository().userContext().findPageContext<ChartPageContext>()->findSectionContext<ChartingSectionContext>();
    };
    ASSERT_TRUE(pumpUntil([&] { return charting()->dockingTemplates.size() == 1; }));
    EXPECT_FALSE(ThemeBuilder::isDarkTheme());
    EXPECT_EQ(view->toolbar()->languageItem()->text(), "fr");
    saveScreenshot(view, QStringLiteral("app_home_light_fr.png"));
    DropdownMenuPopup* layouts = view->toolbar()->layoutsItem()->openDropdown();
    saveScreenshot(view, QStringLiteral("app_layouts_menu_light_fr.png"), layouts);
    layouts->close();
    DropdownMenuPopup* account = view->toolbar()->appMenu()->openMenu();
    saveScreenshot(view, QStringLiteral("app_account_menu_light_fr.png"), account);
    account->close();
    ASSERT_TRUE(run(proxy->onClose()));
    stop();

    ThemeBuilder::setDarkTheme(true);
    ApplicationRoot& again = start();
    waitForWorkspace();
    EXPECT_EQ(again.controller().locale(), "fr");
    EXPECT_FALSE(ThemeBuilder::isDarkTheme());
    EXPECT_EQ(again.appearance().colorScheme(), themeSchemeColor(ThemeScheme::blue));
    ASSERT_EQ(charting()->dockingTemplates.size(), 1u);
    EXPECT_EQ(charting()->dockingTemplates[0]->name, "Analyse");
    AppToolbar* toolbar = again.view()->toolbar();
    EXPECT_EQ(toolbar->languageItem()->text(), "fr");
    EXPECT_EQ(toolbar->themeItem()->options().leftIcon, Icons::lightMode);
    EXPECT_EQ(toolbar->colorSchemeBoxColor(), toQColor(themeSchemeColor(ThemeScheme::blue)));
}

// The features tour over the real workspace, in French: the cards speak the workspace's language
// though they lie in the window's top layer, step 1 brings the watch list's tab to the front, and
// step 6 is the side bar's journal entry.
TEST_F(StartFixture, TheFeaturesTourWalksTheWorkspaceInTheActiveLanguage) {
    DarkFlagGuard darkFlag;
    ApplicationRoot& app = start();
    waitForWorkspace();
    AppWidget* view = app.view();
    view->toolbar()->languageItem()->openDropdown()->choose(1);
    view->resize(1280, 800);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    const auto settle = [] {
        for (int i = 0; i < 8; ++i) QApplication::processEvents();
    };
    settle();
    auto* section = view->findChild<ChartingSection*>();
    ASSERT_TRUE(section && section->isVisible());
    DockingController& docking = section->controller();
    const auto watchListTabs = docking.findDockingTabsWithItem(DockingId("watch_list"));
    ASSERT_TRUE(watchListTabs);
    docking.selectDockingTabs(watchListTabs, 1);
    settle();

    auto* tour = view->findChild<ShowCaseWidget*>();
    ASSERT_TRUE(tour);
    FeaturesTourService& service = app.services().get<FeaturesTourService>();
    const auto activeStep = [&]() -> std::optional<FeaturesTourServiceStep> {
        const auto key = tour->activeKey();
        if (!key) return std::nullopt;
        return static_cast<FeaturesTourServiceStep>(service.stepKeys().indexOf(*key));
    };
    const auto shownStep = [&]() -> Showcase* {
        const auto key = tour->activeKey();
        return key ? tour->findShownStep(*key) : nullptr;
    };
    const auto card = [&]() -> FeaturesTourCard* {
        Showcase* step = shownStep();
        return step ? qobject_cast<FeaturesTourCard*>(step->options().content) : nullptr;
    };
    const auto tapNext = [&] {
        FeaturesTourCard* shown = card();
        ASSERT_TRUE(shown);
        click(shown->nextItem(), shown->nextItem()->rect().center());
        settle();
    };

    DropdownMenuPopup* help = view->toolbar()->helpItem()->openDropdown();
    help->choose(help->count() - 1);  // the tour, the last entry
    settle();
    ASSERT_EQ(activeStep(), FeaturesTourServiceStep::connect_user);
    ASSERT_TRUE(card());
    EXPECT_EQ(card()->titleLabel()->text(), QStringLiteral("Connectez-vous et lib\u00e9rez votre potentiel de trading"));
    EXPECT_TRUE(card()->textLabel()->text().startsWith(QStringLiteral("Faites le premier pas")));
    EXPECT_EQ(card()->nextItem()->text(), QStringLiteral("Suivant"));
    EXPECT_TRUE(card()->picture()->isLoaded());
    saveScreenshot(view, QStringLiteral("app_features_tour_card1_dark_fr.png"));

    tapNext();
    EXPECT_EQ(docking.findDockingTabsWithItem(DockingId("watch_list"))->selectedIndex(), 0);
    ASSERT_EQ(activeStep(), FeaturesTourServiceStep::charting_add_ticker);
    ASSERT_TRUE(shownStep());
    EXPECT_TRUE(shownStep()->overlay()->isVisible());

    // On through the trading steps (each on screen, or passed over) to the journal entry.
    for (int i = 0; i < 4 && activeStep() != FeaturesTourServiceStep::journal_access; ++i) tapNext();
    ASSERT_EQ(activeStep(), FeaturesTourServiceStep::journal_access);
    ASSERT_TRUE(shownStep());
    SideBar* bar = view->sectionArea()->sideBar();
    EXPECT_EQ(shownStep()->target(), bar->itemView(QLatin1String(SectionsSelectorWidget::journalGroupId)));
    EXPECT_TRUE(shownStep()->overlay()->isVisible());

    tapNext();
    ASSERT_EQ(activeStep(), FeaturesTourServiceStep::indicators);
    ASSERT_TRUE(card());
    EXPECT_EQ(card()->titleLabel()->text(), QStringLiteral("Indicateurs"));
    EXPECT_EQ(card()->nextItem()->text(), QStringLiteral("Termin\u00e9"));
    saveScreenshot(view, QStringLiteral("app_features_tour_card7_dark_fr.png"));
    tapNext();
    EXPECT_FALSE(tour->isRunning());
}

TEST_F(StartFixture, AStoredLocaleTheApplicationLacksOpensInEnglishWithoutQuestion) {
    start();
    waitForWorkspace();
    repository().userContext().locale = QStringLiteral("de");
    stop();
    ApplicationRoot& app = start();
    waitForWorkspace();
    EXPECT_EQ(app.controller().locale(), "en");
    EXPECT_EQ(app.view()->toolbar()->languageItem()->text(), "en");
    EXPECT_FALSE(home.logText().contains("Unable to load"));
}

TEST_F(StartFixture, AStartSignedInGivesTheAnalyticsSessionTheUser) {
    ApplicationRoot& first = start();
    waitForWorkspace();
    auto& auth = first.services().get<AuthenticationService>();
    run(auth.signInWithPassword(QLatin1String(BackendStandIn::email), QLatin1String(BackendStandIn::password)));
    stop();

    ApplicationRoot& app = start();
    waitForWorkspace();
    const std::optional<QString> userId = repository().getUserId();
    ASSERT_TRUE(userId);
    const auto& session = app.services().get<GA4Service>().session();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->userId, userId);
}

// The restart as main wires it: the main window with its held close request, and a launcher that
// records what it would start.
TEST_F(StartFixture, YesToTheGeneralErrorEndsTheRunAtOnceAndThenStartsTheApplicationAgain) {
    // The first read fails: a folder stands where the workspace document should be.
    const QString document = QDir(home.path()).filePath(QStringLiteral("local/user_context.json"));
    ASSERT_TRUE(QDir().mkpath(document));
    QMainWindow window;
    QtDesktopWindow desktop(&window);
    QtDisplays displays;
    RecordingLauncher launcher;
    ApplicationRestart restart(desktop, launcher);
    bool closed = false;
    QObject::connect(&desktop, &QtDesktopWindow::closed, [&closed] { closed = true; });
    adjustOptions = [&](ApplicationRoot::Options& options) {
        options.applicationProxy = std::make_shared<DesktopApplicationProxy>(desktop);
        options.window = &desktop;
        options.displays = &displays;
        options.showView = [&window](QWidget* view) { window.setCentralWidget(view); };
        options.requestRestart = [&restart] { restart.request(); };
    };
    start();
    ExtendedDialog* question = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return root->view() && (question = openDialogOver(root->view()->navigator())); }, 20000));
    ASSERT_TRUE(showsText(question, QStringLiteral("General error")));
    ASSERT_TRUE(QDir(document).removeRecursively());

    // Yes, clicked inside the event loop: the loop ends by itself, well before the guard.
    ClickableItem* yes = buttonWithText(question, QStringLiteral("Yes"));
    ASSERT_TRUE(yes);
    QTimer::singleShot(0, yes, [yes] { click(yes); });
    QTimer guard;
    test::guardEventLoop(guard);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(QApplication::exec(), 0) << "the run goes on after Yes";
    QGuiApplication::setQuitOnLastWindowClosed(true);
    std::printf("the run ended %lld ms after Yes\n", static_cast<long long>(elapsed.elapsed()));
    EXPECT_TRUE(closed) << "the run did not leave through the window's close request";
    EXPECT_TRUE(launcher.started.isEmpty()) << "the new process waits until this one has let go";
    // The close request saved the fresh workspace.
    ASSERT_TRUE(QFileInfo(document).isFile());
    EXPECT_FALSE(root->services().get<ApplicationService>().isPeriodicSaveRunning());

    stop();
    EXPECT_TRUE(restart.startNewProcess());
    ASSERT_EQ(launcher.started.size(), 1);
    EXPECT_EQ(launcher.started[0].first, QCoreApplication::applicationFilePath());
    EXPECT_TRUE(launcher.started[0].second.isEmpty());
}

// The workspace frame as the started application shows it: the side bar's entries, a section
// switch that shows its view and is stored, a page with its breadcrumb, and the collapsed bar's
// hover panel timed on the application's clock.
TEST_F(StartFixture, TheWorkspaceFrameSwitchesSectionsOpensPagesAndShowsTheHoverPanel) {
    ApplicationRoot& app = start();
    waitForWorkspace();
    AppWidget* view = app.view();
    view->resize(1280, 720);
    QApplication::processEvents();
    SectionsSelectorWidget* area = view->sectionArea();
    ASSERT_TRUE(area);
    SideBar* bar = area->sideBar();
    ASSERT_TRUE(bar && bar->isBarExpanded());
    bar->finishAnimation();
    QApplication::processEvents();

    // Trading, the journal group with its journal, Signals: each label shown whole.
    QStringList shown;
    for (SideBarItemWidget* item : bar->itemViews()) {
        shown << item->shownText();
        EXPECT_EQ(item->shownText(), item->item().label);
    }
    EXPECT_EQ(shown, (QStringList{"Trading", "Journal", "Summary Journal", "Signals"}));
    saveScreenshot(view, QStringLiteral("app_workspace_frame_expanded_en.png"));
    const auto page = repository().userContext().findPageContext<ChartPageContext>();
    const SectionContext* charting = page->findSectionContext<ChartingSectionContext>().get();
    ASSERT_TRUE(charting);
    EXPECT_EQ(app.sections().currentSectionId(), charting->id);
    QWidget* tradingView = area->currentSectionView();
    ASSERT_TRUE(tradingView && tradingView->isVisible());

    // Selecting Signals shows its view and stores the workspace.
    std::optional<QString> signalsId;
    for (const SideBarItem& item : area->sideBarController()->items())
        if (item.label == "Signals") signalsId = item.id;
    ASSERT_TRUE(signalsId);
    repository().userContext().currency = QStringLiteral("EUR");
    SideBarItemWidget* signalsEntry = bar->itemView(*signalsId);
    ASSERT_TRUE(signalsEntry);
    QTest::mouseClick(signalsEntry, Qt::LeftButton, {}, signalsEntry->rect().center());
    QApplication::processEvents();
    EXPECT_EQ(app.sections().currentSectionId(), signalsId);
    auto* metrics = qobject_cast<MetricsSection*>(area->currentSectionView());
    ASSERT_TRUE(metrics);
    EXPECT_TRUE(metrics->isVisible());
    EXPECT_FALSE(tradingView->isVisible());
    EXPECT_TRUE(pumpUntil([&] {
        const auto stored = storedUserContext();
        return stored && stored->contains("EUR");
    }));

    // A page opened over the workspace shows its breadcrumb; "Home" goes back.
    ASSERT_TRUE(view->pushRoute(QStringLiteral("/account/login")));
    QApplication::processEvents();
    auto* breadcrumb = view->navigator()->currentWidget()->findChild<PageNavigationWidget*>();
    ASSERT_TRUE(breadcrumb && breadcrumb->isVisible());
    QList<NavigationButton*> buttons = breadcrumb->buttons();
    for (NavigationButton* button : buttons) button->finishAnimation();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_FALSE(buttons[0]->showsLabel());
    EXPECT_TRUE(buttons[1]->isCurrent());
    EXPECT_EQ(buttons[1]->label(), "Account");
    saveScreenshot(view, QStringLiteral("app_workspace_frame_breadcrumb_en.png"));
    QTest::mouseClick(buttons[0], Qt::LeftButton, {}, buttons[0]->rect().center());
    ASSERT_TRUE(pumpUntil([&] { return view->navigator()->routeNames() == QStringList{"/"}; }));
    EXPECT_EQ(view->navigationObserver()->routes().size(), 1);
    QApplication::processEvents();

    // Collapsed, the journal group opens its panel under the pointer; it closes 120 ms after the
    // pointer left, on the application's clock.
    ASSERT_TRUE(bar->toggleButton());
    QTest::mouseClick(bar->toggleButton(), Qt::LeftButton, {}, bar->toggleButton()->rect().center());
    QApplication::processEvents();
    bar = area->sideBar();
    bar->finishAnimation();
    EXPECT_FALSE(bar->isBarExpanded());
    SideBarOverlayWrapper* wrapper = bar->overlayWrapper(QLatin1String(SectionsSelectorWidget::journalGroupId));
    ASSERT_TRUE(wrapper);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(wrapper, &enter);
    ASSERT_TRUE(wrapper->panel());
    QApplication::processEvents();
    EXPECT_TRUE(wrapper->panel()->isVisible());
    QStringList rows;
    for (SideBarOverlayRow* row : wrapper->panel()->rows()) {
        rows << row->shownLabel();
        EXPECT_EQ(row->shownLabel(), row->label());
    }
    EXPECT_TRUE(rows.contains("Summary Journal"));
    saveScreenshot(view, QStringLiteral("app_workspace_frame_hover_en.png"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(wrapper, &leave);
    clock->advance(100ms);
    QApplication::processEvents();
    EXPECT_TRUE(wrapper->panel());
    clock->advance(20ms);
    QApplication::processEvents();
    EXPECT_FALSE(wrapper->panel());
}

namespace {

// Types into the form's field and presses Enter, which commits the text.
void typeAndCommit(ExtendedTextField* field, const QString& text) {
    QTest::keyClicks(field->lineEdit(), text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
}

}  // namespace

// The main window's account routes open their pages, a sign-in through the form follows its
// "redirect" only to a route of the table, and the reset e-mail's code leads to the profile.
// Runs after tests whose requests were still in flight when their application closed.
TEST_F(StartFixture, TheAccountRoutesOpenTheirPagesAndASignInFollowsOnlyARouteOfTheTable) {
    ApplicationRoot& app = start();
    waitForWorkspace();
    AppWidget* view = app.view();
    view->resize(1280, 720);
    AppNavigator* navigator = view->navigator();
    auto& auth = app.services().get<AuthenticationService>();
    auto open = [&](const char* route, const QVariant& arguments = {}) -> QWidget* {
        navigator->popUntil(navigator->widget(0));
        EXPECT_TRUE(view->pushRoute(QLatin1String(route), arguments)) << route;
        QApplication::processEvents();
        return navigator->currentWidget();
    };
    const QStringList home{QStringLiteral("/")};

    EXPECT_TRUE(qobject_cast<AccountLoginPage*>(open("/account/login")));
    EXPECT_TRUE(qobject_cast<AccountRegisterPage*>(open("/account/register")));
    EXPECT_TRUE(qobject_cast<AccountResetPasswordPage*>(open("/account/reset_password")));
    EXPECT_TRUE(qobject_cast<OnboardingAccountSelectionPage*>(open("/onboarding/account_selection")));
    EXPECT_TRUE(qobject_cast<OnboardingCreateAccountPage*>(open("/onboarding/register")));
    // Signed out, the profile is the sign-in page.
    EXPECT_TRUE(qobject_cast<AccountLoginPage*>(open("/account/profile")));
    EXPECT_EQ(navigator->currentRouteName(), "/account/login");
    // Without arguments the update route is the home; a code that does not exchange lands there.
    open("/account/update_password");
    EXPECT_EQ(navigator->routeNames(), home);
    ASSERT_TRUE(view->pushRoute(QStringLiteral("/account/update_password"),
                                QVariantMap{{QStringLiteral("code"), QStringLiteral("no-such-code")}}));
    EXPECT_TRUE(qobject_cast<AccountUpdatePasswordPage*>(navigator->currentWidget()));
    ASSERT_TRUE(pumpUntil([&] { return navigator->routeNames() == home; }));

    // A sign-in through the form, with a redirect.
    auto signIn = [&](const QString& redirect) {
        auto* login = qobject_cast<AccountLoginPage*>(
            open("/account/login", QVariantMap{{QStringLiteral("redirect"), redirect}}));
        ASSERT_TRUE(login);
        typeAndCommit(login->loginWidget()->emailField(), QLatin1String(BackendStandIn::email));
        typeAndCommit(login->loginWidget()->passwordField(), QLatin1String(BackendStandIn::password));
        click(login->loginWidget()->signInButton());
        ASSERT_TRUE(pumpUntil([&] { return auth.isSignedIn() && navigator->indexOf(login) < 0; }));
        QApplication::processEvents();
    };
    signIn(QStringLiteral("/nowhere"));
    EXPECT_EQ(navigator->routeNames(), home);
    run(auth.signOut());
    signIn(QStringLiteral("/account/profile"));
    EXPECT_EQ(navigator->routeNames(), (QStringList{"/", "/account/profile"}));
    auto* profile = qobject_cast<AccountProfilePage*>(navigator->currentWidget());
    ASSERT_TRUE(profile);
    saveScreenshot(view, QStringLiteral("app_profile_page_en.png"));

    // The profile's currency is the stored user context's.
    click(profile->currencyDropdown());
    CurrencyMenu* menu = profile->currencyMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(repository().userContext().currency, "USD");
    int euro = -1;
    for (int i = 0; i < menu->count(); ++i)
        if (menu->currency(i)->code == "EUR") euro = i;
    ASSERT_GE(euro, 0);
    menu->choose(euro);
    EXPECT_EQ(repository().userContext().currency, "EUR");
    // A new display name reaches the backend and the rebuilt banner.
    click(profile->editNameButton());
    ExtendedDialog* dialog = openDialogOver(view);
    ASSERT_TRUE(dialog);
    auto* content = dialog->findChild<TextFieldDialogContent*>();
    content->field()->lineEdit()->selectAll();
    QTest::keyClicks(content->field()->lineEdit(), QStringLiteral("Trader Joe"));
    click(content->confirmButton());
    ASSERT_TRUE(pumpUntil([&] { return profile->displayNameView()->text() == "Trader Joe"; }));
    EXPECT_EQ(auth.userAccount()->displayName(), "Trader Joe");
    run(auth.signOut());

    // The reset e-mail, then its code exchanged for a session, then the new password: the profile.
    auto* reset = qobject_cast<AccountResetPasswordPage*>(open("/account/reset_password"));
    ASSERT_TRUE(reset);
    typeAndCommit(reset->emailField(), QLatin1String(BackendStandIn::email));
    click(reset->recoverButton());
    ASSERT_TRUE(pumpUntil([&] { return navigator->currentRouteName() == "/account/login"; }));
    const QString code = standIn.lastCode(QLatin1String(BackendStandIn::email));
    ASSERT_FALSE(code.isEmpty());
    auto* update = qobject_cast<AccountUpdatePasswordPage*>(
        open("/account/update_password", QVariantMap{{QStringLiteral("code"), code}}));
    ASSERT_TRUE(update);
    ASSERT_TRUE(pumpUntil([&] { return update->isReady(); }));
    typeAndCommit(update->firstField(), QStringLiteral("battery staple"));
    typeAndCommit(update->secondField(), QStringLiteral("battery staple"));
    click(update->changeButton());
    ASSERT_TRUE(pumpUntil([&] { return navigator->currentRouteName() == "/account/profile"; }));
    EXPECT_TRUE(qobject_cast<AccountProfilePage*>(navigator->currentWidget()));
}

namespace {

// The chart panel the section area shows for the workspace's current chart view.
ChartingPanel* shownChartingPanel(AppWidget* view, ChartingSectionContext& section) {
    const QString id = section.currentChartingView()->id();
    for (ChartingPanel* panel : view->sectionArea()->findChildren<ChartingPanel*>())
        if (panel->chartingView() && panel->chartingView()->id() == id) return panel;
    return nullptr;
}

// The stored chart of the chart view with that id.
Json storedChart(const Json& document, const QString& viewId) {
    for (const Json& section : document["pagesContexts"][0]["sectionsContexts"]) {
        if (section["className"] != "ChartingSectionContext") continue;
        for (const Json& chartingView : section["chartingViews"])
            if (chartingView["id"] == viewId.toStdString())
                return chartingView["chartingContexts"][chartingView["currentChartingContextIndex"].get<int>()];
    }
    return nullptr;
}

}  // namespace

// Every way the account menu and the account pages load the workspace again hands the shown
// chart the loaded document's chart: a timeframe chosen and a line drawn afterwards are saved.
TEST_F(StartFixture, ChartChangesMadeAfterTheWorkspaceIsLoadedAgainAreSaved) {
    ApplicationRoot& app = start();
    waitForWorkspace();
    AppWidget* view = app.view();
    view->resize(1280, 720);
    AppNavigator* navigator = view->navigator();
    auto& auth = app.services().get<AuthenticationService>();
    const auto charting = [&] {
        return repository().userContext().findPageContext<ChartPageContext>()->findSectionContext<ChartingSectionContext>();
    };
    const auto settle = [] {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    };
    // Signed out, the menu's "Connect" saves and loads the workspace, then opens the sign-in page.
    const auto openSignIn = [&]() -> AccountLoginPage* {
        const auto before = charting();  // held: a section read later is another object
        view->toolbar()->appMenu()->openMenu()->choose(2);
        EXPECT_TRUE(pumpUntil([&] { return qobject_cast<AccountLoginPage*>(navigator->currentWidget()); }));
        EXPECT_NE(charting(), before) << "the workspace was not loaded again";
        settle();
        return qobject_cast<AccountLoginPage*>(navigator->currentWidget());
    };
    struct Way {
        const char* name;
        std::function<void()> go;
        InstrumentTimeframe timeframe;
    };
    const std::vector<Way> ways = {
        {"the sign-in page opened, then left", [&] {
             AccountLoginPage* login = openSignIn();
             ASSERT_TRUE(login);
             clickHomeInBreadcrumb(login);
         }, InstrumentTimeframe::h4},
        {"a registration refused", [&] {
             AccountLoginPage* login = openSignIn();
             ASSERT_TRUE(login);
             click(login->loginWidget()->registerLink());
             auto* page = qobject_cast<AccountRegisterPage*>(navigator->currentWidget());
             ASSERT_TRUE(page);
             page->form()->termsSwitch()->setChecked(true);
             typeAndCommit(page->form()->emailField(), QLatin1String(BackendStandIn::email));
             typeAndCommit(page->form()->passwordField(), QStringLiteral("another one"));
             click(page->form()->createButton());
             ASSERT_TRUE(pumpUntil([&] { return page->form()->notice()->isVisible(); }));
             navigator->popUntil(navigator->widget(0));
         }, InstrumentTimeframe::w1},
        {"a sign-in through the form", [&] {
             // The account has a stored copy of its own, which the sign-in loads.
             run(app.controller().onConnectWithPassword(QLatin1String(BackendStandIn::email),
                                                        QLatin1String(BackendStandIn::password)));
             run(app.controller().onDisconnect());
             settle();
             AccountLoginPage* login = openSignIn();
             ASSERT_TRUE(login);
             typeAndCommit(login->loginWidget()->emailField(), QLatin1String(BackendStandIn::email));
             typeAndCommit(login->loginWidget()->passwordField(), QLatin1String(BackendStandIn::password));
             const auto before = charting();
             click(login->loginWidget()->signInButton());
             ASSERT_TRUE(pumpUntil([&] { return auth.isSignedIn() && navigator->indexOf(login) < 0; }));
             EXPECT_NE(charting(), before) << "the account's stored workspace was not loaded";
         }, InstrumentTimeframe::h1},
    };
    size_t drawn = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.go();
        settle();
        ASSERT_EQ(navigator->routeNames(), QStringList{"/"});
        ChartingPanel* panel = shownChartingPanel(view, *charting());
        ASSERT_TRUE(panel);
        // What the panel shows is the loaded workspace's chart.
        EXPECT_EQ(panel->controller()->chartingContext(), charting()->currentChartingView()->currentChartingContext());
        auto* toolbar = panel->findChild<TradingTabToolbar*>();
        ASSERT_TRUE(toolbar);
        toolbar->onSelectTimeframe(way.timeframe);
        // The drawing engine keeps a finished drawing in the chart of its controller.
        panel->controller()->chartingContext()->drawingContext.commands.push_back(
            std::make_shared<DrawingCommandLineHorizontal>());
        ++drawn;
        run(app.controller().onSaveAccount());
        const std::optional<QString> text = storedUserContext();
        ASSERT_TRUE(text);
        const Json chart = storedChart(Json::parse(text->toStdString()), charting()->currentChartingView()->id());
        ASSERT_TRUE(chart.is_object());
        EXPECT_EQ(chart["currentTimeFrame"], enumInfo(way.timeframe).name(way.timeframe));
        EXPECT_EQ(chart["drawingContext"]["commands"].size(), drawn);
    }
}

// The account menu's "Disconnect" signs out also when the workspace cannot be saved first: the
// failure is logged and told in a brief notice, in the language of the application.
TEST_F(StartFixture, DisconnectingSignsOutWhenTheSaveFailsAndTellsIt) {
    ApplicationRoot& app = start();
    waitForWorkspace();
    AppWidget* view = app.view();
    view->resize(1280, 720);
    auto& auth = app.services().get<AuthenticationService>();
    int rebuilds = 0;
    QObject::connect(&app.controller(), &AppControllerPort::applicationEvent, [&] { ++rebuilds; });
    const std::pair<const char*, const char*> languages[] = {
        {"en", "The workspace could not be saved"},
        {"fr", "L'espace de travail n'a pas pu être enregistré"},
    };
    for (const auto& [language, told] : languages) {
        SCOPED_TRACE(language);
        if (QLatin1String(language) == QLatin1String("fr")) {
            view->toolbar()->languageItem()->openDropdown()->choose(1);
            QApplication::processEvents();
        }
        run(app.controller().onConnectWithPassword(QLatin1String(BackendStandIn::email),
                                                   QLatin1String(BackendStandIn::password)));
        const QString userId = auth.userAccount()->user().id;
        standIn.fault(QStringLiteral("/storage/v1/object/user_account/") +
                          QString::fromLatin1(QUrl::toPercentEncoding(userId + QStringLiteral("\\user_context.json"), "/")),
                      503, Json{{"statusCode", "503"}, {"error", "unavailable"}, {"message", "Storage unavailable"}});
        const int before = rebuilds;
        view->toolbar()->appMenu()->openMenu()->choose(2);
        ASSERT_TRUE(pumpUntil([&] { return !auth.isSignedIn() && rebuilds > before; }));
        EXPECT_TRUE(home.logText().contains(QStringLiteral("Storage unavailable")));
        BriefNotice* notice = nullptr;
        for (BriefNotice* shown : view->window()->findChildren<BriefNotice*>())
            if (shown->isVisible()) notice = shown;
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text(), QString::fromUtf8(told));
        EXPECT_GE(notice->width(), notice->sizeHint().width()) << "the notice shows whole";
        for (int i = 0; i < 10; ++i) QApplication::processEvents();  // the rebuilt side bar settles
        saveScreenshot(view, QStringLiteral("app_disconnect_unsaved_%1.png").arg(QLatin1String(language)));
        delete notice;
    }
}

namespace {

// Settings of a fresh install: no account service, Binance at the stand-in.
void configureWithoutAccountService(const QString& file, const test::BinanceStandIn& exchange) {
    SettingsStore settings(file);
    settings.setString(QLatin1String(BackendSettings::urlKey), QString());
    settings.setString(QLatin1String(BackendSettings::anonKeyKey), QString());
    settings.setString(QLatin1String(BinanceBrokerSettings::restUrlKey), exchange.restUrl());
    settings.setString(QLatin1String(BinanceBrokerSettings::wsUrlKey), exchange.wsUrl());
    settings.setString(QLatin1String(BinanceBrokerSettings::wsApiUrlKey), exchange.wsApiUrl());
    settings.sync();
}

// One page of 40 bars before now at the asked interval, then the end of the data.
void serveFirstRunHistory(test::BinanceStandIn& exchange, const Clock& clock) {
    exchange.klines = [&clock](const QUrlQuery& query) {
        if (query.hasQueryItem(QStringLiteral("endTime"))) return test::BinanceStandIn::json(200, Json::array());
        const qint64 step = query.queryItemValue(QStringLiteral("interval")) == QLatin1String("1h") ? 3'600'000 : 86'400'000;
        const qint64 newest = clock.nowMs() / step * step;
        Json bars = Json::array();
        for (int i = 39; i >= 0; --i) {
            const qint64 time = newest - i * step;
            const std::string close = std::to_string(40000 + 100 * (i % 7));
            bars.push_back(Json::array({time, "40000.0", "40900.0", "39800.0", close, "12.5", time + step - 1, "0", 1,
                                        "0", "0", "0"}));
        }
        return test::BinanceStandIn::json(200, bars);
    };
}

ChartingPanel* firstChartPanel(AppWidget* view) {
    const auto panels = view->sectionArea()->findChildren<ChartingPanel*>();
    return panels.empty() ? nullptr : panels.front();
}

bool chartShowsCandles(AppWidget* view) {
    ChartingPanel* panel = firstChartPanel(view);
    return panel && panel->tradingWidget() && panel->tradingWidget()->content() == TradingWidget::Content::chart;
}

}  // namespace

// A first run with no account service: nothing asks one, the chart opens on the default watch
// list's first ticker with Binance's public candles, and the section area and the status bar tell
// one connection state as the exchange goes away and comes back.
TEST_F(StartFixture, AFirstRunWithoutAnAccountServiceChartsBinanceAndTellsOneConnectionState) {
    DarkFlagGuard darkFlag;
    test::BinanceStandIn exchange(*clock);
    serveFirstRunHistory(exchange, *clock);
    configureWithoutAccountService(settingsFile(), exchange);
    servesCurrencies = false;
    driveClock = true;
    ApplicationRoot& app = start();
    waitForWorkspace();
    EXPECT_FALSE(app.hasBackend());
    AppWidget* view = app.view();
    view->resize(1280, 800);
    SectionsSelectorWidget* area = view->sectionArea();
    const auto driveUntil = [&](const std::function<bool()>& done) {
        return pumpUntil([&] {
            if (clock->hasPendingSleep()) clock->advanceToNextSleep();
            return done();
        }, 20000);
    };

    ASSERT_TRUE(driveUntil([&] { return chartShowsCandles(view); })) << "the first chart has no candles";
    ChartingContextPtr chart = firstChartPanel(view)->controller()->chartingContext();
    EXPECT_EQ(chart->currentInstrument()->ticker().symbol, "BTCUSDT");
    EXPECT_EQ(chart->currentTimeframe(), InstrumentTimeframe::d1);
    EXPECT_FALSE(exchange.callsTo(QStringLiteral("/api/v3/klines")).empty());
    EXPECT_FALSE(area->isShowingNoConnection());
    EXPECT_EQ(view->statusBar()->statusText(), "Connected");
    // The fiat currencies are the release's copy.
    EXPECT_NO_THROW(app.services().get<AssetsService>().getConverter(QStringLiteral("EUR"), QStringLiteral("USD")));
    saveScreenshot(view, QStringLiteral("first_run_no_account_service_en.png"));

    // The exchange goes down while the trader waits on new candles: both say so, and stay so.
    exchange.stopAnswering();
    chart->setCurrentTimeframe(InstrumentTimeframe::h1);
    ASSERT_TRUE(driveUntil([&] { return area->isShowingNoConnection(); }));
    EXPECT_EQ(view->statusBar()->statusText(), "Unstable");
    // The no-connection view may come from another request first: the chart tells once its load ends.
    ASSERT_TRUE(driveUntil([&] { return firstChartPanel(view)->tradingWidget()->content() == TradingWidget::Content::noData; }));
    EXPECT_EQ(firstChartPanel(view)->tradingWidget()->noDataText(), "The broker cannot be reached");
    clock->advance(std::chrono::seconds(NetworkService::problemWindowSeconds + 1));
    pumpUntil([] { return false; }, 300);  // the probe finds nobody
    EXPECT_TRUE(area->isShowingNoConnection());
    EXPECT_EQ(view->statusBar()->statusText(), "Unstable");
    saveScreenshot(view, QStringLiteral("first_run_exchange_down_en.png"));

    // Back again: at the next window's end both recover together and the chart loads.
    ASSERT_TRUE(exchange.answerAgain());
    clock->advance(std::chrono::seconds(NetworkService::problemWindowSeconds + 1));
    ASSERT_TRUE(driveUntil([&] { return !area->isShowingNoConnection() && chartShowsCandles(view); }));
    EXPECT_EQ(view->statusBar()->statusText(), "Connected");

    // No request of the whole run went to an account service.
    EXPECT_EQ(standIn.requests(), Json::array()) << standIn.requests().dump();
    EXPECT_FALSE(home.logText().contains("Unable to connect to the backend"));
}

// The live streams share the one connection state: while the exchange's stream server cannot be
// reached the section area, the status bar and the stream's notice say so together, and all
// three change back together once it answers again.
TEST_F(StartFixture, ALostStreamAndTheConnectionStateAgree) {
    DarkFlagGuard darkFlag;
    test::BinanceStandIn exchange(*clock);
    serveFirstRunHistory(exchange, *clock);
    configureWithoutAccountService(settingsFile(), exchange);
    servesCurrencies = false;
    driveClock = true;
    ApplicationRoot& app = start();
    waitForWorkspace();
    AppWidget* view = app.view();
    view->resize(1280, 800);
    SectionsSelectorWidget* area = view->sectionArea();
    StatusBar* bar = view->statusBar();
    // Moves the clock half a second per turn: the streams' pauses and the network's windows pass.
    const auto stepUntil = [&](const std::function<bool()>& done) {
        return pumpUntil([&] {
            if (clock->hasPendingSleep()) clock->advanceToNextSleep();
            else clock->advance(std::chrono::milliseconds(500));
            return done();
        }, 20000);
    };
    ASSERT_TRUE(stepUntil([&] { return chartShowsCandles(view) && !exchange.openPeers(QStringLiteral("/ws")).empty(); }));
    EXPECT_EQ(bar->statusText(), "Connected");
    EXPECT_EQ(bar->noticeText(), QString());

    exchange.stopStreaming();
    ASSERT_TRUE(stepUntil([&] { return area->isShowingNoConnection(); })) << "the stream's loss stays its own";
    EXPECT_EQ(bar->statusText(), "Unstable");
    EXPECT_EQ(bar->noticeText(), BinanceSpotWs::lostNotice());
    saveScreenshot(view, QStringLiteral("stream_lost_en.png"));

    ASSERT_TRUE(exchange.streamAgain());
    ASSERT_TRUE(stepUntil([&] { return !area->isShowingNoConnection(); }));
    EXPECT_EQ(bar->statusText(), "Connected");
    ASSERT_TRUE(stepUntil([&] { return bar->noticeText().isEmpty(); }));
    EXPECT_FALSE(exchange.openPeers(QStringLiteral("/ws")).empty());
    EXPECT_TRUE(chartShowsCandles(view));
}

// Without an account service the account menu and pages say so in one line and ask nothing.
TEST_F(StartFixture, WithoutAnAccountServiceTheAccountMenuAndPagesSaySoInEachLanguage) {
    DarkFlagGuard darkFlag;
    test::BinanceStandIn exchange(*clock);
    configureWithoutAccountService(settingsFile(), exchange);
    servesCurrencies = false;
    driveClock = true;
    ApplicationRoot& app = start();
    waitForWorkspace();
    AppWidget* view = app.view();
    view->resize(1280, 800);
    const struct {
        int language;
        const char* code;
        const char* notice;
    } languages[] = {{0, "en", "No account service is configured"},
                     {1, "fr", "Aucun service de comptes n'est configuré"},
                     {2, "es", "No hay ningún servicio de cuentas configurado"}};
    for (const auto& language : languages) {
        view->toolbar()->languageItem()->openDropdown()->choose(language.language);
        for (int i = 0; i < 8; ++i) QApplication::processEvents();
        DropdownMenuPopup* menu = view->toolbar()->appMenu()->openMenu();
        ASSERT_EQ(menu->count(), 1) << language.code;
        EXPECT_EQ(menu->itemText(0), QString::fromUtf8(language.notice));
        EXPECT_FALSE(menu->item(0).enabled);
        saveScreenshot(view, QStringLiteral("no_account_service_menu_%1.png").arg(language.code), menu);
        menu->close();
    }
    for (const char* route : {"/account/login", "/account/register", "/account/reset_password"}) {
        ASSERT_TRUE(view->pushRoute(QLatin1String(route))) << route;
        for (int i = 0; i < 8; ++i) QApplication::processEvents();
        auto* page = qobject_cast<SitePage*>(view->navigator()->currentWidget());
        if (!page && view->navigator()->currentWidget())
            page = view->navigator()->currentWidget()->findChild<SitePage*>();
        ASSERT_TRUE(page) << route;
        ASSERT_TRUE(page->noAccountServiceView()) << route;
        EXPECT_EQ(page->noAccountServiceView()->text(), QString::fromUtf8(languages[2].notice)) << route;
        ASSERT_TRUE(page->pageContent()) << route;
        EXPECT_FALSE(page->pageContent()->isEnabled()) << route;
        view->navigator()->pop();
    }
    // Help offers no feedback page without the vendor's site.
    DropdownMenuPopup* help = view->toolbar()->helpItem()->openDropdown();
    for (int i = 0; i < help->count(); ++i) EXPECT_NE(help->itemText(i), "Feedback");
    help->close();
    EXPECT_EQ(standIn.requests(), Json::array());
}

// The workspace in Spanish, in both looks, at a common window size: the trading and journal
// sections saved for review, the side bar's toggle reading in the language.
TEST_F(StartFixture, TheWorkspaceInSpanishInBothLooks) {
    DarkFlagGuard darkFlag;
    ApplicationRoot& app = start();
    waitForWorkspace();
    AppWidget* view = app.view();
    view->resize(1280, 720);
    view->toolbar()->languageItem()->openDropdown()->choose(2);
    QApplication::processEvents();
    ASSERT_EQ(view->toolbar()->languageItem()->text(), "es");
    for (const bool dark : {true, false}) {
        if (ThemeBuilder::isDarkTheme() != dark) click(view->toolbar()->themeItem());
        QApplication::processEvents();
        SectionsSelectorWidget* area = view->sectionArea();
        ASSERT_TRUE(area);
        SideBar* bar = area->sideBar();
        bar->finishAnimation();
        QApplication::processEvents();
        ASSERT_TRUE(bar->toggleButton());
        EXPECT_EQ(bar->toggleButton()->shownText(), QStringLiteral("Contraer"));
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        QStringList ids;  // a selection may replace the items
        for (const SideBarItem& item : area->sideBarController()->items())
            ids << (item.children.empty() ? item.id : item.children.front().id);
        for (const QString& id : ids) {
            SideBarItemWidget* entry = bar->itemView(id);
            if (!entry) continue;
            QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            QTest::qWait(50);
            bar = area->sideBar();
            saveScreenshot(view, QStringLiteral("app_es_%1_%2.png").arg(look).arg(ids.indexOf(id)));
        }
    }
}

// The API-key dialogs of Binance and of an exchange served through the library show the broker's
// logo and send users without an account to the site their setting names.
TEST_F(StartFixture, TheApiKeyDialogShowsTheBrokersLogoAndTheSiteOfItsSetting) {
    {
        SettingsStore settings(settingsFile());
        settings.setString(QLatin1String(BinanceBrokerSettings::siteUrlKey), QStringLiteral("http://127.0.0.1:9/binance/"));
        settings.setString(CcxtBrokerConnector::siteUrlKey(QStringLiteral("OKX")), QStringLiteral("http://127.0.0.1:9/okx/"));
        settings.sync();
    }
    ApplicationRoot& app = start();
    waitForWorkspace();
    app.view()->resize(1280, 800);
    for (const auto& [broker, site] : {std::pair{"Binance", "http://127.0.0.1:9/binance/"},
                                       std::pair{"OKX", "http://127.0.0.1:9/okx/"}}) {
        SCOPED_TRACE(broker);
        QImage logo;
        QString line;
        QTimer::singleShot(0, [&] {
            AuthAPIWidget* form = nullptr;
            pumpUntil([&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    for (AuthAPIWidget* w : top->findChildren<AuthAPIWidget*>())
                        if (w->isVisible() && !w->isLoading()) form = w;
                return form != nullptr;
            });
            if (!form) return;
            if (form->logoLabel()) logo = form->logoLabel()->pixmap().toImage();
            if (form->accountLine()) line = form->accountLine()->text();
            saveScreenshot(form, QStringLiteral("api_key_dialog_%1.png").arg(QString::fromLatin1(broker).toLower()));
            for (QWidget* top : QApplication::topLevelWidgets())
                for (ExtendedDialog* d : top->findChildren<ExtendedDialog*>())
                    if (d->isVisible() && !d->isClosed()) d->dismiss();
        });
        try {
            run(app.brokers().connectBroker(QString::fromLatin1(broker)));
        } catch (const std::exception&) {
            // A dialog closed without keys refuses the connection.
        }
        ASSERT_FALSE(logo.isNull()) << "no logo in the dialog";
        EXPECT_EQ(logo.width(), 32);
        bool inked = false;
        for (int y = 0; y < logo.height() && !inked; ++y)
            for (int x = 0; x < logo.width() && !inked; ++x) inked = qAlpha(logo.pixel(x, y)) > 0;
        EXPECT_TRUE(inked) << "the logo is blank";
        EXPECT_TRUE(line.contains(QStringLiteral("href=\"%1\"").arg(QLatin1String(site)))) << line.toStdString();
    }
}

namespace {

// The sections of the side bar, a journal's first entry standing for its group.
QStringList sectionIds(SectionsSelectorWidget* area) {
    QStringList ids;
    for (const SideBarItem& item : area->sideBarController()->items())
        ids << (item.children.empty() ? item.id : item.children.front().id);
    return ids;
}

void settleWorkspace() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QTest::qWait(50);
    QApplication::processEvents();
}

// What the trading section shows whole: the tools tab's title, every entry of the chart toolbar.
void expectTradingTextsWhole(QWidget* view) {
    bool toolsSeen = false;
    for (QWidget* widget : view->findChildren<QWidget*>()) {
        auto* tab = dynamic_cast<TabWidget*>(widget);  // no meta-object of its own
        if (!tab || !tab->isVisible() || tab->titleRect().isEmpty()) continue;
        const QString title = tab->tab()->text;
        if (title.isEmpty()) continue;
        toolsSeen = toolsSeen || ChartingPanelFactory::tabLabel(QStringLiteral("tools"))->in(appLocalizationsOf(tab)) == title;
        EXPECT_GE(tab->naturalWidth(), 1.0) << title.toStdString();
        EXPECT_GE(tab->width() + 0.5, tab->naturalWidth()) << "tab title cut: " << title.toStdString();
    }
    EXPECT_TRUE(toolsSeen) << "no tools tab";
    const auto toolbars = view->findChildren<TradingTabToolbar*>();
    EXPECT_FALSE(toolbars.isEmpty());
    for (TradingTabToolbar* toolbar : toolbars) {
        if (!toolbar->isVisible()) continue;
        for (ClickableItem* item : toolbar->findChildren<ClickableItem*>()) {
            if (!item->isVisibleTo(toolbar)) continue;
            EXPECT_GE(item->width(), item->sizeHint().width()) << "toolbar entry cut: " << item->text().toStdString();
            EXPECT_LE(item->mapTo(toolbar, QPoint(item->width(), 0)).x(), toolbar->width()) << item->text().toStdString();
        }
    }
}

}  // namespace

// The whole window at the first-run sizes, in the three languages and both looks: the tools tab,
// the chart toolbar and the status bar read whole and in the language; every section is saved
// for review.
TEST_F(StartFixture, TheWorkspaceAtItsFirstSizesShowsItsTextsWholeInEveryLanguage) {
    DarkFlagGuard darkFlag;
    ApplicationRoot& app = start();
    waitForWorkspace();
    AppWidget* view = app.view();
    for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
        view->resize(size);
        for (int language = 0; language < 3; ++language) {
            view->toolbar()->languageItem()->openDropdown()->choose(language);
            QApplication::processEvents();
            const AppLocalizations& texts = AppLocalizations::forLocaleOrEnglish(AppLocalizations::locales()[language]);
            ASSERT_EQ(view->toolbar()->languageItem()->text(), texts.languageCode());
            for (const bool dark : {true, false}) {
                if (ThemeBuilder::isDarkTheme() != dark) click(view->toolbar()->themeItem());
                QApplication::processEvents();
                const QString look = QStringLiteral("%1x%2_%3_%4")
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(texts.languageCode(), dark ? "dark" : "light");
                SCOPED_TRACE(look.toStdString());
                SectionsSelectorWidget* area = view->sectionArea();
                ASSERT_TRUE(area);
                area->sideBar()->finishAnimation();
                const QStringList ids = sectionIds(area);
                for (int i = 0; i < ids.size(); ++i) {
                    area->onSelectSection(ids[i]);
                    settleWorkspace();
                    if (i == 0) expectTradingTextsWhole(view);
                    saveScreenshot(view, QStringLiteral("app_first_size_%1_%2.png").arg(look).arg(i));
                }
                StatusBar* status = view->statusBar();
                ASSERT_TRUE(status);
                // The stand-ins leave some requests unanswered: whichever state it reads, it reads it
                // in the language.
                const QStringList states{texts.networkConnected(), texts.networkCommunicationIssues(), texts.networkSlow(),
                                         texts.networkUnstable(), texts.networkDisconnected()};
                EXPECT_TRUE(states.contains(status->statusText())) << status->statusText().toStdString();
                area->onSelectSection(ids[0]);
                settleWorkspace();
            }
        }
    }
}
