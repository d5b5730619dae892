#pragma once

#include <qcoro/qcorotask.h>

#include "services/brokers/auth_api/BrokerApiKey.h"

namespace zt {

// The API-key dialog as the connector uses it (for the broker "Binance", without the sandbox
// switch and the passphrase field).
class BinanceApiKeyPrompt {
public:
    virtual ~BinanceApiKeyPrompt() = default;
    // Shows the dialog bound to the key; completes when it closes, with the state of its
    // "Remember me" box. Closing without connecting leaves the key empty.
    virtual QCoro::Task<bool> show(BrokerApiKey& key) = 0;
    // Records the choice and, when it is on, keeps key and secret in the secure store. A store
    // that fails is the dialog's to tell; the connector keeps its connection whatever happens.
    virtual QCoro::Task<> secureSaveKeys(bool remember, const BrokerApiKey& key) = 0;
};

}  // namespace zt
