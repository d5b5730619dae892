#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/json/Json.h"

namespace zt {

// The analytics session: the signed-in user's identifier, set by the application view.
struct GA4Session {
    std::optional<QString> userId;
};

// The analytics service of the GA4 Measurement Protocol. This build sends no events: they are
// accepted and dropped.
class GA4Service {
public:
    GA4Service() = default;

    // Creates the session when there is none.
    GA4Session& createSession();
    const std::optional<GA4Session>& session() const { return session_; }

    QCoro::Task<void> sendEvent(QString name, Json parameters);

private:
    std::optional<GA4Session> session_;
};

}  // namespace zt
