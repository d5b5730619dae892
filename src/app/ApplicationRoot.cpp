/*
 * Composes the application. registerServices builds the services in a fixed order into the
 * registry, createController wires the sections, the controller and the API-key prompt, and
 * showApplication makes the root view. start runs these steps, waits for the posted events of the
 * first frame and of one more turn, then follows the platform's network events and initialises the
 * remaining services, only logging their failures. The view, chart and account bundles are
 * assembled from the registry, mostly as lambdas that capture this or service references, so the
 * root has to outlive what it builds. Sign-in links that arrive before the services are ready wait
 * in pendingLinks_.
 */
#include "app/ApplicationRoot.h"

#include <QCoreApplication>
#include <QSettings>
#include <qcoro/qcorosignal.h>

#include "addin_default/AddInDefault.h"
#include "app/AppController.h"
#include "app/AppWidget.h"
#include "app/adapters/ApiKeyPromptLink.h"
#include "app/adapters/AuthenticationAvatarSource.h"
#include "app/adapters/BrokersServicePort.h"
#include "app/adapters/ExperienceBrokerReport.h"
#include "app/adapters/IndicatorContextEventsPort.h"
#include "app/adapters/RepositoryWorkspace.h"
#include "app/adapters/UserContextAppearance.h"
#include "app/window/DesktopWindowSetup.h"
#include "commands/Receivers.h"
#include "core/async/AfterPostedEvents.h"
#include "core/async/Launch.h"
#include "core/http/DefaultHttpClient.h"
#include "core/http/HttpErrors.h"
#include "core/http/SmartHttpClientFactory.h"
#include "core/log/LogService.h"
#include "models/addin/AddInsRepository.h"
#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/UserContext.h"
#include "pages/onboarding/FeaturesTourService.h"
#include "pages/workspace/SectionsController.h"
#include "pages/workspace/charting/orderrequestpanel/OrderPanelOpeners.h"
#include "presentation/l10n/i10nService.h"
#include "presentation/ports/RootWindowKey.h"
#include "presentation/widgets/tradingwidget/clipboard/BriefNotice.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/widgets/auth_api/AuthAPIWidget.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/html_view/HtmlView.h"
#include "presentation/widgets/dialogs/ExtendedDialog.h"
#include "presentation/widgets/ticker_selector/TickerSelectorDialog.h"
#include "services/application/ApplicationService.h"
#include "services/auto_update/AppcastUpdater.h"
#include "services/assets/AssetsService.h"
#include "services/auto_update/AutoUpdateService.h"
#include "services/backend/AuthenticationService.h"
#include "services/backend/BackendRepositoryStorage.h"
#include "services/backend/BackendServerFunctions.h"
#include "services/backend/RemoteStorageService.h"
#include "services/backend/SupabaseService.h"
#include "services/brokers/BrokersServiceSetup.h"
#include "services/brokers/icons/TradingIconsService.h"
#include "services/brokers/auth_oauth2/BrokersOAuth2Manager.h"
#include "app/adapters/BinanceKeyPromptPort.h"
#include "services/brokers/auth_oauth2/OAuth2ManagerPort.h"
#include "services/brokers/settings/BrokersSettings.h"
#include "services/commands/CommandsService.h"
#include "services/data_analysis/BrokerAnalysisSources.h"
#include "services/data_analysis/DataAnalysisService.h"
#include "services/drawing/DrawingCommandService.h"
#include "app/adapters/ChartTradingPorts.h"
#include "models/candles/CandleStickList.h"
#include "services/brokers/BrokerConnector.h"
#include "services/brokers/BrokersService.h"
#include "pages/workspace/charting/ChartingSection.h"
#include "pages/workspace/charting/ChartingSectionGlobalState.h"
#include "pages/workspace/charting/TradingTabToolbar.h"
#include "pages/workspace/charting/propertiespanel/DrawingCommandPanel.h"
#include "pages/workspace/charting/sidepanel/SidePanel.h"
#include "pages/workspace/charting/trading/TradingPanelsServices.h"
#include "pages/workspace/charting/watchlist/WatchListPanel.h"
#include "pages/workspace/charting/orderrequestpanel/OrderPanelOpeners.h"
#include "presentation/widgets/docking/DockingLayoutHolder.h"
#include "presentation/widgets/tradingwidget/drawingengine/DrawingEngine.h"
#include "services/experience/ExperienceService.h"
#include "services/google/DeviceIdProvider.h"
#include "services/google/GA4Service.h"
#include "services/google/GA4Settings.h"
#include "services/indicators/IndicatorsService.h"
#include "services/local_storage/LocalStorageService.h"
#include "services/local_vault/KeychainSecureStore.h"
#include "services/local_vault/LocalVaultService.h"
#include "services/marketing/MarketingService.h"
#include "services/metrics/MetricsService.h"
#include "services/network/ConnectivitySource.h"
#include "services/network/NetworkService.h"
#include "services/onboarding/OnboardingService.h"
#include "services/repository/RepositoryService.h"
#include "services/settings/DTAPEnvironmentService.h"
#include "services/settings/SettingsService.h"
#include "services/settings/SettingsStore.h"

namespace zt {

namespace {

// Without a window: the package's version and no close request to intercept.
class WindowlessApplicationProxy final : public ApplicationProxy {
public:
    // The version comes from the Qt application object. setCloseHandler drops the handler, so with
    // this proxy no close step is intercepted.
    QCoro::Task<QString> readVersion() override { co_return QCoreApplication::applicationVersion(); }
    void setCloseHandler(CloseHandler) override {}
};

// Awaits one start-up initialisation; its failure is logged and start-up goes on.
QCoro::Task<void> initializeLogged(QCoro::Task<void> step, QString what) {
    // The step is awaited to its end either way. Standard exceptions are logged with their
    // message, anything else as "Unknown error", and start-up keeps its order.
    try {
        co_await std::move(step);
    } catch (const std::exception& error) {
        LogService::error(error, what);
    } catch (...) {
        LogService::error(QStringLiteral("Unknown error"), what);
    }
}

// Whether a peer answers at all: any complete reply will do. Untimed by the network's clock and
// unreported, so asking never counts as a problem itself.
NetworkService::Probe reachabilityProbe() {
    // One client with a ten-second timeout is made here and shared by every call of the returned
    // probe through the lambda's capture.
    auto client = std::make_shared<DefaultHttpClient>(std::chrono::seconds(10));
    return [client](QUrl origin) -> QCoro::Task<bool> {
        try {
            // Socket and timeout errors mean no peer answered, and the probe returns false. Any
            // other HttpError still counts as an answer, and the probe returns true.
            co_await client->get(origin);
        } catch (const HttpSocketError&) {
            co_return false;
        } catch (const HttpTimeoutError&) {
            co_return false;
        } catch (const HttpError&) {
            // A reply that did not read still came from the peer.
        }
        co_return true;
    };
}

// An error told briefly over the application's window, once there is one.
std::function<void(const QString&)> rootWindowNotice(const RootWindowKey& key, std::shared_ptr<Clock> clock) {
    // The key is captured by reference, so the root window key must outlive the returned function.
    // While no root window exists, a message is dropped.
    return [&key, clock = std::move(clock)](const QString& message) {
        if (QWidget* root = key.rootWindow()) BriefNotice::show(root, message, BriefNotice::errorColor, *clock);
    };
}

}  // namespace

std::unique_ptr<BrokersOAuth2Manager> ApplicationRoot::makeOAuth2Manager(LocalVaultService& vault,
                                                                        SupabaseClient& backend) {
    BrokersOAuth2Connector::Dependencies connector;
    connector.functions = backendFunctions_;
    connector.rows = &backend.rows();
    // The session is read at each call, so the connector follows sign-ins and sign-outs made after
    // the manager exists. No session gives nullopt.
    connector.currentUserId = [&backend]() -> std::optional<QString> {
        const std::optional<AuthSession>& session = backend.auth().currentSession();
        if (!session) return std::nullopt;
        return session->user.id();
    };
    connector.clock = clock_;
    connector.urlOpener = options_.urlOpener;
    connector.httpOptions = httpClients_->options();
    // The loopback permission comes from the environment settings, the same source that
    // campaignPostServices and the updater read it from.
    connector.allowLoopbackHttp = DTAPEnvironmentService::allowLoopbackHttp(*settings_);
    return std::make_unique<BrokersOAuth2Manager>(BrokersOAuth2Manager::Dependencies{vault, std::move(connector)});
}

// Without a clock in the options the system clock is used, and with an empty settings file name
// the store opens its default location.
ApplicationRoot::ApplicationRoot(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      clock_(options_.clock ? options_.clock : Clock::system()),
      settings_(options_.settingsFile.isEmpty() ? std::make_unique<SettingsStore>()
                                                : std::make_unique<SettingsStore>(options_.settingsFile)),
      appKey_(std::make_unique<RootWindowKey>()),
      addIns_(std::make_unique<AddInsRepository>()) {}

ApplicationRoot::~ApplicationRoot() {
    // A request still in flight may end after the services are gone: it finds no reporter.
    if (httpReporter_) *httpReporter_ = nullptr;
    // The view is deleted in the destructor body, before the members are destroyed, so it goes
    // while the services it refers to still exist.
    if (view_) delete view_.data();
}

AppWidget* ApplicationRoot::view() const { return view_.data(); }

AuthApiPrompt* ApplicationRoot::apiKeyPrompt() const { return apiKeyPrompt_.get(); }

QCoro::Task<void> ApplicationRoot::start() {
    // Every service must be in the registry before the network is initialised and the controller
    // is created, since both read it.
    registerServices();
    // The first screen's status bar tells the connectivity: a first answer now, the platform's
    // own backend (plugins, a system bus) once the screen is up.
    co_await initializeLogged(services_.get<NetworkService>().initialize(),
                              QStringLiteral("Unable to follow the network"));
    // The controller is created before the view, because makeViewDependencies and the close
    // handler in showApplication dereference it.
    createController();
    co_await showApplication();
    // This first wait runs after the view has been shown, so the events posted by showing it are
    // processed first.
    AfterPostedEvents afterPaint;
    co_await afterPaint;
    // One more turn of the event loop: what the first frame posted (input meanwhile, its own
    // follow-ups) goes before the deferred work.
    AfterPostedEvents afterFrame;
    co_await afterFrame;
    // The option's afterFirstFrame runs after both waits and before the platform's network backend
    // is followed.
    if (options_.afterFirstFrame) options_.afterFirstFrame();
    services_.get<NetworkService>().followPlatform();
    // started_ is set only after the deferred services have been initialised, so it reads false
    // while their initialisation is still running.
    co_await initializeServices();
    started_ = true;
}

void ApplicationRoot::registerServices() {
    // The services in start-up order, each made from its Dependencies. The backend is made before
    // the brokers, whose OAuth 2 connection and relay go through it, and takes its place in the
    // registry after the commands. What the brokers use of services made after them (the
    // workspace, the experience service) is handed in by a connect once those exist.
    LocalStorageService& local = services_.registerSingleton(
        std::make_unique<LocalStorageService>(std::make_unique<LocalStorageProxy>(options_.supportFolder), clock_));
    // The vault wraps the secure store from secrets(). makeBackend later asks for the same cached
    // store.
    LocalVaultService& vault = services_.registerSingleton(std::make_unique<LocalVaultService>(secrets()));
    // The log is initialised in the same support folder the local storage uses.
    LogService::initialize(options_.supportFolder);
    services_.registerSingleton(
        std::make_unique<ApplicationService>(ApplicationService::Dependencies{applicationProxy(), clock_}));
    NetworkService& network =
        services_.registerSingleton(std::make_unique<NetworkService>(options_.connectivity, clock_));
    // The network service checks reachability with the probe defined above.
    network.setProbe(reachabilityProbe());
    SmartHttpClient::Options http;
    http.clock = clock_;
    // The slot holds the network service as the HTTP health reporter. The destructor empties it.
    httpReporter_ = std::make_shared<HttpHealthReporter*>(&network);
    // The clients ask this function on each use. It locks the weak slot and returns nullptr once
    // the slot is destroyed or emptied.
    http.reporter = [slot = std::weak_ptr<HttpHealthReporter*>(httpReporter_)]() -> HttpHealthReporter* {
        const auto reporter = slot.lock();
        return reporter ? *reporter : nullptr;
    };
    // Every client the factory makes shares the clock and the reporter function set here.
    httpClients_ = std::make_unique<SmartHttpClientFactory>(http);
    // The stream health reports through the same reporter function as the HTTP clients.
    streamHealth_ = std::make_shared<StreamHealth>(http.reporter);
    // Lost streams try again as soon as the connection state says the network is back, so their
    // notices end with it.
    networkBack_ = network.events().listen([health = streamHealth_](const NetworkEvent& event) {
        if (event.type == NetworkEventType::connected) health->networkBack();
    });
    // The backend's parts stay in the returned struct until the lines after the commands register
    // them.
    Backend backend = makeBackend(vault);
    BrokersService& brokers = services_.registerSingleton(makeBrokers());
    AssetsService& assets = services_.registerSingleton(makeAssets(local));
    // The currency lambda reads the repository from the registry at call time. The repository is
    // registered a few lines below, so the lambda must not run before then.
    services_.registerSingleton(std::make_unique<DataAnalysisService>(DataAnalysisService::Dependencies{
        std::make_shared<BrokerAnalysisSources>(brokers, assets,
                                                [this] { return services_.get<RepositoryService>().userContext().currency; }),
        clock_}));
    IndicatorsService& indicators =
        services_.registerSingleton(std::make_unique<IndicatorsService>(IndicatorsService::Dependencies{local, {}}));
    DrawingCommandService& drawing = services_.registerSingleton(std::make_unique<DrawingCommandService>());
    const i10nService& texts = services_.registerSingleton(std::make_unique<i10nService>(*appKey_));
    // The repository takes the brokers' market and the indicators, so both are registered before
    // it.
    RepositoryService& repository = services_.registerSingleton(makeRepository(local, brokers.market(), indicators));
    // Drawing events go into the repository's event sink. The workspace link and the storage's
    // user id source are connected to the repository next.
    drawing.setEventSink(repository.eventSink());
    workspace_->connect(repository);
    local.setUserIdSource(&repository);
    // The command receivers read brokersPort_, which makeBrokers set up.
    registerAllCommands(services_.registerSingleton(std::make_unique<CommandsService>()), commandReceivers(brokers));
    // Each backend part is moved into the registry here. The backend struct is left empty.
    services_.registerSingleton(std::move(backend.supabase));
    AuthenticationService& auth = services_.registerSingleton(std::move(backend.authentication));
    services_.registerSingleton(std::move(backend.remote));
    GA4Service& analytics = services_.registerSingleton(makeAnalytics(vault));
    // The experience service is made from analytics, authentication and the repository, and is
    // then connected to the brokers' report link.
    brokerReport_->connect(services_.registerSingleton(makeExperience(analytics, auth, repository)));
    // The tour finds the charting section at each call, through the stored user context.
    services_.registerSingleton(std::make_unique<FeaturesTourService>([this] { return chartingSection(); }));
    services_.registerSingleton(std::make_unique<OnboardingService>());
    // The marketing service checks sign-in through authentication. It opens routes on the view
    // only once the view exists, and before that a route request does nothing.
    MarketingService& marketing = services_.registerSingleton(std::make_unique<MarketingService>(
        MarketingService::Dependencies{*settings_, clock_, [&auth] { return auth.isSignedIn(); },
                                       [this](QObject*, const QString& route) {
                                           if (view_) view_->pushRoute(route);
                                       }}));
    // The default registration campaign is created from the clock's current time.
    marketing.addCampaign(MarketingDefaultCampaigns::createDefaultRegistrationCampaign(clock_->now()));
    // The metrics service reads its texts through the localisation service at each call, so a
    // language change reaches it.
    MetricsService& metrics = services_.registerSingleton(std::make_unique<MetricsService>(MetricsService::Dependencies{
        brokers.market(), clock_, [&texts]() -> const AppLocalizations& { return texts.localizations(); }}));
    // The default add-in needs the texts and the drawing service, so it is added after both are
    // registered.
    addDefaultAddIn(texts, drawing);
    services_.registerSingleton(std::make_unique<SettingsService>(repository, brokers.market(), &metrics));
    // The view support reads the brokers, the commands and the drawing service from the registry,
    // so it comes last.
    makeViewSupport(repository, auth, indicators);
}

const std::shared_ptr<SecureStore>& ApplicationRoot::secrets() {
    // The store is made once, on first call: the one in the options or a keychain store, and the
    // same pointer is returned afterwards.
    if (!secrets_) secrets_ = options_.secureStore ? options_.secureStore : std::make_shared<KeychainSecureStore>();
    return secrets_;
}

std::shared_ptr<ApplicationProxy> ApplicationRoot::applicationProxy() const {
    // Without a proxy in the options, each call makes a new windowless proxy.
    if (options_.applicationProxy) return options_.applicationProxy;
    return std::make_shared<WindowlessApplicationProxy>();
}

ApplicationRoot::Backend ApplicationRoot::makeBackend(LocalVaultService& vault) {
    // The sign-in session is kept in the vault's secure store.
    SupabaseClient::Options client;
    client.urlOpener = options_.urlOpener;
    Backend backend;
    const BackendSettings backendSettings = DTAPEnvironmentService::backend(*settings_);
    // hasBackend_ is set here. makeBrokers, makeAssets, makeRepository and the controller read it,
    // so makeBackend has to run before all of them.
    hasBackend_ = backendSettings.isConfigured();
    backend.supabase = std::make_unique<SupabaseService>(backendSettings, secrets(), std::move(client));
    // The server functions and the OAuth 2 manager are built on the client the backend service
    // holds.
    backendFunctions_ = std::make_shared<BackendServerFunctions>(backend.supabase->client());
    oauth2_ = makeOAuth2Manager(vault, backend.supabase->client());
    oauth2Port_ = std::make_unique<OAuth2ManagerPort>(*oauth2_);
    backend.authentication = std::make_unique<AuthenticationService>(*backend.supabase);
    // The remote storage needs the authentication, and the authentication gets the remote storage
    // back after both exist.
    backend.remote = std::make_unique<RemoteStorageService>(*backend.supabase, *backend.authentication);
    backend.authentication->setRemoteStorage(backend.remote.get());
    // The repository's remote documents are built on the same remote storage and authentication.
    // makeRepository uses them only when a backend is configured.
    remoteDocuments_ = std::make_unique<BackendRepositoryStorage>(*backend.remote, *backend.authentication);
    return backend;
}

std::unique_ptr<BrokersService> ApplicationRoot::makeBrokers() {
    // What the brokers use of the services made after them goes through links connected once
    // those exist: the workspace (the repository), the experience report, the API-key dialog.
    workspace_ = std::make_unique<RepositoryWorkspace>();
    brokerReport_ = std::make_unique<ExperienceBrokerReport>();
    apiKeyLink_ = std::make_unique<ApiKeyPromptLink>();
    icons_ = std::make_unique<TradingIconsService>(
        TradingIconsService::Dependencies{TradingIconsSettings::load(settings_->settings()), clock_, {}});
    // Without an account service the OAuth 2 brokers have no front to sign in through, and
    // Binance's signed calls go straight to the exchange instead of through the relay.
    BrokersOAuth2Port* oauth2 = hasBackend_ ? oauth2Port_.get() : nullptr;
    AlpacaBrokerConnector::Dependencies alpaca;
    alpaca.icons = icons_.get();
    alpaca.oauth2 = oauth2;
    alpaca.settings = BrokersSettings::load(settings_->settings());
    alpaca.clock = clock_;
    alpaca.workspace = workspace_.get();
    CoinbaseBrokerConnector::Dependencies coinbase;
    coinbase.oauth2 = oauth2;
    // Coinbase shares the broker settings already loaded for Alpaca.
    coinbase.settings = alpaca.settings;
    coinbase.clock = clock_;
    coinbase.workspace = workspace_.get();
    coinbase.icons = icons_.get();
    BinanceBrokerConnector::Dependencies binance;
    binance.settings = binanceSettings();
    binance.clock = clock_;
    // The key prompt goes through the API-key link, which createController connects to the dialog
    // prompt.
    binance.keyPrompt = std::make_shared<BinanceKeyPromptPort>(*apiKeyLink_, QUrl(binanceSettings()->siteUrl));
    binance.historyClient = httpClients_->create(QStringLiteral("binance_history"));
    // Binance's server functions are set only when a backend is configured.
    if (hasBackend_) binance.functions = backendFunctions_;
    // Binance reports through the same health reporter function as the other clients.
    binance.reporter = httpClients_->options().reporter;
    binance.workspace = workspace_.get();
    binance.icons = icons_.get();
    binance.showNotice = rootWindowNotice(*appKey_, clock_);
    binance.streamHealth = streamHealth_;
    // The last argument makes the dependencies for a CCXT broker by name. It reads that broker's
    // API address and site from the settings at each call.
    auto brokers = createBrokersService(
        BrokersService::Dependencies{brokerReport_.get(), workspace_.get(), notices_},
        std::move(binance), std::move(alpaca), std::move(coinbase), [this](const QString& name) {
            CcxtBrokerConnector::Dependencies ccxt;
            ccxt.keyPrompt = apiKeyLink_.get();
            ccxt.bridge.apiUrl = settings_->settings().value(CcxtBrokerConnector::apiUrlKey(name)).toString();
            ccxt.siteUrl = CcxtBrokerConnector::siteUrl(settings_->settings(), name);
            ccxt.bridge.clock = clock_;
            ccxt.icons = icons_.get();
            return ccxt;
        });
    // The report link is given the brokers service it reports on. The port below wraps the same
    // service for the controller and the commands.
    brokerReport_->setBrokers(brokers.get());
    brokersPort_ = std::make_unique<BrokersServicePort>(*brokers);
    return brokers;
}

std::shared_ptr<BinanceBrokerSettings> ApplicationRoot::binanceSettings() {
    // The Binance settings are loaded once and shared by the connector, the key prompt's site and
    // the assets' REST address.
    if (!binanceSettings_)
        binanceSettings_ = std::make_shared<BinanceBrokerSettings>(BinanceBrokerSettings::load(settings_->settings()));
    return binanceSettings_;
}

std::unique_ptr<AssetsService> ApplicationRoot::makeAssets(LocalStorageService& local) {
    return std::make_unique<AssetsService>(AssetsService::Dependencies{
        .local = local,
        .http = httpClients_->createBackground(QStringLiteral("assets")),
        // Without an account service the release's copy of the reference file serves.
        .referenceFileUrl = hasBackend_ ? AssetsService::referenceFileUrl(DTAPEnvironmentService::backend(*settings_).url)
                                        : QUrl(),
        .bundledReferenceFile = QString::fromLatin1(CurrenciesService::bundledFile),
        .binanceRestUrl = binanceSettings()->restUrl,
        .clock = clock_,
        .currencySymbol = {}});
}

std::unique_ptr<RepositoryService> ApplicationRoot::makeRepository(LocalStorageService& local,
                                                                   BrokersServiceMarket& instruments,
                                                                   IndicatorsService& indicators) {
    return std::make_unique<RepositoryService>(RepositoryService::Dependencies{
        local, hasBackend_ ? remoteDocuments_.get() : nullptr, &instruments, QCoreApplication::applicationVersion(),
        [] { return ThemeBuilder::isDarkTheme(); }, [](bool dark) { ThemeBuilder::setDarkTheme(dark); },
        &addIns_->drawingCommands(), &indicators});
}

CommandReceiversDependencies ApplicationRoot::commandReceivers(BrokersService& brokers) {
    // "replace_order" opens the order ticket on the order.
    OrderTicketServices ticket{&brokers, appKey_.get(), clock_};
    return CommandReceiversDependencies{
        *brokersPort_, *appKey_, [ticket](QWidget* context, OrderPtr order, std::optional<BigFloat> price) {
            return editOrderPanel(ticket, context, std::move(order), std::move(price));
        }};
}

std::unique_ptr<GA4Service> ApplicationRoot::makeAnalytics(LocalVaultService& vault) {
    // The analytics client posts once, untraced: its address carries the stream's secret.
    GA4Service::Dependencies analytics;
    // This client is not made by the factory, so it has no health reporter and no shared options.
    analytics.http = std::make_shared<DefaultHttpClient>();
    analytics.settings = settings_.get();
    analytics.config = GA4Settings::load(*settings_);
    // The secret is read from the vault at each call.
    analytics.apiSecret = [&vault] { return vault.getValue(QLatin1String(GA4Settings::apiSecretVaultKey)); };
    analytics.clock = clock_;
    analytics.devices = std::make_shared<DeviceIdProvider>(*settings_);
    // The user agent joins the application version and the platform word into one string and
    // encodes it as UTF-8.
    analytics.userAgent = QStringLiteral("ZentrelTrading/%1 (%2)")
                              .arg(QCoreApplication::applicationVersion(), DeviceIdProvider::platformWord())
                              .toUtf8();
    return std::make_unique<GA4Service>(std::move(analytics));
}

std::unique_ptr<ExperienceService> ApplicationRoot::makeExperience(GA4Service& analytics,
                                                                   AuthenticationService& auth,
                                                                   RepositoryService& repository) {
    return std::make_unique<ExperienceService>(ExperienceService::Dependencies{
        analytics, clock_, [&auth, &repository] {
            ExperienceService::UserInfo info;
            // The user id is set only while signed in, and the currency and locale come from the
            // current user context.
            if (auth.isSignedIn()) info.userId = auth.userAccount()->user().id;
            info.currency = repository.userContext().currency;
            info.locale = repository.userContext().locale;
            return info;
        },
        {}});  // no device information: the device group
}

void ApplicationRoot::addDefaultAddIn(const i10nService& texts, DrawingCommandService& drawing) {
    addIns_->add(std::make_shared<AddInDefault>(
        [&texts]() -> const AppLocalizations& { return texts.localizations(); }, settings_.get()));
    // The drawing service's default tool is the add-in's first tool, the selection pointer.
    if (const DrawingCommandFactoryPtr pointer = addIns_->getDefaultToolsNodeDefinition().factory)
        drawing.setDefaultCommand(pointer->create());
}

void ApplicationRoot::makeViewSupport(RepositoryService& repository, AuthenticationService& auth,
                                      IndicatorsService& indicators) {
    // Each adapter here wraps a service registered earlier and lives as long as the root.
    appearance_ = std::make_unique<UserContextAppearance>(repository);
    avatars_ = std::make_unique<AuthenticationAvatarSource>(auth);
    indicatorEvents_ = std::make_unique<IndicatorContextEventsPort>(indicators);
    textClipboard_ = std::make_unique<SystemTextClipboard>();
    DrawingClipboard::Dependencies clipboard;
    // The drawing clipboard finds the charting section at each use and sends its events to the
    // repository's sink.
    clipboard.section = [this] { return chartingSection(); };
    clipboard.registry = &addIns_->drawingCommands();
    clipboard.clipboard = textClipboard_.get();
    clipboard.clock = clock_;
    clipboard.events = repository.eventSink();
    drawingClipboard_ = std::make_unique<DrawingClipboard>(std::move(clipboard));
    BrokersService& brokers = services_.get<BrokersService>();
    chartTrading_ = std::make_unique<ChartTradingPort>(brokers.trading());
    chartCommands_ = std::make_unique<ChartCommandsPort>(services_.get<CommandsService>());
    drawingTools_ = std::make_unique<DrawingServiceToolControl>(services_.get<DrawingCommandService>());
}

std::shared_ptr<ChartingSectionContext> ApplicationRoot::chartingSection() const {
    // The lookup goes from the stored user context to its chart page and then to the charting
    // section. A missing link at any step gives nullptr.
    const UserContextPtr user = storedUserContext();
    const auto page = user ? user->findPageContext<ChartPageContext>() : nullptr;
    return page ? page->findSectionContext<ChartingSectionContext>() : nullptr;
}

UserContextPtr ApplicationRoot::storedUserContext() const {
    // Before makeBrokers has made the workspace link, there is no stored user context.
    return workspace_ ? workspace_->userContext() : nullptr;
}

ChartServices ApplicationRoot::chartServices() {
    ChartServices chart;
    IndicatorsService& indicators = services_.get<IndicatorsService>();
    chart.indicators = indicatorEvents_.get();
    chart.indicatorCatalogue = [&indicators] { return indicators.indicators(); };
    chart.repositoryEvents = &services_.get<RepositoryService>().events();
    chart.chartingSection = [this] { return chartingSection(); };
    chart.clipboard = drawingClipboard_.get();
    chart.trading = chartTrading_.get();
    chart.commands = chartCommands_.get();
    chart.drawingTools = drawingTools_.get();
    chart.drawingService = &services_.get<DrawingCommandService>();
    chart.addIns = addIns_.get();
    // The ticker dialog changes the chart's instrument only when both the chart and the chosen
    // instrument are set.
    chart.chooseTicker = [&brokers = services_.get<BrokersService>(), host = appKey_.get()](QWidget* context, ChartingContextPtr chart) {
        auto* selector = new TickerSelectorDialog(
            brokers,
            [chart](const InstrumentPtr& instrument) {
                if (chart && instrument) chart->setCurrentInstrument(instrument);
            },
            TickerSelectorType::single);
        ExtendedDialogOptions options;
        options.width = WatchListPanel::tickerSelectorWidth;
        options.dialogTop = WatchListPanel::tickerSelectorTop;
        auto show = [](DialogHostPort& dialogs, QWidget* child, ExtendedDialogOptions shown) -> QCoro::Task<> {
            co_await showExtendedDialog(dialogs, child, std::move(shown));
        };
        // The dialog is shown over the root window key, and the launch is tied to the calling
        // widget under the "Ticker selector" label.
        launch(context, show(*host, selector, std::move(options)), QStringLiteral("Ticker selector"));
    };
    chart.currentChartingContext = [this]() -> ChartingContextPtr {
        const auto section = chartingSection();
        // A section with no charting views gives no current context.
        if (!section || section->chartingViews.empty()) return nullptr;
        return section->currentChartingView()->currentChartingContext();
    };
    return chart;
}

QWidget* ApplicationRoot::makeChartingSection() {
    BrokersService& brokers = services_.get<BrokersService>();
    // The global state is made on the first charting section and reused by every later one.
    if (!chartingControllers_) {
        // The market side lives as long as the services; the lists share it without owning it.
        std::shared_ptr<CandleSticksBroker> market(std::shared_ptr<void>(), &brokers.market());
        chartingControllers_ = std::make_unique<ChartingSectionGlobalState>(
            [market](const InstrumentPtr& instrument, InstrumentTimeframe timeframe) {
                return CandleStickList::create(instrument, timeframe, market);
            });
    }
    // The docking layouts are made once, and every charting section asks for the
    // "charting_section" holder.
    if (!dockingLayouts_) dockingLayouts_ = std::make_unique<DockingLayoutHolders>();
    RootWindowKey* host = appKey_.get();
    std::shared_ptr<Clock> clock = clock_;
    ChartingSectionDependencies deps;
    deps.chartingSection = [this] { return chartingSection(); };
    deps.layoutHolder = dockingLayouts_->holderFor(QStringLiteral("charting_section"));
    deps.globalState = chartingControllers_.get();
    deps.panels.chart = chartServices();
    deps.panels.indicatorViews = indicatorViews();
    deps.panels.brokers = &brokers;
    deps.panels.dialogs = host;
    deps.panels.userContext = [this] { return storedUserContext(); };
    // The order panel is launched with the calling widget as its context.
    deps.panels.openOrderPanel = [&brokers, host, clock](const ChartingContextPtr& chart, OrderSide side, QWidget* context) {
        launch(context, showOrderPanel({&brokers, host, clock}, context, chart, side), QStringLiteral("Order ticket"));
    };
    deps.brokerEvents = &brokers.events();
    deps.supportsPositions = [&brokers] {
        BrokerConnector* connector = brokers.currentConnector();
        // With no current connector, positions count as supported.
        return !connector || connector->support().supportPositions;
    };
    TradingTabToolbarServices toolbar;
    toolbar.repositoryEvents = deps.panels.chart.repositoryEvents;
    // The support of the connector whose id matches is returned, and nullptr when no connector has
    // that id.
    toolbar.brokerSupport = [&brokers](const QString& brokerId) -> const BrokerSupport* {
        for (const auto& connector : brokers.connectors())
            if (connector->getBrokerId() == brokerId) return &connector->support();
        return nullptr;
    };
    toolbar.section = deps.chartingSection;
    toolbar.tickerInfo.market = &brokers.market();
    toolbar.tickerInfo.repositoryEvents = deps.panels.chart.repositoryEvents;
    // The ticker info's order panel opens with the root window as its context.
    toolbar.tickerInfo.openOrderPanel = [open = deps.panels.openOrderPanel, host](const ChartingContextPtr& chart, OrderSide side) {
        open(chart, side, host->rootWindow());
    };
    toolbar.tour = &services_.get<FeaturesTourService>();
    deps.toolbar = [toolbar](const TradingWidgetControllerPtr& controller) { return new TradingTabToolbar(controller, toolbar); };
    // An unreadable layout text is backed up once under the "user_context" key in the local
    // storage.
    deps.keepUnreadableLayout = [&local = services_.get<LocalStorageService>()](const QString& text) {
        local.backupTextOnce(QStringLiteral("user_context"), text);
    };
    deps.clock = clock_;
    // The panel builders are made for each section, and each builder keeps copies of its service
    // bundle.
    deps.factory = chartingPanels();
    return new ChartingSection(std::move(deps));
}

std::shared_ptr<const ChartingPanelFactory> ApplicationRoot::chartingPanels() {
    auto factory = std::make_shared<ChartingPanelFactory>();
    RepositoryService& repository = services_.get<RepositoryService>();
    FeaturesTourService* tour = &services_.get<FeaturesTourService>();
    factory->setBuilder(QStringLiteral("watch_list"), [panel = watchListPanel()](const QString&, const ChartingPanelServices&) {
        return buildWatchListPanel(panel);
    });
    TradingPanelsServices trading;
    trading.brokers = &services_.get<BrokersService>();
    trading.commands = &services_.get<CommandsService>();
    trading.repositoryEvents = repository.eventSink();
    // The brokers panel connects through the controller, which must exist when this is called.
    // createController makes it before the view is built.
    trading.selectBrokerConnector = [this](QString brokerId) { return controller_->selectBrokerConnector(std::move(brokerId)); };
    trading.tour = tour;
    trading.clock = clock_;
    // The panels are told whether an account service is configured.
    trading.accountService = hasBackend_;
    factory->setBuilder(QStringLiteral("brokers"), [trading](const QString&, const ChartingPanelServices&) {
        return buildBrokersPanel(trading);
    });
    factory->setBuilder(QStringLiteral("orders"), [trading](const QString&, const ChartingPanelServices&) {
        return buildOrdersPanel(trading);
    });
    factory->setBuilder(QStringLiteral("positions"), [trading](const QString&, const ChartingPanelServices&) {
        return buildPositionsPanel(trading);
    });
    DrawingCommandPanelServices properties;
    properties.repositoryEvents = &repository.events();
    properties.chartingSection = [this] { return chartingSection(); };
    properties.commands = chartCommands_.get();
    properties.dialogs = appKey_.get();
    factory->setBuilder(QStringLiteral("properties"), [properties](const QString&, const ChartingPanelServices&) {
        return buildPropertiesDockingPanel(properties);
    });
    ToolsPanelServices tools;
    tools.repositoryEvents = &repository.events();
    tools.addIns = addIns_.get();
    tools.drawingCommands = &services_.get<DrawingCommandService>();
    tools.dialogs = appKey_.get();
    tools.tour = tour;
    factory->setBuilder(QStringLiteral("tools"), [tools](const QString&, const ChartingPanelServices&) {
        return buildToolsDockingPanel(tools);
    });
    return factory;
}

IndicatorViewsServices ApplicationRoot::indicatorViews() {
    IndicatorViewsServices views;
    views.indicators = &services_.get<IndicatorsService>();
    views.chartingSection = [this] { return chartingSection(); };
    views.host = appKey_.get();
    views.tour = &services_.get<FeaturesTourService>();
    views.editorEngine = editorEngine_;
    return views;
}

WatchListPanelServices ApplicationRoot::watchListPanel() {
    WatchListPanelServices panel;
    panel.brokers = &services_.get<BrokersService>();
    panel.chartingSection = [this] { return chartingSection(); };
    panel.host = appKey_.get();
    panel.tour = &services_.get<FeaturesTourService>();
    panel.userContext = [this]() -> UserContext& { return services_.get<RepositoryService>().userContext(); };
    panel.sections = sections_.get();
    panel.clock = clock_;
    panel.icons = icons_.get();
    panel.metrics = &services_.get<MetricsService>();
    panel.vendorSite = [settings = settings_.get()] { return DTAPEnvironmentService::vendorSite(*settings); };
    panel.openUrl = options_.urlOpener;
    return panel;
}

QCoro::Task<void> ApplicationRoot::initializeServices() {
    // The steps run one after another in this order, with the backend connection last. A failure
    // is logged and the next step still runs.
    co_await initializeLogged(services_.get<MarketingService>().load(), QStringLiteral("Unable to load the campaigns"));
    co_await initializeLogged(services_.get<IndicatorsService>().initialize(),
                              QStringLiteral("Unable to load the indicators"));
    co_await initializeLogged(services_.get<AssetsService>().initialize(),
                              QStringLiteral("Unable to load the assets"));
    co_await initializeLogged(services_.get<SupabaseService>().connect(),
                              QStringLiteral("Unable to connect to the backend"));
    // The flag is set before the signal, so a call to whenServicesInitialized after the emit
    // returns at once.
    servicesInitialized_ = true;
    emit servicesInitialized();
    // A link on the first start's command line, or one delivered meanwhile, completes its sign-in
    // once the session is back.
    if (options_.startLink) onLinkReceived(*options_.startLink);
    for (const QUrl& link : std::exchange(pendingLinks_, {})) onLinkReceived(link);
}

QCoro::Task<void> ApplicationRoot::whenServicesInitialized() {
    // Once the flag is set this returns at once. Before that it waits for the next
    // servicesInitialized signal.
    if (!servicesInitialized_) co_await qCoro(this, &ApplicationRoot::servicesInitialized);
}

AppWidget::Dependencies ApplicationRoot::makeViewDependencies() {
    AppController* controller = controller_.get();
    RepositoryService& repository = services_.get<RepositoryService>();
    AuthenticationService& authentication = services_.get<AuthenticationService>();
    SettingsStore* settings = settings_.get();
    return AppWidget::Dependencies{
        .controller = *controller,
        .appKey = *appKey_,
        .appearance = *appearance_,
        .repository = repository,
        .network = services_.get<NetworkService>(),
        .brokers = *brokersPort_,
        .sections = *sections_,
        .isSignedIn = [&authentication] { return authentication.isSignedIn(); },
        .loadAccount = [controller] { return controller->onLoadAccount(); },
        .resetAndRestart = [controller, &repository]() -> QCoro::Task<void> {
            co_await repository.resetAllContexts();
            co_await controller->onGlobalError();
        },
        .onDisconnect = [controller] { return controller->onDisconnect(); },
        .onApplicationStarted = [controller] { return controller->onApplicationStarted(); },
        .servicesReady = [root = QPointer<ApplicationRoot>(this)]() -> QCoro::Task<void> {
            if (root) co_await root->whenServicesInitialized();
        },
        .afterFirstFrame =
            [controller] { launch(controller, controller->onApplicationStart(), QStringLiteral("Start")); },
        .analytics = &services_.get<GA4Service>(),
        .metrics = &services_.get<MetricsService>(),
        .tour = &services_.get<FeaturesTourService>(),
        .avatars = avatars_.get(),
        .vendorSite = [settings] { return DTAPEnvironmentService::vendorSite(*settings); },
        .openUrl = options_.urlOpener,
        .notices = notices_.get(),
        .onEnterSection = [&experience = services_.get<ExperienceService>()](const QString& id) {
            experience.onEnterSection(id);
        },
        .campaigns = &services_.get<MarketingService>().events(),
        .chartingSectionView = [this](const SectionContext&) { return makeChartingSection(); },
        .brokersService = &services_.get<BrokersService>(),
        .icons = icons_.get(),
        .metricsProvider = &services_.get<MetricsService>(),
        .dataAnalysis = &services_.get<DataAnalysisService>(),
        .assets = &services_.get<AssetsService>(),
        .clock = clock_,
        .campaignPosts = campaignPostServices(),
        .account = makeAccountServices(*controller, repository, authentication)};
}

MarketingPostServices ApplicationRoot::campaignPostServices() {
    MarketingPostServices posts;
    posts.http = httpClients_->createBackground(QStringLiteral("marketing"));
    // The same loopback permission is given to the campaign posts and to their HTML views.
    posts.allowLoopbackHttp = DTAPEnvironmentService::allowLoopbackHttp(*settings_);
    HtmlViewOptions options;
    options.allowLoopbackHttp = posts.allowLoopbackHttp;
    // Links in the posts open externally only when a URL opener was given.
    if (const auto opener = options_.urlOpener) options.openExternally = [opener](const QUrl& url) { opener(url); };
    posts.makePostView = [options](const QString& link, MarketingPostAction onAction) -> QWidget* {
        return new HtmlView(std::move(onAction), link, options);
    };
    posts.onAction = [&marketing = services_.get<MarketingService>()](
                         const QString& action, QWidget* context, const QMap<QString, QString>& properties) {
        marketing.executeAction(action, context, properties);
    };
    return posts;
}

AccountServicesPtr ApplicationRoot::makeAccountServices(AppController& controller, RepositoryService& repository,
                                                        AuthenticationService& authentication) {
    auto account = std::make_shared<AccountServices>();
    // The account pages are told whether an account service is configured.
    account->accountService = hasBackend_;
    GA4Service& analytics = services_.get<GA4Service>();
    ExperienceService& experience = services_.get<ExperienceService>();
    account->connectWithPassword = [&controller](QString email, QString password) {
        return controller.onConnectWithPassword(std::move(email), std::move(password));
    };
    account->connectWithSocial = [&controller](AuthenticationProvider provider) {
        return controller.onConnectWithSocial(provider);
    };
    account->authEvents = &authentication.authEvents();
    account->userId = [&repository] { return repository.getUserId(); };
    account->setAnalyticsUserId = [&analytics](QString id) { analytics.setUserId(id); };
    account->onUserLogin = [&experience](QString method) { return experience.onUserLogin(std::move(method)); };
    account->signUp = [&authentication](QString email, QString password) {
        return authentication.signUp(std::move(email), std::move(password));
    };
    account->onUserRegistration = [&experience] { return experience.onUserRegistration(); };
    account->resetPasswordForEmail = [&authentication](QString email) {
        return authentication.resetPasswordForEmail(std::move(email));
    };
    account->exchangeCodeForSession = [&authentication](QString code) {
        return authentication.exchangeCodeForSession(std::move(code));
    };
    account->isSignedIn = [&authentication] { return authentication.isSignedIn(); };
    account->updateUserPassword = [&authentication](QString password) {
        return authentication.updateUserPassword(std::move(password));
    };
    account->onUserResetPassword = [&experience] { return experience.onUserResetPassword(); };
    // notify re-enters the section and posts the application event, which rebuilds the view.
    account->notify = [&controller] { controller.notify(); };
    account->userAccount = [&authentication] { return authentication.userAccount(); };
    account->updateUserDisplayName = [&authentication](QString name) {
        return authentication.updateUserDisplayName(std::move(name));
    };
    account->updateUserEmail = [&authentication](QString email) {
        return authentication.updateUserEmail(std::move(email));
    };
    account->deleteAvatar = [&authentication] { return authentication.deleteAvatar(); };
    account->avatars = avatars_.get();
    account->userContext = [&repository] { return &repository.userContext(); };
    CurrenciesService& currencies = services_.get<AssetsService>().currenciesService();
    // The currency list and the lookup go through the assets' currencies service at each call.
    account->currencies = [&currencies] { return currencies.currencies(); };
    account->findCurrency = [&currencies](QString code) { return currencies.findCurrency(code); };
    return account;
}

void ApplicationRoot::createController() {
    // The sections read the repository's user context at each call.
    sections_ = std::make_unique<SectionsController>(
        [&repository = services_.get<RepositoryService>()]() -> UserContext& { return repository.userContext(); });
    // With no vendor site nothing is checked. The updater is made on the first check and shared by
    // every later one, and each call returns a new update service.
    auto makeAutoUpdate = [this]() -> std::unique_ptr<AutoUpdateService> {
        const std::optional<QUrl> site = DTAPEnvironmentService::vendorSite(*settings_);
        if (!site) return nullptr;
        if (!updater_) {
            AppcastUpdater::Dependencies updater;
            updater.currentVersion = services_.get<ApplicationService>().version();
            updater.clock = clock_;
            updater.allowLoopbackHttp = DTAPEnvironmentService::allowLoopbackHttp(*settings_);
            updater_ = std::make_shared<AppcastUpdater>(std::move(updater));
        }
        return std::make_unique<AutoUpdateService>(AutoUpdateService::Dependencies{updater_, site});
    };
    controller_ = std::make_unique<AppController>(AppController::Dependencies{
        *appKey_, services_.get<RepositoryService>(), *sections_, services_.get<AuthenticationService>(),
        *brokersPort_, *oauth2_, *settings_,
        services_.get<SettingsService>(), services_.get<ExperienceService>(), services_.get<MarketingService>(),
        services_.get<ApplicationService>(), std::move(makeAutoUpdate), options_.requestRestart,
        rootWindowNotice(*appKey_, clock_), [hasBackend = hasBackend_] { return hasBackend; }});
    // The API-key prompt uses the controller as its dialog host. Connecting the link lets the
    // brokers' key requests reach it.
    apiKeyPrompt_ = std::make_unique<AuthAPIDialogPrompt>(
        *controller_, AuthAPIWidget::Dependencies{services_.get<LocalVaultService>(),
                                                  DTAPEnvironmentService::vendorSite(*settings_), options_.urlOpener,
                                                  controller_.get(), clock_});
    apiKeyLink_->connect(*apiKeyPrompt_);
}

QCoro::Task<void> ApplicationRoot::showApplication() {
    ApplicationService& application = services_.get<ApplicationService>();
    AppController* controller = controller_.get();
    // The close handler awaits the controller's exit steps and then allows the close.
    launch(this,
           application.initialize([controller]() -> QCoro::Task<bool> {
               co_await controller->onApplicationExit();
               co_return true;
           }),
           QStringLiteral("Application"));
    // The periodic save runs through the controller's account save until shutdown stops it.
    launch(this, application.periodicSave([controller]() -> QCoro::Task<> { return controller->onSaveAccount(); }),
           QStringLiteral("Periodic save"));

    // The window is placed only when both a window and displays were given. A failure is logged
    // and the view is still made.
    if (options_.window && options_.displays) {
        windowSetup_ = std::make_unique<DesktopWindowSetup>(
            DesktopWindowSetup::Dependencies{*options_.window, *options_.displays, *settings_, clock_});
        co_await initializeLogged(windowSetup_->initialize(), QStringLiteral("Unable to place the window"));
    }
    view_ = new AppWidget(makeViewDependencies());
    // With a showView option the option shows the view, and otherwise the view shows itself.
    if (options_.showView)
        options_.showView(view_);
    else
        view_->show();
}

QCoro::Task<void> ApplicationRoot::shutdown() {
    // With no repository in the registry the services were never registered, and there is nothing
    // to shut down.
    if (!services_.isRegistered<RepositoryService>()) co_return;
    // The periodic save is stopped before the final save.
    services_.get<ApplicationService>().stopPeriodicSave();
    // A workspace that never loaded is not saved.
    if (view_ && view_->isAccountLoaded()) {
        // Loads and saves run one at a time: this one starts when those in flight have ended.
        co_await initializeLogged(services_.get<RepositoryService>().saveLocal(),
                                  QStringLiteral("Unable to save the workspace"));
    }
    // The broker is disconnected after the save, and a failure is logged.
    co_await initializeLogged(services_.get<BrokersService>().shutdown(),
                              QStringLiteral("Unable to disconnect the broker"));
    // What the tasks launched still wait on ends now, while every service is here: their
    // requests fail as cancelled, and the tasks finish before this returns.
    httpClients_->shutdown();
    // Analytics is shut down after the HTTP clients.
    services_.get<GA4Service>().shutdown();
}

void ApplicationRoot::onLinkReceived(const QUrl& link) {
    // A link that arrives before authentication is registered is dropped.
    if (!services_.isRegistered<AuthenticationService>()) return;
    if (!servicesInitialized_) {
        // Before the services are initialised the link waits in the queue. initializeServices
        // handles it.
        pendingLinks_.append(link);
        return;
    }
    // The sign-in callback is launched with this object as its context under the "Sign-in link"
    // label.
    launch(this, services_.get<AuthenticationService>().handleLoginCallback(link), QStringLiteral("Sign-in link"));
}

}  // namespace zt
