/*
 * Gives the analytics client id as a platform word joined to a per-installation UUID that is kept
 * in the settings store.
 */
#include "services/google/DeviceIdProvider.h"

#include "core/system/Uuid.h"
#include "services/settings/SettingsStore.h"

namespace zt {

QString DeviceIdProvider::platformWord() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

QString DeviceIdProvider::getDeviceId() {
    const QString key = QLatin1String(installationIdKey);
    QString id = settings_.getString(key).value_or(QString());
    // A missing or empty stored id is replaced by a new UUID, which is written and synced so that
    // later runs reuse it.
    if (id.isEmpty()) {
        id = Uuid::v4();
        settings_.setString(key, id);
        settings_.sync();
    }
    // For example, "windows-" followed by the stored UUID.
    return platformWord() + QLatin1Char('-') + id;
}

}  // namespace zt
