#pragma once

#include <QMetaObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/stream/BroadcastStream.h"
#include "models/user/UserAccount.h"
#include "presentation/ports/AppControllerPort.h"
#include "presentation/ports/DialogHostPort.h"
#include "services/backend/AuthEvent.h"

namespace zt {

class ApplicationService;
class AuthenticationService;
class AutoUpdateService;
class BrokerConnectionPort;
class BrokersOAuth2Manager;
class ExperienceService;
class MarketingService;
class RepositoryService;
class RootWindowKey;
class SectionsController;
class SettingsService;
class SettingsStore;

// Ties the account, the workspace and the broker connection together: loads and saves the
// workspace around sign-in and sign-out, connects the broker the user picks, offers to
// reconnect the broker of the previous run, and runs the steps after the first frame and before
// the window closes. It holds the active language and the root window over which dialogs and
// the loading overlay show.
class AppController final : public AppControllerPort, public DialogHostPort {
    Q_OBJECT
public:
    struct Dependencies {
        RootWindowKey& appKey;  // the root window the application view registers
        RepositoryService& repository;
        SectionsController& sections;
        AuthenticationService& authentication;
        BrokerConnectionPort& brokers;
        BrokersOAuth2Manager& oauth2;
        SettingsStore& settings;
        SettingsService& settingsService;
        ExperienceService& experience;
        MarketingService& marketing;
        ApplicationService& application;
        // A new update check for each run of onApplicationStart; none: no check.
        std::function<std::unique_ptr<AutoUpdateService>()> makeAutoUpdate;
        // Closes the window through its close request (which saves the workspace), ends the run
        // and starts the application again; none: nothing.
        std::function<void()> requestRestart;
        // Shows an error briefly over the application's window; none: the log alone tells it.
        std::function<void(const QString&)> showNotice{};
        // Whether an account service (the backend) is configured; none: it is. Without one, the
        // brokers reached by API key connect signed out and the OAuth 2 brokers cannot connect.
        std::function<bool()> backendConfigured{};
    };

    explicit AppController(Dependencies dependencies, QObject* parent = nullptr);
    ~AppController() override;

    // AppControllerPort
    QString locale() const override { return locale_; }
    void setLocale(const QString& locale) override { locale_ = locale; }
    // Re-enters the current section, then posts the application event.
    void notify() override;

    // DialogHostPort: the root window of the application view (inside its theme scope).
    QWidget* rootWindow() const override;

    QCoro::Task<void> onLoadAccount();
    QCoro::Task<void> onSaveAccount();
    QCoro::Task<void> onDisconnect();
    QCoro::Task<void> onConnectWithPassword(QString email, QString password);
    QCoro::Task<void> onConnectWithSocial(AuthenticationProvider provider);
    // Connects the broker: the sign-in error while signed out, else the loading overlay while
    // connecting and a "Warning" when the broker refuses. Without an account service nobody
    // signs in: a broker that signs in through it gets a "Warning" saying so, the others connect.
    QCoro::Task<void> selectBrokerConnector(QString brokerId);
    // After the first frame: the update check, the analytics start, the authentication events.
    QCoro::Task<void> onApplicationStart();
    // Once the workspace's section area has shown its first frame.
    QCoro::Task<void> onApplicationStarted();
    // The close request's steps; the window closes when it ends.
    QCoro::Task<void> onApplicationExit();
    QCoro::Task<void> onGlobalError();
    // Leaves through the window's close request and starts the application again.
    QCoro::Task<void> restartApplication();

    bool isListeningToAuthEvents() const { return authEvents_.isActive(); }

private:
    QCoro::Task<void> setupDefaultWatchlist();
    QCoro::Task<void> tryReconnect();
    bool hasBackend() const { return !deps_.backendConfigured || deps_.backendConfigured(); }
    QCoro::Task<void> onAuthEvent(AuthEvent event);
    void postEvent() { emit applicationEvent(); }

    Dependencies deps_;
    QString locale_ = QStringLiteral("en");
    StreamSubscription authEvents_;
};

}  // namespace zt
