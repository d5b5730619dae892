/*
 * Builds one shared connection from the settings, the given transport (or a new one) and the
 * clock. It then builds the auth client, and the storage, functions and rows clients, which each
 * share that connection.
 */
#include "services/backend/SupabaseClient.h"

namespace zt {

SupabaseClient::SupabaseClient(BackendSettings settings, std::shared_ptr<SecureStore> sessionStore, Options options) {
    auto transport = options.transport ? options.transport : std::make_shared<BackendTransport>();
    connection_ = std::make_shared<BackendConnection>(std::move(settings), std::move(transport),
                                                      std::move(options.nowSeconds));
    // auth_ must exist first because the other three clients keep a reference to it.
    auth_ = std::make_unique<AuthClient>(connection_, std::move(sessionStore), std::move(options.urlOpener));
    storage_ = std::make_unique<StorageClient>(connection_, *auth_);
    functions_ = std::make_unique<FunctionsClient>(connection_, *auth_);
    rows_ = std::make_unique<RowsClient>(connection_, *auth_);
}

}  // namespace zt
