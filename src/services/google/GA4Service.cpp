/*
 * Owns one shared, immutable context with its own Cancellation, plus a single GA4Session that is
 * created on first use. sendEvent and post both go through GA4Session::sendEvent while holding the
 * session by shared pointer, so a send in flight outlives any change to session_. shutdown, which
 * the destructor also calls, cancels through the context's stop.
 */
#include "services/google/GA4Service.h"

#include "core/async/Cancellation.h"
#include "core/async/Launch.h"
#include "core/http/HttpErrors.h"
#include "core/log/LogService.h"

namespace zt {

namespace {
std::shared_ptr<const GA4SessionContext> contextOf(GA4SessionContext dependencies) {
    // Any stop passed in is replaced by a new Cancellation, so shutdown cancels only this
    // service's sends.
    dependencies.stop = std::make_shared<Cancellation>();
    return std::make_shared<const GA4SessionContext>(std::move(dependencies));
}
}  // namespace

GA4Service::GA4Service() : context_(contextOf({})) {}

GA4Service::GA4Service(Dependencies dependencies) : context_(contextOf(std::move(dependencies))) {}

GA4Service::~GA4Service() { shutdown(); }

void GA4Service::shutdown() { context_->stop->cancel(); }

GA4Session& GA4Service::createSession() {
    // A single session per service, kept for the whole run.
    if (!session_) session_ = std::make_shared<GA4Session>(context_);
    return *session_;
}

void GA4Service::setUserId(const QString& userId) { createSession().userId = userId; }

QCoro::Task<std::optional<HttpResponse>> GA4Service::sendEvent(GA4ServiceEvents event, Json parameters) {
    createSession();
    // The local copy keeps the session alive across the wait.
    std::shared_ptr<GA4Session> session = session_;
    std::optional<HttpResponse> response = co_await GA4Session::sendEvent(session, ga4EventName(event), parameters);
    co_return response;
}

void GA4Service::post(GA4ServiceEvents event, Json parameters) {
    createSession();
    // The send holds the session; the service's shut-down ends it at the latest.
    auto send = [](std::shared_ptr<GA4Session> session, QString name, Json params) -> QCoro::Task<> {
        try {
            co_await GA4Session::sendEvent(std::move(session), std::move(name), std::move(params));
        } catch (const HttpCancelledError&) {
            // The service shut down: the event is dropped.
        }
    };
    // The event name is resolved and the parameters moved in before the launch, so nothing refers
    // back to the caller.
    launch(session_, send(session_, ga4EventName(event), std::move(parameters)), QStringLiteral("GA4"));
}

}  // namespace zt
