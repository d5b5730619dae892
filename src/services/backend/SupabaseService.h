#pragma once

#include <memory>
#include <qcoro/qcorotask.h>

#include "services/backend/SupabaseClient.h"

namespace zt {

// Owns the backend client and connects it once per run.
class SupabaseService {
public:
    SupabaseService(BackendSettings settings, std::shared_ptr<SecureStore> sessionStore,
                    SupabaseClient::Options options = {});

    bool isConnected() const { return isConnected_; }
    // When not yet connected: checks the settings and restores the kept session. An error is
    // logged ("Unable to connect to the backend"); the service counts as connected anyway.
    QCoro::Task<void> connect();

    SupabaseClient& client() { return client_; }

private:
    SupabaseClient client_;
    bool isConnected_ = false;
};

}  // namespace zt
