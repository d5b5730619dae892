/*
 * Builds HttpSettings from QSettings, replacing the default transfer time-out only when the stored
 * value is valid.
 */
#include "core/http/HttpSettings.h"

#include <QSettings>

namespace zt {

HttpSettings HttpSettings::load(const QSettings& settings) {
    HttpSettings loaded;
    const QVariant value = settings.value(QLatin1String(transferTimeoutKey));
    bool ok = false;
    // Reading through a trimmed string accepts " 45 " as 45 seconds.
    const qlonglong seconds = value.toString().trimmed().toLongLong(&ok);
    if (ok && seconds > 0 && seconds <= 24 * 3600) loaded.transferTimeout = std::chrono::seconds(seconds);
    return loaded;
}

}  // namespace zt
