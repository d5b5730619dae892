/*
 * Builds the root view and runs its start. The constructor puts the navigator under a loading
 * overlay inside a theme scope, registers the navigator as the root window, installs a route
 * processor and opens the home route. rebuild installs a fresh route processor when the controller
 * posts its application event or the repository reports a load, and the navigator keeps its stack.
 * The first show defers onFirstFrame to a later event-loop turn. It awaits the services, runs
 * afterFirstFrame, and then initializeApp loads the workspace behind the overlay, fills the home's
 * section slot and, on failure, asks whether to reset.
 */
#include "app/AppWidget.h"

#include <QTimer>
#include <QVBoxLayout>

#include "app/routes/AppNavigator.h"
#include "app/routes/AppRoutes.h"
#include "core/async/Launch.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "l10n/AppLocalizations.h"
#include "pages/home/AppToolbar.h"
#include "pages/home/StatusBar.h"
#include "pages/account/SitePage.h"
#include "pages/navigation/NavigationStackObserver.h"
#include "pages/navigation/PageNavigationWidget.h"
#include "pages/onboarding/FeaturesTourService.h"
#include "pages/workspace/PageWidget.h"
#include "pages/workspace/SectionsSelectorWidget.h"
#include "presentation/ports/AppControllerPort.h"
#include "presentation/ports/RootWindowKey.h"
#include "presentation/ports/UserAppearancePort.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/LoadingOverlay.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/showcaseview/ShowCaseWidget.h"
#include "services/google/GA4Service.h"
#include "services/repository/RepositoryService.h"

namespace zt {

namespace {

// The side bar's journal entry as the target of the tour's journal step; none without a tour.
std::function<QWidget*(QWidget*)> journalTourTarget(FeaturesTourService* tour) {
    // With no tour the empty function leaves the journal entry unwrapped. With a tour, each call
    // builds the tour's journal step around the view it is given.
    if (!tour) return {};
    return [tour](QWidget* view) { return tour->build(FeaturesTourServiceStep::journal_access, view); };
}

// The account load, then the workspace's "loaded" event, the stored language and the analytics
// user.
QCoro::Task<void> loadWorkspace(AppWidget::Dependencies deps) {
    // The account load is optional, but the repository's onReady runs either way, so the language
    // and user id below come from whatever context the repository holds at that point.
    if (deps.loadAccount) co_await deps.loadAccount();
    deps.repository.onReady();
    // A stored language the application does not have opens in English.
    const QString stored = deps.appearance.locale();
    // A stored value that isSupported accepts is narrowed to its language code by languageCodeOf.
    // Any other value sets English.
    deps.controller.setLocale(AppLocalizations::isSupported(stored) ? AppLocalizations::languageCodeOf(stored)
                                                                    : QStringLiteral("en"));
    // The analytics user is set only when the repository has a user id and an analytics service
    // was given.
    if (const std::optional<QString> userId = deps.repository.getUserId(); userId && deps.analytics)
        deps.analytics->setUserId(*userId);
}

}  // namespace

// The dependencies are moved into deps_ first, so every later line reads them from deps_ and never
// from the moved-from argument.
AppWidget::AppWidget(Dependencies dependencies, QWidget* parent) : QWidget(parent), deps_(std::move(dependencies)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The scope starts with the root theme and the English texts. followApplication further down
    // makes it track the controller's language and the user's appearance.
    scope_ = new ThemeScope(ThemeBuilder::root(), &AppLocalizations::english());
    layout->addWidget(scope_);
    navigator_ = new AppNavigator();
    // The observer is a child of this widget, so it lives as long as the view and the breadcrumbs
    // built later can hold a reference to it.
    navigationObserver_ = new NavigationStackObserver(this);
    navigationObserver_->setNavigator(navigator_);
    // Both signals are forwarded, so the observer's list mirrors every push and pop on the
    // navigator.
    connect(navigator_, &AppNavigator::routePushed, navigationObserver_, &NavigationStackObserver::didPush);
    connect(navigator_, &AppNavigator::routePopped, navigationObserver_, &NavigationStackObserver::didPop);
    // The account and onboarding pages show the breadcrumb above their content.
    connect(navigator_, &AppNavigator::routePushed, this, [this](QWidget* page, const QString&) {
        // Only a SitePage that has no bar yet gets one. A page that already has a bar keeps it,
        // and a second breadcrumb is never stacked on it.
        if (auto* site = qobject_cast<SitePage*>(page); site && !site->navigationBar())
            site->setNavigationBar(new PageNavigationWidget(*navigationObserver_));
    });
    // The overlay wraps the navigator and the scope shows the overlay, so the loading cover lies
    // over whichever page is on top.
    overlay_ = new LoadingOverlay(navigator_);
    scope_->setContent(overlay_);
    // Dialogs opened elsewhere through the root window key attach to the navigator, inside the
    // theme scope.
    deps_.appKey.setRootWindow(navigator_);
    scope_->followApplication(&deps_.controller, &deps_.appearance);
    // Every application event from the controller, such as the one notify posts, reinstalls the
    // route processor.
    connect(&deps_.controller, &AppControllerPort::applicationEvent, this, &AppWidget::rebuild);
    // Only the loaded event is acted on. It hides the overlay, rebuilds the theme from the
    // application and then the route processor. The subscription is cancelled in the destructor,
    // so this lambda cannot run on a destroyed widget.
    repositoryEvents_ = deps_.repository.events().listen([this](const RepositoryEvent& event) {
        if (event.type != RepositoryEventType::loaded) return;
        overlay_->hideOverlay();
        scope_->rebuildFromApplication();
        rebuild();
    });
    // The route processor is installed before the first push, so the navigator has a page maker
    // when the home route is opened.
    rebuild();
    pushRoute(QLatin1String(AppRoutePaths::home));
}

// The subscription is cancelled before the members go, so no repository event reaches the lambda
// that captured this.
AppWidget::~AppWidget() { repositoryEvents_.cancel(); }

SectionsSelectorWidget* AppWidget::sectionArea() const { return sections_.data(); }

bool AppWidget::pushRoute(const QString& name, const QVariant& arguments) {
    return navigator_->pushNamed(name, arguments);
}

// rebuildCount_ counts every call, whether it came from the constructor, a controller event or a
// repository load.
void AppWidget::rebuild() {
    ++rebuildCount_;
    // Each callback checks the guarded pointer. The callbacks can outlive the widget through the
    // processor and the account services, and once the widget is gone they do nothing.
    QPointer<AppWidget> self(this);
    // The account services are a shared copy of those given, or a default object when none were
    // given. The navigation callbacks are set on the copy, and the caller's object keeps its own.
    auto account = std::make_shared<AccountServices>(deps_.account ? *deps_.account : AccountServices());
    account->openRoute = [self](QString route) {
        if (self) self->pushRoute(route);
    };
    account->closeAccountPages = [self] {
        // This pops back to the bottom page of the stack and leaves that page showing. With an
        // empty stack it does nothing.
        if (self && self->navigator_->count() > 0) self->navigator_->popUntil(self->navigator_->widget(0));
    };
    account->isKnownRoute = [](QString route) { return isAppRoute(route); };
    // The top page is popped before the push, so the new route takes its place instead of stacking
    // on it.
    account->replaceRoute = [self](QString route) {
        if (!self) return;
        self->navigator_->pop();
        self->pushRoute(route);
    };
    // The home builder is called by the processor when the home route is opened. It returns the
    // cached home, or nullptr once the widget is gone.
    processor_ = std::make_shared<RouteGuardProcessor>(appRoutes(
        {deps_.isSignedIn, [self]() -> QWidget* { return self ? self->buildHome() : nullptr; }, std::move(account)}));
    navigator_->setRouteProcessor(processor_);
}

QWidget* AppWidget::buildHome() {
    // The home is built once and cached. home_ is a QPointer, so if the page is destroyed, the
    // next call builds a new one.
    if (home_) return home_;
    QPointer<AppWidget> self(this);
    // The account menu receives the signed-in check, the sign-out sequence, route opening through
    // the guarded pointer, and whether an account service exists. That last value is true when no
    // account services were given.
    AppToolbar::Dependencies toolbar{deps_.controller,
                                     deps_.appearance,
                                     deps_.appKey,
                                     [&repository = deps_.repository]() -> UserContext& { return repository.userContext(); },
                                     deps_.sections,
                                     deps_.metrics,
                                     deps_.tour,
                                     deps_.vendorSite,
                                     deps_.openUrl,
                                     {deps_.avatars, deps_.isSignedIn, deps_.onDisconnect,
                                      [self](const QString& route) {
                                          if (self) self->pushRoute(route);
                                      },
                                      !deps_.account || deps_.account->accountService}};
    // The tour root's builder makes one column: the toolbar on top, the section slot and the
    // status bar. The toolbar and the status bar each sit inside a first-level panel theme.
    tourRoot_ = new ShowCaseWidget([&](QWidget*) {
        auto* column = new QWidget();
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        toolbar_ = new AppToolbar(toolbar);
        layout->addWidget(new PanelTheme(PanelThemeLevel::level1, toolbar_));
        sectionSlot_ = new QWidget();
        auto* slotLayout = new QVBoxLayout(sectionSlot_);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        // Stretch factor 1 lets the section slot take all the height the toolbar and the status
        // bar leave.
        layout->addWidget(sectionSlot_, 1);
        statusBar_ = new StatusBar(deps_.network, &deps_.controller, deps_.notices);
        layout->addWidget(new PanelTheme(PanelThemeLevel::level1, statusBar_));
        return column;
    });
    home_ = new PageWidget(tourRoot_);
    return home_;
}

void AppWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show starts the load. Hiding and showing the view again starts nothing more.
    if (firstFrameSeen_) return;
    firstFrameSeen_ = true;
    // A zero-delay single shot runs after the current event processing, so the first frame can
    // paint before the load starts. The task is launched with this widget as its context and the
    // "Initial load" label.
    QTimer::singleShot(0, this, [this] { launch(this, onFirstFrame(), QStringLiteral("Initial load")); });
}

QCoro::Task<void> AppWidget::onFirstFrame() {
    QPointer<AppWidget> self(this);
    // The function is copied into the coroutine frame before the await, so the awaited task does
    // not depend on deps_ while the widget may be destroyed.
    const std::function<QCoro::Task<void>()> servicesReady = deps_.servicesReady;
    if (servicesReady) co_await servicesReady();
    // If the widget was destroyed while the services were getting ready, nothing more of the start
    // runs.
    if (!self) co_return;
    if (self->deps_.afterFirstFrame) self->deps_.afterFirstFrame();
    co_await self->initializeApp();
}

QCoro::Task<void> AppWidget::initializeApp() {
    QPointer<AppWidget> self(this);
    // This copy lives in the coroutine frame. The notify call, the dialog and the reset after the
    // last self check read it and not the widget.
    const Dependencies deps = deps_;
    overlay_->showOverlay();
    std::exception_ptr failure;
    // Any exception from the load is caught and kept, so the overlay is hidden and the section
    // area shown whether the load worked or not.
    try {
        co_await loadWorkspace(deps);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    overlay_->hideOverlay();
    showSectionArea();
    // finished_ and initialLoadFinished are set in both cases. loaded_ and accountLoaded follow
    // success only, after notify has re-entered the section.
    loaded_ = !failure;
    finished_ = true;
    if (loaded_) {
        deps.controller.notify();
        emit accountLoaded();
    }
    emit initialLoadFinished();
    if (!failure) co_return;

    // On failure the error is logged, and the yes/no question joins the error text with the fixed
    // reset question and warning. A yes runs resetAndRestart only when one was given.
    const QString error = errorText(failure);
    LogService::error(error, QStringLiteral("Unable to load the workspace"));
    YesNoDialogOptions question;
    question.text = error + QStringLiteral("\n\n") + QLatin1String(resetQuestion) + QStringLiteral("\n\n") +
                    QLatin1String(resetWarning);
    const bool reset = co_await showYesNoDialog(deps.appKey, LocalizedText(generalErrorTitle), std::move(question));
    if (reset && deps.resetAndRestart) co_await deps.resetAndRestart();
}

void AppWidget::showSectionArea() {
    // The section area is built once and only after buildHome has made the slot. A second call, or
    // a call before the home exists, does nothing.
    if (sections_ || !sectionSlot_) return;
    RepositoryService& repository = deps_.repository;
    // The repository is captured by reference in the user-context and save lambdas, so it has to
    // outlive the section area.
    sections_ = new SectionsSelectorWidget({
        .network = deps_.network,
        .brokers = deps_.brokers,
        .onApplicationStarted = deps_.onApplicationStarted,
        .sections = &deps_.sections,
        .userContext = [&repository]() -> UserContext& { return repository.userContext(); },
        .saveLocal = [&repository] { return repository.saveLocal(); },
        .onEnterSection = deps_.onEnterSection,
        .campaigns = deps_.campaigns,
        .dialogs = &deps_.appKey,
        .vendorSite = deps_.vendorSite,
        .makeSectionView = {},
        .chartingSectionView = deps_.chartingSectionView,
        .clock = deps_.clock,
        .brokersService = deps_.brokersService,
        .icons = deps_.icons,
        .metrics = deps_.metricsProvider,
        .openUrl = deps_.openUrl,
        .dataAnalysis = deps_.dataAnalysis,
        .assets = deps_.assets,
        .campaignPosts = deps_.campaignPosts,
        .wrapJournalEntry = journalTourTarget(deps_.tour),
    });
    sectionSlot_->layout()->addWidget(sections_);
}

}  // namespace zt
