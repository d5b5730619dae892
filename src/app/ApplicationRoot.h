#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/AppWidget.h"
#include "core/notices/NoticeBoard.h"
#include "core/stream/BroadcastStream.h"
#include "services/brokers/common/StreamHealth.h"
#include "core/system/Clock.h"
#include "core/system/ServiceLocator.h"
#include "pages/workspace/charting/indicators/IndicatorViewsServices.h"
#include "pages/workspace/charting/watchlist/WatchListPanelServices.h"
#include "presentation/widgets/tradingwidget/clipboard/DrawingClipboard.h"
#include "presentation/widgets/tradingwidget/clipboard/TextClipboard.h"
#include "presentation/widgets/tradingwidget/ports/ChartServices.h"

namespace zt {

class AddInsRepository;
class ChartCommandsPort;
class ChartingPanelFactory;
class HttpHealthReporter;
class ChartTradingPort;
class ChartingSectionGlobalState;
class DockingLayoutHolders;
class DrawingServiceToolControl;
class ApiKeyPromptLink;
class TradingIconsService;
class AppController;
class ApplicationProxy;
class AssetsService;
class AuthAPIDialogPrompt;
class AuthApiPrompt;
class AuthenticationAvatarSource;
class AuthenticationService;
class BackendRepositoryStorage;
struct BinanceBrokerSettings;
class BrokersOAuth2Manager;
class BrokersService;
class BrokersServiceMarket;
class BrokersServicePort;
struct CommandReceiversDependencies;
class ConnectivitySource;
class DesktopWindow;
class DesktopWindowSetup;
class DisplayEnumeration;
class DrawingCommandService;
class ExperienceBrokerReport;
class ExperienceService;
class GA4Service;
class i10nService;
class IndicatorContextEventsPort;
class IndicatorsService;
class LocalStorageService;
class LocalVaultService;
class OAuth2ManagerPort;
class RemoteStorageService;
class RepositoryWorkspace;
class RepositoryService;
class RootWindowKey;
class SectionsController;
class SecureStore;
class ServerFunctions;
class SettingsStore;
class SmartHttpClientFactory;
class SupabaseClient;
class SupabaseService;
class UpdaterProxy;
class UserContext;
class UserContextAppearance;

// The composition root: creates every long-lived service once, in the start-up order, registers
// it in the service registry under its own type, initialises what needs input or output before
// the first screen, starts the periodic save, places the window and shows the application view.
// Services are destroyed in the reverse order of their registration.
class ApplicationRoot final : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString supportFolder;                      // empty: the platform's application-support folder
        QString settingsFile;                       // empty: the platform's settings store
        std::shared_ptr<SecureStore> secureStore;   // none: the system keychain
        std::shared_ptr<Clock> clock;               // none: the system clock
        std::shared_ptr<ConnectivitySource> connectivity;  // none: the platform's
        std::shared_ptr<ApplicationProxy> applicationProxy;  // the version and the close request
        DesktopWindow* window = nullptr;            // placed at start-up; none: not placed
        DisplayEnumeration* displays = nullptr;
        // Receives the application view once the window is placed; none: the view is shown alone.
        std::function<void(QWidget*)> showView;
        // Closes the window through its close request, ends the run and starts a new process;
        // none: nothing.
        std::function<void()> requestRestart;
        // A link of the application's scheme given on the first start's command line.
        std::optional<QUrl> startLink;
        // Opens the providers' sign-in pages, the brokers' authorisation pages and the feedback page; none: the system browser.
        std::function<bool(const QUrl&)> urlOpener;
        // Runs once the first frame is painted: start-up work no screen waits for.
        std::function<void()> afterFirstFrame;
    };

    explicit ApplicationRoot(Options options, QObject* parent = nullptr);
    ~ApplicationRoot() override;

    // The start-up steps after the single-instance check: the services, the controller and the
    // first screen; once it is painted, the initialisations it does not need (campaigns,
    // indicators, assets, the backend's session), which the initial load awaits. The failures of
    // the awaited initialisations are logged and start-up goes on.
    QCoro::Task<void> start();

    // Stops the periodic save and waits for the workspace's loads and saves in flight, then ends
    // the application's HTTP requests and analytics sends still in flight, so the services can
    // be destroyed with no task left waiting; the close request has saved the workspace already.
    QCoro::Task<void> shutdown();

    // A link of the application's scheme: it completes a social sign-in or a password reset.
    void onLinkReceived(const QUrl& link);

    ServiceLocator& services() { return services_; }
    // The broker service as the controller, the views and the command receivers use it.
    BrokersServicePort& brokers() { return *brokersPort_; }
    SettingsStore& settings() { return *settings_; }
    // The brokers' OAuth 2 connection: what the OAuth-connected connectors connect through.
    BrokersOAuth2Manager& oauth2() { return *oauth2_; }
    // The API-key dialog as the key-connected connectors ask for keys; none until start has
    // made the controller.
    AuthApiPrompt* apiKeyPrompt() const;
    AppController& controller() { return *controller_; }
    SectionsController& sections() { return *sections_; }
    RootWindowKey& appKey() { return *appKey_; }
    AddInsRepository& addIns() { return *addIns_; }
    UserContextAppearance& appearance() { return *appearance_; }
    AuthenticationAvatarSource& avatars() { return *avatars_; }
    // Makes the SmartHttpClients of the application: each reports to the network service.
    const SmartHttpClientFactory& httpClients() const { return *httpClients_; }
    // What the connectors tell while it lasts; the status bar shows it.
    const std::shared_ptr<NoticeBoard>& notices() const { return notices_; }
    // What every chart view of the application works with: the indicator catalogue and its
    // context events, the repository's event stream, the charting section (the drawing
    // toolbar's templates) and the drawings' clipboard.
    ChartServices chartServices();
    // What the indicators panel, its settings dialog and the script editor work with: the
    // catalogue, the user context's charting section, the application's dialogs and the tour.
    IndicatorViewsServices indicatorViews();
    // A new view of the charting section, on the section's docking tree and chart controllers,
    // which outlive it.
    QWidget* makeChartingSection();
    // The panels of the charting section's fixed areas, on the application's services.
    std::shared_ptr<const ChartingPanelFactory> chartingPanels();
    // What the watch list panel works with: the broker service, the charting section, the
    // application's dialogs, the tour, and the sections for its compact metrics.
    WatchListPanelServices watchListPanel();
    // None until start has shown it.
    AppWidget* view() const;
    bool isStarted() const { return started_; }
    bool areServicesInitialized() const { return servicesInitialized_; }
    // Whether an account service (the backend) is configured, as read when the run started.
    bool hasBackend() const { return hasBackend_; }

signals:
    void servicesInitialized();

private:
    // What the backend is made of; made before the brokers, registered after the commands.
    struct Backend {
        std::unique_ptr<SupabaseService> supabase;
        std::unique_ptr<AuthenticationService> authentication;
        std::unique_ptr<RemoteStorageService> remote;
    };

    void registerServices();
    const std::shared_ptr<SecureStore>& secrets();
    std::shared_ptr<ApplicationProxy> applicationProxy() const;
    Backend makeBackend(LocalVaultService& vault);
    std::unique_ptr<BrokersOAuth2Manager> makeOAuth2Manager(LocalVaultService& vault, SupabaseClient& backend);
    std::unique_ptr<BrokersService> makeBrokers();
    std::shared_ptr<BinanceBrokerSettings> binanceSettings();
    std::unique_ptr<AssetsService> makeAssets(LocalStorageService& local);
    std::unique_ptr<RepositoryService> makeRepository(LocalStorageService& local, BrokersServiceMarket& instruments,
                                                      IndicatorsService& indicators);
    CommandReceiversDependencies commandReceivers(BrokersService& brokers);
    std::unique_ptr<GA4Service> makeAnalytics(LocalVaultService& vault);
    MarketingPostServices campaignPostServices();
    std::unique_ptr<ExperienceService> makeExperience(GA4Service& analytics, AuthenticationService& auth,
                                                      RepositoryService& repository);
    void addDefaultAddIn(const i10nService& texts, DrawingCommandService& drawing);
    void makeViewSupport(RepositoryService& repository, AuthenticationService& auth, IndicatorsService& indicators);
    // The workspace document as the repository holds it; none before the repository is there.
    std::shared_ptr<UserContext> storedUserContext() const;
    // The charting section of the stored workspace; none before it is loaded.
    std::shared_ptr<ChartingSectionContext> chartingSection() const;
    QCoro::Task<void> initializeServices();
    // Resolves once the initialisations after the first frame have ended.
    QCoro::Task<void> whenServicesInitialized();
    void createController();
    AppWidget::Dependencies makeViewDependencies();
    AccountServicesPtr makeAccountServices(AppController& controller, RepositoryService& repository,
                                           AuthenticationService& authentication);
    QCoro::Task<void> showApplication();

    Options options_;
    std::shared_ptr<Clock> clock_;
    std::unique_ptr<SettingsStore> settings_;
    std::shared_ptr<SecureStore> secrets_;
    std::shared_ptr<BinanceBrokerSettings> binanceSettings_;
    bool hasBackend_ = true;
    std::unique_ptr<RootWindowKey> appKey_;
    std::unique_ptr<AddInsRepository> addIns_;
    std::unique_ptr<SmartHttpClientFactory> httpClients_;
    // What the HTTP clients report to: the network service, cleared when this root goes.
    std::shared_ptr<HttpHealthReporter*> httpReporter_;
    std::shared_ptr<NoticeBoard> notices_ = std::make_shared<NoticeBoard>();
    // The live streams' part in the connection state: told by them, and telling them when the
    // network is back (networkBack_).
    std::shared_ptr<StreamHealth> streamHealth_;
    StreamSubscription networkBack_;
    std::shared_ptr<UpdaterProxy> updater_;
    // The links through which the brokers reach the services made after them; they outlive
    // the broker service.
    std::unique_ptr<RepositoryWorkspace> workspace_;
    std::unique_ptr<ExperienceBrokerReport> brokerReport_;
    std::unique_ptr<ApiKeyPromptLink> apiKeyLink_;
    // The ticker icons every connector hands out; made once, before the broker service.
    std::unique_ptr<TradingIconsService> icons_;
    // The registry owns the services; what below refers to them goes first.
    ServiceLocator services_;
    std::unique_ptr<BackendRepositoryStorage> remoteDocuments_;
    std::unique_ptr<BrokersServicePort> brokersPort_;
    std::unique_ptr<BrokersOAuth2Manager> oauth2_;
    std::unique_ptr<OAuth2ManagerPort> oauth2Port_;
    // The backend's server functions, as the Binance relay and the brokers' OAuth 2 connection call them.
    std::shared_ptr<ServerFunctions> backendFunctions_;
    std::unique_ptr<UserContextAppearance> appearance_;
    std::unique_ptr<AuthenticationAvatarSource> avatars_;
    std::unique_ptr<IndicatorContextEventsPort> indicatorEvents_;
    // The copy and paste of drawings, shared by every chart view.
    std::unique_ptr<SystemTextClipboard> textClipboard_;
    std::unique_ptr<DrawingClipboard> drawingClipboard_;
    // What the charts reach of trading, the commands and the active drawing tool.
    std::unique_ptr<ChartTradingPort> chartTrading_;
    std::unique_ptr<ChartCommandsPort> chartCommands_;
    std::unique_ptr<DrawingServiceToolControl> drawingTools_;
    // The charting section's chart controllers and docking tree, made on first use.
    std::unique_ptr<ChartingSectionGlobalState> chartingControllers_;
    std::unique_ptr<DockingLayoutHolders> dockingLayouts_;
    // The script editors' shared engine, made on first use.
    std::shared_ptr<IndicatorEditorEngineSlot> editorEngine_ = std::make_shared<IndicatorEditorEngineSlot>();
    std::unique_ptr<SectionsController> sections_;
    std::unique_ptr<AppController> controller_;
    std::unique_ptr<AuthAPIDialogPrompt> apiKeyPrompt_;
    std::unique_ptr<DesktopWindowSetup> windowSetup_;
    QPointer<AppWidget> view_;
    bool started_ = false;
    bool servicesInitialized_ = false;
    // Links received before the backend's session was back; handled once it is.
    QList<QUrl> pendingLinks_;
};

}  // namespace zt
