/*
 * Reads the analytics address, measurement id and optional referer from the settings store,
 * trimming each value.
 */
#include "services/google/GA4Settings.h"

#include "services/settings/SettingsStore.h"

namespace zt {

GA4Settings GA4Settings::load(const SettingsStore& settings) {
    GA4Settings loaded;
    const QString address =
        settings.getString(QLatin1String(collectUrlKey)).value_or(QLatin1String(defaultCollectUrl)).trimmed();
    // The address must be a strict, valid http or https URL with a host. Otherwise collectUrl
    // stays none and no event is sent.
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty() &&
        (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        loaded.collectUrl = url;
    loaded.measurementId = settings.getString(QLatin1String(measurementIdKey)).value_or(QString()).trimmed();
    loaded.referer = settings.getString(QLatin1String(refererKey)).value_or(QString()).trimmed().toUtf8();
    return loaded;
}

}  // namespace zt
