/*
 * Reads the backend address and anonymous key, trimming each value and preferring the environment
 * over the settings file.
 */
#include "services/backend/BackendSettings.h"

#include <QSettings>

namespace zt {

namespace {

QString configured(const QSettings& settings, const char* key, const char* variable) {
    // A variable holding only spaces trims to empty and falls through, so ZT_BACKEND_URL=" "
    // leaves backend_url in effect.
    const QString fromEnvironment = qEnvironmentVariable(variable).trimmed();
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return settings.value(QLatin1String(key)).toString().trimmed();
}

}  // namespace

BackendSettings BackendSettings::load(const QSettings& settings) {
    BackendSettings result;
    // An empty value gives an empty QUrl, and isConfigured then answers false.
    result.url = QUrl(configured(settings, urlKey, urlVariable));
    result.anonKey = configured(settings, anonKeyKey, anonKeyVariable);
    return result;
}

}  // namespace zt
