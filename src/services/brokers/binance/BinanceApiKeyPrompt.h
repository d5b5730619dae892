#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace zt {

// The key and secret the user gives for the exchange; held in memory only.
struct BinanceApiKey {
    QString key;
    QString secret;
    QString passphrase;
    bool sandbox = false;

    void clear() {
        key.clear();
        secret.clear();
        passphrase.clear();
    }
    bool isEmpty() const { return key.isEmpty() && secret.isEmpty() && passphrase.isEmpty(); }
};

// The API-key dialog as the connector uses it (for the broker "Binance", without the sandbox
// switch and the passphrase field).
class BinanceApiKeyPrompt {
public:
    virtual ~BinanceApiKeyPrompt() = default;
    // Shows the dialog bound to the key; completes when it closes, with the state of its
    // "Remember me" box. Closing without connecting leaves the key empty.
    virtual QCoro::Task<bool> show(BinanceApiKey& key) = 0;
    // Records the choice and, when it is on, keeps key and secret in the secure store.
    virtual QCoro::Task<> secureSaveKeys(bool remember, const BinanceApiKey& key) = 0;
};

}  // namespace zt
