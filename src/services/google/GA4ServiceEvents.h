#pragma once

#include <QString>

namespace zt {

// The usage events. The name sent is the value's own name.
enum class GA4ServiceEvents {
    app_launch,
    app_user_login,
    app_user_registration,
    app_user_reset_password,
    app_broker_engagement,
    app_completed,
};

QString ga4EventName(GA4ServiceEvents event);

}  // namespace zt
