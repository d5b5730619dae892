#pragma once

#include <QString>
#include <QUrl>

class QSettings;

namespace zt {

// Where the backend is and the public (anonymous) key the client presents. Both are settings
// of the installation; the client holds no other key.
struct BackendSettings {
    static constexpr const char* urlKey = "backend_url";
    static constexpr const char* anonKeyKey = "backend_anon_key";
    static const QString defaultUrl;
    static const QString defaultAnonKey;

    QUrl url = QUrl(defaultUrl);
    QString anonKey = defaultAnonKey;

    // Whether a backend (the account service) is configured: its address is not empty.
    bool isConfigured() const { return !url.isEmpty(); }

    // Reads both settings, each falling back to its default.
    static BackendSettings load(const QSettings& settings);
};

}  // namespace zt
