#include "services/google/GA4Service.h"

namespace zt {

GA4Session& GA4Service::createSession() {
    if (!session_) session_.emplace();
    return *session_;
}

QCoro::Task<void> GA4Service::sendEvent(QString, Json) { co_return; }

}  // namespace zt
