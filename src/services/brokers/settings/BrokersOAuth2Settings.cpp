/*
 * Reads broker settings as trimmed text and falls back to the given default when a value is blank
 * or, for an address, not a full URL.
 */
#include "services/brokers/settings/BrokersOAuth2Settings.h"

#include <QSettings>
#include <QUrl>

namespace zt::BrokerSettingsReader {

QString url(const QSettings& settings, const char* key, const QString& defaultValue) {
    const QString value = settings.value(QLatin1String(key)).toString().trimmed();
    if (value.isEmpty()) return defaultValue;
    const QUrl parsed(value, QUrl::StrictMode);
    // An address needs a scheme and a host: "example.com/auth" parses with neither and gives the
    // default.
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty()) return defaultValue;
    return value;
}

QString text(const QSettings& settings, const char* key, const QString& defaultValue) {
    const QString value = settings.value(QLatin1String(key)).toString().trimmed();
    return value.isEmpty() ? defaultValue : value;
}

}  // namespace zt::BrokerSettingsReader
