#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "core/system/Clock.h"

namespace zt {

class RowsClient;

// A failure of the broker token storage; its text never holds a token.
class TokenStorageException : public std::runtime_error {
public:
    explicit TokenStorageException(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The broker tokens in the backend table "brokers_tokens": one row per signed-in user, broker
// and key, read and written with the user's rights.
class TokenRemoteStorage {
public:
    static constexpr const char* table = "brokers_tokens";
    static constexpr const char* notAuthenticated = "User not authenticated";

    struct Dependencies {
        RowsClient& rows;
        // The signed-in user's identifier; none without a session.
        std::function<std::optional<QString>()> currentUserId;
        std::shared_ptr<Clock> clock;  // none: the system clock
    };

    TokenRemoteStorage(Dependencies dependencies, QString key);

    // The stored text of the provider; none when no row exists.
    QCoro::Task<std::optional<QString>> read(QString provider);
    // One upsert on (user_id, provider_id, key).
    QCoro::Task<void> write(QString provider, QString value);
    // Deletes every row of the provider, whatever its key.
    QCoro::Task<void> remove(QString provider);
    // TokenStorageException "User not authenticated" without a session.
    QString getCurrentUserId() const;

private:
    Dependencies deps_;
    QString key_;
};

}  // namespace zt
