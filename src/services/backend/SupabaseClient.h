#pragma once

#include <memory>

#include "services/backend/AuthClient.h"
#include "services/backend/BackendConnection.h"
#include "services/backend/FunctionsClient.h"
#include "services/backend/RowsClient.h"
#include "services/local_vault/SecureStore.h"
#include "services/backend/StorageClient.h"

namespace zt {

// Our client of the hosted backend's REST interfaces: authentication, storage, database
// rows and server functions, sharing one connection and one session.
class SupabaseClient {
public:
    struct Options {
        AuthClient::UrlOpener urlOpener;               // default: the external browser
        std::function<qint64()> nowSeconds;            // default: the system clock
        std::shared_ptr<BackendTransport> transport;   // default: a new one
    };

    SupabaseClient(BackendSettings settings, std::shared_ptr<SecureStore> sessionStore, Options options = {});

    AuthClient& auth() { return *auth_; }
    StorageClient& storage() { return *storage_; }
    FunctionsClient& functions() { return *functions_; }
    RowsClient& rows() { return *rows_; }
    const BackendSettings& settings() const { return connection_->settings; }

private:
    std::shared_ptr<BackendConnection> connection_;
    std::unique_ptr<AuthClient> auth_;
    std::unique_ptr<StorageClient> storage_;
    std::unique_ptr<FunctionsClient> functions_;
    std::unique_ptr<RowsClient> rows_;
};

}  // namespace zt
