/*
 * Drives the application's life cycle for the UI: start and exit, loading and saving the account,
 * sign-in and sign-out, broker connection and restart. Every service it uses comes through deps_.
 * An account change saves the current workspace first and, except for the social sign-in, loads
 * the account afterwards. onLoadAccount initializes the repository before the sections hear of it.
 * onApplicationStart subscribes to authentication events, and onApplicationStarted offers the
 * broker reconnection.
 */
#include "app/AppController.h"

#include <QPointer>

#include "core/async/Launch.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "pages/workspace/SectionsController.h"
#include "pages/workspace/charting/trading/TradingPanelTexts.h"
#include "presentation/ports/BrokerConnectionPort.h"
#include "presentation/ports/RootWindowKey.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/LoadingOverlay.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "services/application/ApplicationService.h"
#include "services/auto_update/AutoUpdateService.h"
#include "services/backend/AuthenticationService.h"
#include "services/brokers/auth_oauth2/BrokersOAuth2Manager.h"
#include "services/experience/ExperienceService.h"
#include "services/marketing/MarketingService.h"
#include "services/repository/RepositoryService.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsService.h"
#include "services/settings/SettingsStore.h"

namespace zt {

AppController::AppController(Dependencies dependencies, QObject* parent)
    : AppControllerPort(parent), deps_(std::move(dependencies)) {}

AppController::~AppController() = default;

QWidget* AppController::rootWindow() const { return deps_.appKey.rootWindow(); }

// Re-enters the current section, if there is one, then posts the controller's event.
void AppController::notify() {
    if (const auto& current = deps_.sections.currentSectionId()) deps_.sections.onEnteringSection(*current);
    postEvent();
}

// The repository is initialized before the sections hear that the account is loaded, and the
// default watchlists come last.
QCoro::Task<void> AppController::onLoadAccount() {
    co_await deps_.repository.initialize();
    deps_.sections.onApplicationLoaded();
    co_await setupDefaultWatchlist();
}

QCoro::Task<void> AppController::setupDefaultWatchlist() {
    const QString key = QLatin1String(SettingsKeys::hasDefaultWatchlists);
    if (deps_.settings.getBool(key).value_or(false)) co_return;
    // Set first: defaults that fail to apply are not tried again at the next start.
    deps_.settings.setBool(key, true);
    deps_.settings.sync();
    deps_.settingsService.setupDefaultSettings();
}

QCoro::Task<void> AppController::onSaveAccount() {
    if (const auto& current = deps_.sections.currentSectionId()) deps_.sections.onLeavingSection(*current);
    co_await deps_.repository.save();
}

// A save failure of any kind is caught, so the broker disconnection, the sign-out and the reload
// of the signed-out account still run. Failures in those later steps propagate.
QCoro::Task<void> AppController::onDisconnect() {
    std::optional<QString> unsaved;
    try {
        co_await onSaveAccount();
    } catch (...) {
        // The sign-out goes on: the log keeps why, and the user is told.
        unsaved = errorText(std::current_exception());
    }
    if (unsaved) {
        LogService::error(*unsaved, QStringLiteral("Unable to save the workspace"));
        if (deps_.showNotice) deps_.showNotice(appLocalizationsOf(rootWindow()).workspaceNotSaved());
    }
    co_await deps_.brokers.disconnectBroker();
    co_await deps_.authentication.signOut();
    co_await onLoadAccount();
    postEvent();
}

QCoro::Task<void> AppController::onConnectWithPassword(QString email, QString password) {
    co_await onSaveAccount();
    co_await deps_.authentication.signInWithPassword(std::move(email), std::move(password));
    co_await onLoadAccount();
}

// Unlike the password path, this does not load the account itself; onAuthEvent loads it on a
// connected event.
QCoro::Task<void> AppController::onConnectWithSocial(AuthenticationProvider provider) {
    co_await onSaveAccount();
    co_await deps_.authentication.signInWithSocial(provider);
}

QCoro::Task<void> AppController::selectBrokerConnector(QString brokerId) {
    // There are two refusals before connecting. A broker that signs in through the account service
    // needs a backend, and with a backend the user must be signed in.
    if (!hasBackend() && deps_.brokers.signsInThroughAccountService(brokerId)) {
        const QString text = TradingPanelTexts::needsAccountService.in(appLocalizationsOf(rootWindow())).arg(brokerId);
        auto warning = showOkDialog(*this, LocalizedText(TextId::warning), text);
        co_await std::move(warning);
        co_return;
    }
    if (hasBackend() && !deps_.authentication.isSignedIn()) {
        const AppLocalizations& texts = appLocalizationsOf(rootWindow());
        co_await showErrorDialog(*this, LocalizedText(TextId::connectFirstTitle),
                                 texts.connectFirstMessage() + QLatin1Char('\n') + texts.connectFirstDetail());
        co_return;
    }
    // A guarded pointer is used because the overlay may be deleted during the awaits below. There
    // is no overlay without a root window.
    QPointer<LoadingOverlay> overlay = rootWindow() ? LoadingOverlay::of(rootWindow()) : nullptr;
    if (overlay) overlay->showOverlay(LocalizedText(TextId::connectingToTheBroker));
    std::optional<QString> refusal;
    // Errors are stored rather than handled in the catch blocks, because co_await is not allowed
    // inside a handler. This also lets the overlay hide on every path before another error is
    // rethrown or a server refusal is shown as a warning.
    std::exception_ptr failure;
    try {
        co_await deps_.brokers.connectBroker(brokerId);
    } catch (const ServerException& error) {
        refusal = error.toString();
    } catch (...) {
        failure = std::current_exception();
    }
    if (overlay) {
        overlay->setProgressText(std::nullopt);
        overlay->hideOverlay();
    }
    if (failure) std::rethrow_exception(failure);
    if (refusal) {
        co_await showOkDialog(*this, LocalizedText(TextId::warning), *refusal);
        co_return;
    }
    deps_.brokers.notifyConnected();
}

QCoro::Task<void> AppController::onApplicationStart() {
    try {
        // The update check runs only when a factory is given and it returns a service. Its
        // std::exception errors are logged, and start goes on.
        if (deps_.makeAutoUpdate)
            if (std::unique_ptr<AutoUpdateService> updates = deps_.makeAutoUpdate()) co_await updates->autoUpdate();
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Update check"));
    }
    try {
        co_await deps_.experience.onAppStart();
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Application start"));
    }
    // Subscribes once: a second call finds the subscription active and stops here. Each event then
    // runs onAuthEvent as its own launched task.
    if (authEvents_.isActive()) co_return;
    authEvents_ = deps_.authentication.authEvents().listen(
        [this](const AuthEvent& event) { launch(this, onAuthEvent(event), QStringLiteral("Authentication")); });
}

QCoro::Task<void> AppController::onAuthEvent(AuthEvent event) {
    deps_.authentication.isSignedIn();  // refreshes the cached account
    if (event.type != AuthEventType::connected) co_return;
    co_await onLoadAccount();
    postEvent();
}

// Marketing scheduling starts only after the reconnection step, including any dialog, is over.
QCoro::Task<void> AppController::onApplicationStarted() {
    co_await tryReconnect();
    deps_.marketing.startScheduling();
}

QCoro::Task<void> AppController::tryReconnect() {
    const QString stored = co_await deps_.oauth2.getAutoreconnectionProvider();
    // There is nothing to offer without a stored provider or a signed-in user.
    if (stored.isEmpty() || !deps_.authentication.isSignedIn()) co_return;
    YesNoDialogOptions options;
    options.text = LocalizedText(TextId::reconnectMessage);
    options.yesTxt = LocalizedText(TextId::reconnect);
    options.noTxt = LocalizedText(TextId::disconnect);
    // Yes reconnects only if the stored broker id is still known, and leaves it stored either way.
    // No clears the stored provider and disconnects OAuth2.
    if (co_await showYesNoDialog(*this, LocalizedText(TextId::reconnectQuestion), std::move(options))) {
        if (deps_.brokers.brokerIds().contains(stored)) co_await selectBrokerConnector(stored);
        co_return;
    }
    co_await deps_.oauth2.resetAutoreconnectionProvider();
    co_await deps_.oauth2.disconnect();
}

QCoro::Task<void> AppController::onApplicationExit() {
    // The periodic save is stopped first, so none runs alongside the final save.
    deps_.application.stopPeriodicSave();
    std::optional<QString> failure;
    try {
        co_await onSaveAccount();
    } catch (const std::logic_error&) {
        throw;  // a programming error ends the handler
    } catch (const ServerException& error) {
        failure = error.toString();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        LogService::error(*failure, QStringLiteral("Unable to save the workspace"));
        // The failure is always logged, but the error dialog appears only when a root window
        // exists.
        if (rootWindow()) co_await showErrorDialog(*this, LocalizedText(TextId::unexpectedError), *failure);
    }
    // Authentication events stop before the experience service's exit step, whose errors are all
    // ignored.
    authEvents_.cancel();
    try {
        co_await deps_.experience.onApplicationExit();
    } catch (...) {
        // The end of the run is not reported; nothing else depends on it.
    }
}

QCoro::Task<void> AppController::onGlobalError() { co_await restartApplication(); }

QCoro::Task<void> AppController::restartApplication() {
    // The restart leaves through the window's close request, whose steps save the workspace.
    if (deps_.requestRestart) deps_.requestRestart();
    co_return;
}

}  // namespace zt
