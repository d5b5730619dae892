/*
 * Maps each usage event to the name text sent with it.
 */
#include "services/google/GA4ServiceEvents.h"

namespace zt {

QString ga4EventName(GA4ServiceEvents event) {
    switch (event) {
    case GA4ServiceEvents::app_launch: return QStringLiteral("app_launch");
    case GA4ServiceEvents::app_user_login: return QStringLiteral("app_user_login");
    case GA4ServiceEvents::app_user_registration: return QStringLiteral("app_user_registration");
    case GA4ServiceEvents::app_user_reset_password: return QStringLiteral("app_user_reset_password");
    case GA4ServiceEvents::app_broker_engagement: return QStringLiteral("app_broker_engagement");
    case GA4ServiceEvents::app_completed: return QStringLiteral("app_completed");
    }
    // Reached only by a value outside the enumerators, which gives "".
    return QString();
}

}  // namespace zt
