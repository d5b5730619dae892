/*
 * Runs one authorisation at a time: start opens the broker's page, a detached pollForCode asks the
 * backend every 2 s for the code stored under the request's state, and start awaits that code
 * through a Completer before exchanging it for a token. Everything the poll touches lives in a
 * shared State, so the poll can keep running safely after the proxy is gone. cancel and the
 * destructor set the cancelled flag and fail a pending wait.
 */
#include "services/brokers/auth_oauth2/OAuth2SupabaseProxy.h"

#include <QDesktopServices>
#include <QUrlQuery>

#include "core/async/Launch.h"
#include "core/result/ServerException.h"
#include "services/brokers/auth_oauth2/BrokersOAuth2Utils.h"

namespace zt {

OAuth2SupabaseProxy::OAuth2SupabaseProxy(std::shared_ptr<ServerFunctions> functions, std::shared_ptr<Clock> clock,
                                         UrlOpener urlOpener)
    : state_(std::make_shared<State>()), urlOpener_(std::move(urlOpener)) {
    state_->functions = std::move(functions);
    // Without an injected clock the system clock is used for timing and sleeping.
    state_->clock = clock ? std::move(clock) : Clock::system();
}

// Fails a wait in progress instead of leaving start suspended, and the shared cancelled flag stops
// the poll.
OAuth2SupabaseProxy::~OAuth2SupabaseProxy() { cancel(); }

bool OAuth2SupabaseProxy::isPending() const {
    // True only between startPolling and the Outcome's completion, so a new authorisation may
    // start once the previous one has finished.
    return state_->pendingCode && !state_->pendingCode->isCompleted();
}

void OAuth2SupabaseProxy::cancel() {
    state_->cancelled = true;
    if (isPending())
        state_->pendingCode->complete({std::nullopt, std::make_exception_ptr(OAuth2Exception(QLatin1String(cancelledText)))});
}

void OAuth2SupabaseProxy::startPolling(const QString& requestState) {
    // Only one wait per proxy at a time.
    if (isPending()) throw OAuth2Exception(QLatin1String(pollingInProgressText));
    // Replaces any earlier, already completed Completer with a fresh one.
    state_->pendingCode.emplace();
    launch(state_, pollForCode(state_, requestState), QStringLiteral("OAuth code poll"));
}

QCoro::Task<QString> OAuth2SupabaseProxy::waitForCode() {
    if (!state_->pendingCode) throw OAuth2Exception(QLatin1String(pollingNotStartedText));
    // The local copy keeps State alive across the suspension, even if the proxy is destroyed
    // meanwhile.
    auto state = state_;
    Outcome outcome = co_await state->pendingCode->future();
    if (outcome.error) std::rethrow_exception(outcome.error);
    co_return *outcome.code;
}

QCoro::Task<AccessTokenResponse> OAuth2SupabaseProxy::start(QUrl url, OnToken onToken, Exchange exchange) {
    // The backend keys the code by this "state" query item; it is empty when the address has none.
    const QString requestState = QUrlQuery(url).queryItemValue(QStringLiteral("state"));
    // Polling is set up before the page opens, so a failed open can end it through cancel.
    startPolling(requestState);
    const bool opened = urlOpener_ ? urlOpener_(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        cancel();
        throw OAuth2Exception(QStringLiteral("Unable to open the broker's authorisation page"));
    }
    const QString code = co_await waitForCode();
    // onToken runs only after the exchange succeeds, and an exchange error propagates to the
    // caller.
    AccessTokenResponse token = co_await exchange(code);
    if (onToken) onToken(token);
    co_return token;
}

QCoro::Task<std::optional<QString>> OAuth2SupabaseProxy::fetchCodeFromServer(std::shared_ptr<ServerFunctions> functions,
                                                                              QString requestState) {
    const Json body{{"state", requestState.toStdString()}};
    const ServerFunctionReply reply =
        co_await functions->invokeAsSignedInUser(QLatin1String(getCodeFunction), body);
    // 204 means the broker has not redirected yet, so polling goes on.
    if (reply.status == 204) co_return std::nullopt;
    if (reply.status != 200)
        throw ServerException(QStringLiteral("Unexpected response: ") + redactedText(reply.data));
    // A 200 reply that is not an object, or has no string "code", also counts as not yet.
    const auto code = reply.data.is_object() ? reply.data.find("code") : reply.data.end();
    if (code == reply.data.end() || !code->is_string()) co_return std::nullopt;
    co_return QString::fromStdString(code->get<std::string>());
}

QCoro::Task<> OAuth2SupabaseProxy::pollForCode(std::shared_ptr<State> state, QString requestState) {
    const qint64 started = state->clock->nowMs();
    Completer<Outcome> pending = *state->pendingCode;  // shares its state
    while (!state->cancelled && !pending.isCompleted()) {
        // The deadline is 300000 ms from the first poll; with 2 s sleeps that allows at most about
        // 150 polls.
        if (state->clock->nowMs() - started > pollTimeout.count()) break;
        std::optional<QString> code;
        std::exception_ptr error;
        try {
            code = co_await fetchCodeFromServer(state->functions, requestState);
        } catch (const std::exception& e) {
            // The first failed request ends the wait with no retry, and safeErrorText keeps any
            // token or code out of the message.
            error = std::make_exception_ptr(ServerException(BrokersOAuth2Utils::safeErrorText(e)));
        }
        if (error || code) {
            pending.complete({code, error});
            co_return;
        }
        co_await state->clock->sleep(pollInterval);
    }
    // Reached when the loop ends without a code, normally by the timeout.
    pending.complete({std::nullopt, std::make_exception_ptr(ServerException(QLatin1String(timeoutText)))});
}

}  // namespace zt
