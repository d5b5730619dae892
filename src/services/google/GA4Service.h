#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/http/HttpMessages.h"
#include "core/json/Json.h"
#include "services/google/GA4ServiceEvents.h"
#include "services/google/GA4Session.h"

namespace zt {

// The usage events of the terminal, one Measurement Protocol request each. Nothing is sent
// while the collection address, the measurement id or the API secret is missing.
class GA4Service {
public:
    using Dependencies = GA4SessionContext;

    // No dependencies: a service that sends nothing.
    GA4Service();
    explicit GA4Service(Dependencies dependencies);
    // Shuts down.
    ~GA4Service();
    GA4Service(const GA4Service&) = delete;
    GA4Service& operator=(const GA4Service&) = delete;

    // Sends one event; completes with the response (none when nothing was sent), fails with the
    // transport's error or "Wrong call to GA4".
    QCoro::Task<std::optional<HttpResponse>> sendEvent(GA4ServiceEvents event, Json parameters = {});
    // Sends without waiting; a failure is logged.
    void post(GA4ServiceEvents event, Json parameters = {});

    // Sets the user id of every later event of the run.
    void setUserId(const QString& userId);
    // Ends the sends in flight (they fail with HttpCancelledError) and every later one.
    void shutdown();
    const GA4Session* session() const { return session_.get(); }

private:
    GA4Session& createSession();

    std::shared_ptr<const GA4SessionContext> context_;
    std::shared_ptr<GA4Session> session_;
};

}  // namespace zt
