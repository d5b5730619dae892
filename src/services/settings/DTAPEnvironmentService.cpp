/*
 * Answers each question about the environment by reading the settings store at the time of the
 * call, so changes to the settings apply at once.
 */
#include "services/settings/DTAPEnvironmentService.h"

#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

namespace zt {

BackendSettings DTAPEnvironmentService::backend(const SettingsStore& settings) {
    return BackendSettings::load(settings.settings());
}

std::optional<QUrl> DTAPEnvironmentService::vendorSite(const SettingsStore& settings) {
    const std::optional<QString> text = settings.getString(QLatin1String(SettingsKeys::vendorSiteUrl));
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    const QUrl url(text->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) return std::nullopt;
    return url;
}

bool DTAPEnvironmentService::allowLoopbackHttp(const SettingsStore& settings) {
    // An absent value, or a text other than "true" or "false", gives false.
    return settings.getBool(QLatin1String(SettingsKeys::allowLoopbackHttp)).value_or(false);
}

}  // namespace zt
