#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zt {

// The API key a user enters for a broker reached by key instead of OAuth 2.
struct BrokerApiKey {
    QString key;
    QString secret;
    QString passphrase;
    bool isSandbox = false;

    // Empties key, secret and passphrase; the environment stays.
    void clear() {
        key.clear();
        secret.clear();
        passphrase.clear();
    }
    // No value was entered (a dialog closed without Connect, or Connect with empty fields).
    bool isEmpty() const { return key.isEmpty() && secret.isEmpty() && passphrase.isEmpty(); }
};

// What the API-key dialog shows for one broker.
struct AuthAPIRequest {
    QString brokerName;          // shown, and part of the storage key ("Binance")
    QImage brokerIcon;           // the broker's 32-pixel logo
    bool showSandboxSwitch = false;
    bool showPassphrase = false;
    QUrl registerUrl;            // where to open an account; empty: the dialog offers none
};

// Asks the user for a broker's API key (the dialog of the view layer, reached by the connectors
// through this port).
class AuthApiPrompt {
public:
    virtual ~AuthApiPrompt() = default;
    // Shows the dialog modally; on Connect fills apiKey, on close leaves it empty. Answers the
    // "Remember me" choice of the Connect (false without one).
    virtual QCoro::Task<bool> show(AuthAPIRequest request, std::shared_ptr<BrokerApiKey> apiKey) = 0;
    // After a successful connection: remembers the key for the broker and environment, or
    // forgets the keys of every broker when remember is false (writing nothing). A store that
    // cannot keep the key is told to the user; the connection is not failed for it.
    virtual QCoro::Task<void> secureSaveKeys(AuthAPIRequest request, BrokerApiKey apiKey, bool remember) = 0;
};

}  // namespace zt
