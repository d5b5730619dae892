#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace zt {

class SettingsStore;

// Where the analytics events go: deployment settings. The API secret is kept in the vault
// (apiSecretVaultKey), never in the settings store.
struct GA4Settings {
    static constexpr const char* collectUrlKey = "ga4_collect_url";          // text (full address)
    static constexpr const char* measurementIdKey = "ga4_measurement_id";    // text
    static constexpr const char* refererKey = "ga4_referer";                 // text, optional
    static constexpr const char* apiSecretVaultKey = "ga4_api_secret";       // vault text
    static constexpr const char* defaultCollectUrl = "https://www.google-analytics.com";

    std::optional<QUrl> collectUrl;  // none: the setting is not a usable address
    QString measurementId;
    QByteArray referer;  // "": no Referer header

    static GA4Settings load(const SettingsStore& settings);
};

}  // namespace zt
