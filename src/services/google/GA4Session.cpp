/*
 * Stamps each event with the run's session data and sends it through one proxy. The constructor
 * fixes the start time and session id from the clock. sendEvent builds the parameters, returns
 * none when configuration or secret is missing, settles the client and user ids, then sets up the
 * proxy just before sending.
 */
#include "services/google/GA4Session.h"

#include <nlohmann/json.hpp>

#include "core/system/Clock.h"
#include "core/system/Uuid.h"
#include "services/google/DeviceIdProvider.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

namespace zt {

GA4Session::GA4Session(std::shared_ptr<const GA4SessionContext> context)
    : context_(std::move(context)),
      startTime_(QDateTime::fromMSecsSinceEpoch(context_->clock ? context_->clock->nowMs() : 0, Qt::UTC)),
      sessionId_(startTime_.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z')),
      proxy_(context_->http, context_->config, context_->userAgent, context_->stop) {}

Json GA4Session::buildParameters(const Json& parameters) const {
    Json built = Json::object();
    const qint64 now = context_->clock ? context_->clock->nowMs() : 0;
    // Milliseconds since the session start; without a clock this is 0 - 0, which is 0.
    built["engagement_time_msec"] = now - startTime_.toMSecsSinceEpoch();
    built["session_id"] = sessionId_.toStdString();
    if (parameters.is_object())
        for (const auto& [key, value] : parameters.items()) built[key] = value;
    return built;
}

void GA4Session::insureUserId() {
    // A user id already set is kept, and without a settings store it stays "".
    if (!userId.isEmpty() || !context_->settings) return;
    const QString key = QLatin1String(SettingsKeys::ga4UserId);
    if (const std::optional<QString> stored = context_->settings->getString(key); stored && !stored->isEmpty()) {
        userId = *stored;
        return;
    }
    // A new UUID is stored and synced so that later runs send the same user id.
    const QString id = Uuid::v4();
    context_->settings->setString(key, id);
    context_->settings->sync();
    userId = id;
}

QCoro::Task<std::optional<HttpResponse>> GA4Session::sendEvent(std::shared_ptr<GA4Session> session, QString name,
                                                               Json parameters) {
    const std::shared_ptr<const GA4SessionContext> context = session->context_;
    Json built = session->buildParameters(parameters);
    if (!context->http || !context->config.collectUrl || context->config.measurementId.isEmpty() ||
        !context->apiSecret)
        co_return std::nullopt;
    // The secret is fetched again for every send, and an empty one sends nothing.
    const std::optional<QString> secret = co_await context->apiSecret();
    if (!secret || secret->isEmpty()) co_return std::nullopt;
    const QString clientId = context->devices ? context->devices->getDeviceId() : QString();
    session->insureUserId();
    // The session's single proxy is set up again for each send; the proxy copies its request
    // before its first wait.
    session->proxy_.setup(*secret, session->userId, clientId);
    HttpResponse response = co_await session->proxy_.sendEvent(name, built);
    co_return response;
}

}  // namespace zt
