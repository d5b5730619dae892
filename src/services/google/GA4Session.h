#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/http/HttpMessages.h"
#include "core/json/Json.h"
#include "services/google/GA4ServiceProxy.h"

namespace zt {

class Cancellation;
class Clock;
class DeviceIdProvider;
class SettingsStore;

// What a session needs of the application, shared by the service and its sends in flight.
struct GA4SessionContext {
    std::shared_ptr<HttpClient> http;
    SettingsStore* settings = nullptr;
    GA4Settings config;
    std::function<QCoro::Task<std::optional<QString>>()> apiSecret;  // the vault's value
    std::shared_ptr<Clock> clock;
    std::shared_ptr<DeviceIdProvider> devices;
    QByteArray userAgent;
    // Ends the sends in flight; the service makes its own.
    std::shared_ptr<Cancellation> stop;
};

// The analytics session of one run: its start, its id and the user id of its events.
class GA4Session {
public:
    GA4Session(std::shared_ptr<const GA4SessionContext> context);

    // "" until set or settled.
    QString userId;
    const QDateTime& startTime() const { return startTime_; }
    const QString& sessionId() const { return sessionId_; }

    // The event's parameters: "engagement_time_msec", "session_id", then the caller's (a caller
    // key equal to one of the two replaces its value in place).
    Json buildParameters(const Json& parameters) const;

    // Sends one event; none without a complete configuration (nothing is sent then).
    static QCoro::Task<std::optional<HttpResponse>> sendEvent(std::shared_ptr<GA4Session> session, QString name,
                                                              Json parameters);

private:
    void insureUserId();

    std::shared_ptr<const GA4SessionContext> context_;
    QDateTime startTime_;
    QString sessionId_;
    GA4ServiceProxy proxy_;
};

}  // namespace zt
