#pragma once

#include <QString>
#include <QUrl>

class QSettings;

namespace zt {

// Where the account service (the backend) is and the public (anonymous) key the client
// presents. Neither has a default: the terminal works without an account service and makes no
// request to one unless an installation configures it, in its settings file or, overriding
// that, in the environment.
struct BackendSettings {
    static constexpr const char* urlKey = "backend_url";
    static constexpr const char* anonKeyKey = "backend_anon_key";
    static constexpr const char* urlVariable = "ZT_BACKEND_URL";
    static constexpr const char* anonKeyVariable = "ZT_BACKEND_KEY";

    QUrl url;
    QString anonKey;

    // Whether a backend (the account service) is configured: its address is not empty.
    bool isConfigured() const { return !url.isEmpty(); }

    // Reads both values: an environment variable that is set and not empty wins over the
    // settings file.
    static BackendSettings load(const QSettings& settings);
};

}  // namespace zt
