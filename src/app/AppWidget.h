#pragma once

#include "pages/account/AccountServices.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/stream/BroadcastStream.h"
#include "pages/marketing/MarketingWPWidget.h"

namespace zt {

class AppControllerPort;
class Clock;
class AppNavigator;
class AppToolbar;
class NavigationStackObserver;
struct MarketingCampaignEvent;
class AvatarSourcePort;
class BrokerConnectionPort;
class AssetsService;
class BrokersService;
class MetricsProvider;
class TradingIconsService;
class DataAnalysisService;
class DialogHostPort;
class FeaturesTourService;
class GA4Service;
class LoadingOverlay;
class MetricsCache;
class NetworkService;
class RepositoryService;
class RootWindowKey;
class RouteGuardProcessor;
class SectionContext;
class SectionsController;
class SectionsSelectorWidget;
class ShowCaseWidget;
class NoticeBoard;
class StatusBar;
class ThemeScope;
class UserAppearancePort;

// The root view: the application's theme and language, the root navigator over the route table
// (registered as the root window, under the application's loading overlay) and the workspace
// home (toolbar, section area, status bar). After its first frame it loads the account and the
// workspace behind the overlay; when that fails it offers to reset the stored workspace and
// restart. Every application event rebuilds it with a fresh theme and route processor; the
// navigator keeps its page.
class AppWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* generalErrorTitle = "General error";
    static constexpr const char* resetQuestion = "do you want to reset it the cache file?";
    static constexpr const char* resetWarning = "Warning: you will loose all your settings.";

    struct Dependencies {
        AppControllerPort& controller;
        RootWindowKey& appKey;
        UserAppearancePort& appearance;
        RepositoryService& repository;
        NetworkService& network;
        BrokerConnectionPort& brokers;
        SectionsController& sections;
        std::function<bool()> isSignedIn;
        // The initial load (the controller's account load), and the reset offered when it fails
        // (every stored document reset, then a restart).
        std::function<QCoro::Task<void>()> loadAccount;
        std::function<QCoro::Task<void>()> resetAndRestart;
        // The account menu's sign-out sequence and the section area's start step.
        std::function<QCoro::Task<void>()> onDisconnect;
        std::function<QCoro::Task<void>()> onApplicationStarted;
        // Awaited after the first frame, before anything else of the start: the services the
        // first screen does not need initialise meanwhile. None: nothing to await.
        std::function<QCoro::Task<void>()> servicesReady;
        std::function<void()> afterFirstFrame;  // runs before the initial load
        GA4Service* analytics = nullptr;
        MetricsCache* metrics = nullptr;
        FeaturesTourService* tour = nullptr;
        AvatarSourcePort* avatars = nullptr;
        std::function<std::optional<QUrl>()> vendorSite;
        std::function<bool(const QUrl&)> openUrl;
        // What the connectors tell while it lasts, shown in the status bar; none: nothing shown.
        NoticeBoard* notices = nullptr;
        // The sections' entries for usage analytics, and the campaigns shown under the side bar.
        std::function<void(const QString&)> onEnterSection;
        BroadcastStream<MarketingCampaignEvent>* campaigns = nullptr;
        // Makes the charting section's view; none: a placeholder stands for it.
        std::function<QWidget*(const SectionContext&)> chartingSectionView;
        // The market of the screener section.
        BrokersService* brokersService = nullptr;
        // Their ticker icons.
        TradingIconsService* icons = nullptr;
        // The metrics section's metrics.
        MetricsProvider* metricsProvider = nullptr;
        // What the journals show.
        DataAnalysisService* dataAnalysis = nullptr;
        // The rates of the journals' assets gadget.
        AssetsService* assets = nullptr;
        // The side bar's hover panel timer; none: the system clock.
        std::shared_ptr<Clock> clock = nullptr;
        // What the campaign popups load their posts with.
        MarketingPostServices campaignPosts;
        // What the account pages call beyond the navigation, which this view adds; none: nothing.
        AccountServicesPtr account;
    };

    explicit AppWidget(Dependencies dependencies, QWidget* parent = nullptr);
    ~AppWidget() override;

    ThemeScope* scope() const { return scope_; }
    LoadingOverlay* overlay() const { return overlay_; }
    AppNavigator* navigator() const { return navigator_; }
    // The pages on the navigator's stack, as the breadcrumb shows them.
    NavigationStackObserver* navigationObserver() const { return navigationObserver_; }
    QWidget* home() const { return home_; }
    ShowCaseWidget* tourRoot() const { return tourRoot_; }
    AppToolbar* toolbar() const { return toolbar_; }
    StatusBar* statusBar() const { return statusBar_; }
    // None until the initial load has ended.
    SectionsSelectorWidget* sectionArea() const;
    bool isAccountLoaded() const { return loaded_; }
    bool isInitialLoadFinished() const { return finished_; }
    int rebuildCount() const { return rebuildCount_; }
    const RouteGuardProcessor& routeProcessor() const { return *processor_; }

    // Opens the route (with its query) on the navigator; false when no page is made for it.
    bool pushRoute(const QString& name, const QVariant& arguments = {});
    void rebuild();

signals:
    void accountLoaded();
    void initialLoadFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHome();
    QCoro::Task<void> onFirstFrame();
    QCoro::Task<void> initializeApp();
    void showSectionArea();

    Dependencies deps_;
    ThemeScope* scope_;
    LoadingOverlay* overlay_;
    AppNavigator* navigator_;
    NavigationStackObserver* navigationObserver_;
    QPointer<QWidget> home_;
    ShowCaseWidget* tourRoot_ = nullptr;
    AppToolbar* toolbar_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    QWidget* sectionSlot_ = nullptr;
    QPointer<SectionsSelectorWidget> sections_;
    std::shared_ptr<const RouteGuardProcessor> processor_;
    StreamSubscription repositoryEvents_;
    bool firstFrameSeen_ = false;
    bool loaded_ = false;
    bool finished_ = false;
    int rebuildCount_ = 0;
};

}  // namespace zt
