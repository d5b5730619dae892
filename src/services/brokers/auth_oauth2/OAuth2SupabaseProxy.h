#pragma once

#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/async/Completer.h"
#include "core/http/ServerFunctions.h"
#include "core/system/Clock.h"
#include "services/brokers/auth_oauth2/base/OAuth2Response.h"

namespace zt {

// Waits for the code of one authorisation: opens the broker's page in the browser and polls
// the backend, which keeps the code the broker redirected with under the request's state.
class OAuth2SupabaseProxy {
public:
    static constexpr const char* getCodeFunction = "oauth2_handler/oauth_get_code";
    static constexpr std::chrono::milliseconds pollInterval{2000};
    static constexpr std::chrono::milliseconds pollTimeout{300000};
    static constexpr const char* timeoutText = "Timeout reached while waiting for OAuth code";
    static constexpr const char* cancelledText = "The authorisation was cancelled";
    static constexpr const char* pollingInProgressText = "Polling is already in progress for this client.";
    static constexpr const char* pollingNotStartedText = "Polling has not been started. Call startPolling first.";

    using UrlOpener = std::function<bool(const QUrl&)>;
    using OnToken = std::function<void(const AccessTokenResponse&)>;
    using Exchange = std::function<QCoro::Task<AccessTokenResponse>(QString code)>;

    // urlOpener: none opens the system browser.
    OAuth2SupabaseProxy(std::shared_ptr<ServerFunctions> functions, std::shared_ptr<Clock> clock, UrlOpener urlOpener);
    // Cancels a wait in progress.
    ~OAuth2SupabaseProxy();

    // Polls for the state of the address, opens it, waits for the code (at most 300 s), turns
    // it into a token with exchange and hands that to onToken.
    QCoro::Task<AccessTokenResponse> start(QUrl url, OnToken onToken, Exchange exchange);
    // Ends the wait: start fails with "The authorisation was cancelled" and no poll follows.
    void cancel();
    bool isPending() const;

private:
    struct Outcome {
        std::optional<QString> code;
        std::exception_ptr error;
    };
    struct State {
        std::shared_ptr<ServerFunctions> functions;
        std::shared_ptr<Clock> clock;
        std::optional<Completer<Outcome>> pendingCode;
        bool cancelled = false;
    };

    void startPolling(const QString& state);
    QCoro::Task<QString> waitForCode();
    static QCoro::Task<> pollForCode(std::shared_ptr<State> state, QString requestState);
    static QCoro::Task<std::optional<QString>> fetchCodeFromServer(std::shared_ptr<ServerFunctions> functions,
                                                                   QString requestState);

    std::shared_ptr<State> state_;
    UrlOpener urlOpener_;
};

}  // namespace zt
