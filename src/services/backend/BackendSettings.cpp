#include "services/backend/BackendSettings.h"

#include <QSettings>

namespace zt {

const QString BackendSettings::defaultUrl = QStringLiteral("https://zentrel-trading.supabase.co");
// The public key of the hosted backend: it identifies the application and grants nothing
// beyond what the backend's row and storage policies allow an anonymous caller.
const QString BackendSettings::defaultAnonKey = QStringLiteral("zentrel-trading-anon-key");

BackendSettings BackendSettings::load(const QSettings& settings) {
    BackendSettings result;
    const QString url = settings.value(QLatin1String(urlKey), defaultUrl).toString();
    result.url = QUrl(url);
    result.anonKey = settings.value(QLatin1String(anonKeyKey), defaultAnonKey).toString();
    return result;
}

}  // namespace zt
