#include "app/ApplicationRoot.h"

#include <QCoreApplication>
#include <QSettings>

#include "addin_default/AddInDefault.h"
#include "app/AppController.h"
#include "app/AppWidget.h"
#include "app/adapters/AuthenticationAvatarSource.h"
#include "app/adapters/BrokersServicePort.h"
#include "app/adapters/ExperienceBrokerReport.h"
#include "app/adapters/IndicatorContextEventsPort.h"
#include "app/adapters/UserContextAppearance.h"
#include "app/window/DesktopWindowSetup.h"
#include "commands/Receivers.h"
#include "core/async/Launch.h"
#include "core/http/SmartHttpClientFactory.h"
#include "core/log/LogService.h"
#include "models/addin/AddInsRepository.h"
#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/UserContext.h"
#include "pages/onboarding/FeaturesTourService.h"
#include "pages/workspace/SectionsController.h"
#include "presentation/l10n/i10nService.h"
#include "presentation/ports/RootWindowKey.h"
#include "presentation/widgets/tradingwidget/clipboard/BriefNotice.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/widgets/auth_api/AuthAPIWidget.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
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
#include "services/brokers/auth_oauth2/BrokersOAuth2Manager.h"
#include "app/adapters/BinanceKeyPromptPort.h"
#include "app/adapters/OAuth2ManagerPort.h"
#include "services/brokers/settings/BrokersSettings.h"
#include "services/commands/CommandsService.h"
#include "services/data_analysis/DataAnalysisService.h"
#include "services/drawing/DrawingCommandService.h"
#include "services/experience/ExperienceService.h"
#include "services/google/GA4Service.h"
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
#include "services/repository/UserContextRepositoryStorage.h"
#include "services/settings/DTAPEnvironmentService.h"
#include "services/settings/SettingsService.h"
#include "services/settings/SettingsStore.h"

namespace zt {

namespace {

// Without a window: the package's version and no close request to intercept.
class WindowlessApplicationProxy final : public ApplicationProxy {
public:
    QCoro::Task<QString> readVersion() override { co_return QCoreApplication::applicationVersion(); }
    void setCloseHandler(CloseHandler) override {}
};

// Awaits one start-up initialisation; its failure is logged and start-up goes on.
QCoro::Task<void> initializeLogged(QCoro::Task<void> step, QString what) {
    try {
        co_await std::move(step);
    } catch (const std::exception& error) {
        LogService::error(error, what);
    } catch (...) {
        LogService::error(QStringLiteral("Unknown error"), what);
    }
}

}  // namespace

std::unique_ptr<BrokersOAuth2Manager> ApplicationRoot::createOAuth2Manager(LocalVaultService& vault,
                                                                          SupabaseClient& backend,
                                                                          const SmartHttpClient::Options& http) {
    BrokersOAuth2Connector::Dependencies connector;
    connector.functions = backendFunctions_;
    connector.rows = &backend.rows();
    connector.currentUserId = [&backend]() -> std::optional<QString> {
        const std::optional<AuthSession>& session = backend.auth().currentSession();
        if (!session) return std::nullopt;
        return session->user.id();
    };
    connector.clock = clock_;
    connector.urlOpener = options_.urlOpener;
    connector.httpOptions = http;
    connector.allowLoopbackHttp = DTAPEnvironmentService::allowLoopbackHttp(*settings_);
    return std::make_unique<BrokersOAuth2Manager>(BrokersOAuth2Manager::Dependencies{vault, std::move(connector)});
}

ApplicationRoot::ApplicationRoot(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      clock_(options_.clock ? options_.clock : Clock::system()),
      settings_(options_.settingsFile.isEmpty() ? std::make_unique<SettingsStore>()
                                                : std::make_unique<SettingsStore>(options_.settingsFile)),
      appKey_(std::make_unique<RootWindowKey>()),
      addIns_(std::make_unique<AddInsRepository>()) {}

ApplicationRoot::~ApplicationRoot() {
    if (view_) delete view_.data();
}

AppWidget* ApplicationRoot::view() const { return view_.data(); }

AuthApiPrompt* ApplicationRoot::apiKeyPrompt() const { return apiKeyPrompt_.get(); }

QCoro::Task<void> ApplicationRoot::start() {
    registerServices();
    co_await initializeServices();
    createController();
    co_await showApplication();
    started_ = true;
}

void ApplicationRoot::registerServices() {
    // Created in the order of their dependencies, registered in the start-up order below.
    auto local = std::make_unique<LocalStorageService>(std::make_unique<LocalStorageProxy>(options_.supportFolder), clock_);
    std::shared_ptr<SecureStore> secrets = options_.secureStore;
    if (!secrets) secrets = std::make_shared<KeychainSecureStore>();
    auto vault = std::make_unique<LocalVaultService>(secrets);
    LocalStorageService& localRef = services_.registerSingleton(std::move(local));
    LocalVaultService& vaultRef = services_.registerSingleton(std::move(vault));
    LogService::initialize(options_.supportFolder);

    std::shared_ptr<ApplicationProxy> proxy = options_.applicationProxy;
    if (!proxy) proxy = std::make_shared<WindowlessApplicationProxy>();
    services_.registerSingleton(std::make_unique<ApplicationService>(ApplicationService::Dependencies{proxy, clock_}));
    NetworkService& network = services_.registerSingleton(
        std::make_unique<NetworkService>(options_.connectivity, clock_));
    SmartHttpClient::Options http;
    http.clock = clock_;
    http.reporter = [&network]() -> HttpHealthReporter* { return &network; };
    httpClients_ = std::make_unique<SmartHttpClientFactory>(http);

    brokerReport_ = std::make_unique<ExperienceBrokerReport>([this]() -> ExperienceService* {
        return services_.isRegistered<ExperienceService>() ? &services_.get<ExperienceService>() : nullptr;
    });
    BrokersService::Dependencies brokersDependencies{brokerReport_.get(), [this] { return storedUserContext(); }};
    // Both connectors trade in the workspace's trading context, once the repository is there.
    const auto tradingContext = [this]() -> UserTradingContext* {
        return services_.isRegistered<RepositoryService>() ? &services_.get<RepositoryService>().userTradingContext()
                                                           : nullptr;
    };
    oauth2Port_ = std::make_unique<OAuth2ManagerPort>([this] { return oauth2_.get(); });
    AlpacaBrokerConnector::Dependencies alpaca;
    alpaca.oauth2 = oauth2Port_.get();
    alpaca.settings = BrokersSettings::load(settings_->settings());
    alpaca.clock = clock_;
    alpaca.tradingContext = tradingContext;
    CoinbaseBrokerConnector::Dependencies coinbase;
    coinbase.oauth2 = oauth2Port_.get();
    coinbase.settings = alpaca.settings;
    coinbase.clock = clock_;
    coinbase.tradingContext = tradingContext;
    BinanceBrokerConnector::Dependencies binance;
    const auto binanceSettings = std::make_shared<BinanceBrokerSettings>(BinanceBrokerSettings::load(settings_->settings()));
    binance.settings = binanceSettings;
    binance.clock = clock_;
    binance.keyPrompt = std::make_shared<BinanceKeyPromptPort>([this] { return apiKeyPrompt(); });
    binance.historyClient = httpClients_->create(QStringLiteral("binance_history"));
    binance.functions = [this]() -> ServerFunctions* { return backendFunctions_.get(); };
    binance.tradingContext = tradingContext;
    binance.showNotice = [this](const QString& message) {
        if (QWidget* root = appKey_->rootWindow()) BriefNotice::show(root, message, BriefNotice::errorColor, *clock_);
    };
    BrokersService& brokerService = services_.registerSingleton(
        createBrokersService(std::move(brokersDependencies), std::move(binance), std::move(alpaca),
                             std::move(coinbase),
                             [this](const QString& name) {
                                 CcxtBrokerConnector::Dependencies ccxt;
                                 ccxt.keyPrompt = [this] { return apiKeyPrompt(); };
                                 ccxt.bridge.apiUrl =
                                     settings_->settings().value(CcxtBrokerConnector::apiUrlKey(name)).toString();
                                 ccxt.bridge.clock = clock_;
                                 return ccxt;
                             }));
    brokerReport_->setBrokers(&brokerService);
    brokersPort_ = std::make_unique<BrokersServicePort>(brokerService);
    BrokersServiceMarket& brokers = brokerService.market();
    const BackendSettings backend = DTAPEnvironmentService::backend(*settings_);
    services_.registerSingleton(std::make_unique<AssetsService>(AssetsService::Dependencies{
        .local = localRef,
        .http = httpClients_->create(QStringLiteral("assets")),
        .referenceFileUrl = AssetsService::referenceFileUrl(backend.url),
        .binanceRestUrl = binanceSettings->restUrl,
        .clock = clock_,
        .currencySymbol = {}}));
    services_.registerSingleton(std::make_unique<DataAnalysisService>(AnalysisSummary()));
    IndicatorsService& indicators =
        services_.registerSingleton(std::make_unique<IndicatorsService>(IndicatorsService::Dependencies{localRef, {}}));
    services_.registerSingleton(std::make_unique<DrawingCommandService>());
    services_.registerSingleton(std::make_unique<i10nService>(*appKey_));

    // The backend services come later in the registry, but the repository reads and writes the
    // signed-in user's copies through them, so they exist first.
    SupabaseClient::Options backendOptions;
    backendOptions.urlOpener = options_.urlOpener;
    auto supabase = std::make_unique<SupabaseService>(backend, secrets, std::move(backendOptions));
    backendFunctions_ = std::make_shared<BackendServerFunctions>(supabase->client());
    oauth2_ = createOAuth2Manager(vaultRef, supabase->client(), http);
    auto authentication = std::make_unique<AuthenticationService>(*supabase);
    auto remote = std::make_unique<RemoteStorageService>(*supabase, *authentication);
    authentication->setRemoteStorage(remote.get());
    remoteDocuments_ = std::make_unique<BackendRepositoryStorage>(*remote, *authentication);

    RepositoryService::Dependencies repositoryDependencies{
        localRef, remoteDocuments_.get(), &brokers, QCoreApplication::applicationVersion(),
        [] { return ThemeBuilder::isDarkTheme(); }, [](bool dark) { ThemeBuilder::setDarkTheme(dark); },
        &addIns_->drawingCommands(), &indicators};
    RepositoryService& repository =
        services_.registerSingleton(std::make_unique<RepositoryService>(std::move(repositoryDependencies)));
    localRef.setUserIdSource(&repository);

    CommandsService& commands = services_.registerSingleton(std::make_unique<CommandsService>());
    registerAllCommands(commands, CommandReceiversDependencies{
                                      *brokersPort_, *appKey_, [this](QWidget*, OrderPtr, std::optional<BigFloat>) {
                                          return showOkDialog(*appKey_, LocalizedText(TextId::warning),
                                                              QStringLiteral("You have to connect to a broker to place an order."));
                                      }});

    services_.registerSingleton(std::move(supabase));
    AuthenticationService& auth = services_.registerSingleton(std::move(authentication));
    services_.registerSingleton(std::move(remote));

    GA4Service& analytics = services_.registerSingleton(std::make_unique<GA4Service>());
    services_.registerSingleton(std::make_unique<ExperienceService>(ExperienceService::Dependencies{
        analytics, clock_, [&auth, &repository] {
            ExperienceService::UserInfo info;
            if (auth.isSignedIn()) info.userId = auth.userAccount()->user().id;
            info.currency = repository.userContext().currency;
            info.locale = repository.userContext().locale;
            return info;
        }}));
    services_.registerSingleton(std::make_unique<FeaturesTourService>());
    services_.registerSingleton(std::make_unique<OnboardingService>());
    MarketingService& marketing = services_.registerSingleton(std::make_unique<MarketingService>(*settings_));
    marketing.addCampaign(MarketingDefaultCampaigns::createDefaultRegistrationCampaign());
    MetricsService& metrics = services_.registerSingleton(std::make_unique<MetricsService>());
    const i10nService& texts = services_.get<i10nService>();
    addIns_->add(std::make_shared<AddInDefault>([&texts]() -> const AppLocalizations& { return texts.localizations(); }));
    // The drawing service's default tool is the add-in's first tool, the selection pointer.
    if (const DrawingCommandFactoryPtr pointer = addIns_->getDefaultToolsNodeDefinition().factory)
        services_.get<DrawingCommandService>().setDefaultCommand(pointer->create());
    services_.registerSingleton(std::make_unique<SettingsService>(repository, brokers, &metrics));

    appearance_ = std::make_unique<UserContextAppearance>(repository);
    avatars_ = std::make_unique<AuthenticationAvatarSource>(auth);
    indicatorEvents_ = std::make_unique<IndicatorContextEventsPort>(indicators);
    textClipboard_ = std::make_unique<SystemTextClipboard>();
    DrawingClipboard::Dependencies clipboard;
    clipboard.section = [this] { return chartingSection(); };
    clipboard.registry = &addIns_->drawingCommands();
    clipboard.clipboard = textClipboard_.get();
    clipboard.clock = clock_;
    clipboard.events = services_.get<RepositoryService>().eventSink();
    drawingClipboard_ = std::make_unique<DrawingClipboard>(std::move(clipboard));
}

std::shared_ptr<ChartingSectionContext> ApplicationRoot::chartingSection() const {
    const UserContextPtr user = storedUserContext();
    const auto page = user ? user->findPageContext<ChartPageContext>() : nullptr;
    return page ? page->findSectionContext<ChartingSectionContext>() : nullptr;
}

UserContextPtr ApplicationRoot::storedUserContext() const {
    if (!services_.isRegistered<RepositoryService>()) return nullptr;
    return services_.get<RepositoryService>()
        .getStorage<UserContext>(QString::fromLatin1(UserContextRepositoryStorage::documentName))
        .value();
}

ChartServices ApplicationRoot::chartServices() {
    ChartServices chart;
    IndicatorsService& indicators = services_.get<IndicatorsService>();
    chart.indicators = indicatorEvents_.get();
    chart.indicatorCatalogue = [&indicators] { return indicators.indicators(); };
    chart.repositoryEvents = &services_.get<RepositoryService>().events();
    chart.chartingSection = [this] { return chartingSection(); };
    chart.clipboard = drawingClipboard_.get();
    return chart;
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

QCoro::Task<void> ApplicationRoot::initializeServices() {
    co_await initializeLogged(services_.get<MarketingService>().load(), QStringLiteral("Unable to load the campaigns"));
    co_await initializeLogged(services_.get<IndicatorsService>().initialize(),
                              QStringLiteral("Unable to load the indicators"));
    co_await initializeLogged(services_.get<AssetsService>().initialize(),
                              QStringLiteral("Unable to load the assets"));
    co_await initializeLogged(services_.get<SupabaseService>().connect(),
                              QStringLiteral("Unable to connect to the backend"));
    co_await initializeLogged(services_.get<NetworkService>().initialize(),
                              QStringLiteral("Unable to follow the network"));
    // A link on the first start's command line completes its sign-in once the session is back.
    if (options_.startLink) onLinkReceived(*options_.startLink);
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
        .afterFirstFrame = [controller] { launch(controller->onApplicationStart(), QStringLiteral("Start")); },
        .analytics = &services_.get<GA4Service>(),
        .metrics = &services_.get<MetricsService>(),
        .tour = &services_.get<FeaturesTourService>(),
        .avatars = avatars_.get(),
        .vendorSite = [settings] { return DTAPEnvironmentService::vendorSite(*settings); },
        .openUrl = options_.urlOpener};
}

void ApplicationRoot::createController() {
    sections_ = std::make_unique<SectionsController>(
        [&repository = services_.get<RepositoryService>()]() -> UserContext& { return repository.userContext(); });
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
        services_.get<ApplicationService>(), std::move(makeAutoUpdate), options_.requestRestart});
    apiKeyPrompt_ = std::make_unique<AuthAPIDialogPrompt>(
        *controller_, AuthAPIWidget::Dependencies{services_.get<LocalVaultService>(),
                                                  DTAPEnvironmentService::vendorSite(*settings_), options_.urlOpener,
                                                  controller_.get()});
}

QCoro::Task<void> ApplicationRoot::showApplication() {
    ApplicationService& application = services_.get<ApplicationService>();
    AppController* controller = controller_.get();
    launch(application.initialize([controller]() -> QCoro::Task<bool> {
               co_await controller->onApplicationExit();
               co_return true;
           }),
           QStringLiteral("Application"));
    launch(application.periodicSave([controller]() -> QCoro::Task<> { return controller->onSaveAccount(); }),
           QStringLiteral("Periodic save"));

    if (options_.window && options_.displays) {
        windowSetup_ = std::make_unique<DesktopWindowSetup>(
            DesktopWindowSetup::Dependencies{*options_.window, *options_.displays, *settings_, clock_});
        co_await initializeLogged(windowSetup_->initialize(), QStringLiteral("Unable to place the window"));
    }
    view_ = new AppWidget(makeViewDependencies());
    if (options_.showView)
        options_.showView(view_);
    else
        view_->show();
}

QCoro::Task<void> ApplicationRoot::shutdown() {
    if (!services_.isRegistered<RepositoryService>()) co_return;
    services_.get<ApplicationService>().stopPeriodicSave();
    if (view_ && view_->isAccountLoaded()) {
        // Loads and saves run one at a time: this one starts when those in flight have ended.
        co_await initializeLogged(services_.get<RepositoryService>().saveLocal(),
                                  QStringLiteral("Unable to save the workspace"));
    }
    co_await initializeLogged(services_.get<BrokersService>().shutdown(),
                              QStringLiteral("Unable to disconnect the broker"));
}

void ApplicationRoot::onLinkReceived(const QUrl& link) {
    if (!services_.isRegistered<AuthenticationService>()) return;
    launch(services_.get<AuthenticationService>().handleLoginCallback(link), QStringLiteral("Sign-in link"));
}

}  // namespace zt
