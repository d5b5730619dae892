/*
 * Connects the backend client once per service. It checks the configured address and restores the
 * session through the auth client, logging any failure instead of raising it.
 */
#include "services/backend/SupabaseService.h"

#include "core/log/LogService.h"
#include "services/backend/BackendErrors.h"

namespace zt {

SupabaseService::SupabaseService(BackendSettings settings, std::shared_ptr<SecureStore> sessionStore,
                                 SupabaseClient::Options options)
    : client_(std::move(settings), std::move(sessionStore), std::move(options)) {}

QCoro::Task<void> SupabaseService::connect() {
    if (isConnected_) co_return;
    // The flag is set before any check, so a later call returns at once, even when this one failed
    // or is still waiting.
    isConnected_ = true;
    // Without an account service there is nothing to reach, and no session kept for one.
    if (!client_.settings().isConfigured()) co_return;
    try {
        const QUrl& url = client_.settings().url;
        if (!url.isValid() || url.host().isEmpty() ||
            (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
            throw BackendException(QStringLiteral("The backend address is not an http(s) address"), 0);
        co_await client_.auth().initialize();
    } catch (const std::exception& e) {
        LogService::error(e, QStringLiteral("Unable to connect to the backend"));
    }
}

}  // namespace zt
