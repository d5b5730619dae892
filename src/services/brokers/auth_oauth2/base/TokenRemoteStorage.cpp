/*
 * Reads, upserts and deletes broker token rows in "brokers_tokens" for the signed-in user. Each
 * operation first resolves the user ID and throws before any request when there is no session.
 * Each RowsClient failure is rethrown as a TokenStorageException carrying the database message and
 * code.
 */
#include "services/brokers/auth_oauth2/base/TokenRemoteStorage.h"

#include "services/backend/BackendErrors.h"
#include "services/backend/RowsClient.h"

namespace zt {

namespace {

// Produces "<message>, code: <code>" for the operation's error text.
QString databaseError(const RowsException& error) {
    return error.message() + QStringLiteral(", code: ") + error.code();
}

}  // namespace

TokenRemoteStorage::TokenRemoteStorage(Dependencies dependencies, QString key)
    : deps_(std::move(dependencies)), key_(std::move(key)) {
    // Without an injected clock the system clock stamps "updated_at".
    if (!deps_.clock) deps_.clock = Clock::system();
}

QString TokenRemoteStorage::getCurrentUserId() const {
    // A missing callback counts as no session, the same as a none or empty identifier.
    const std::optional<QString> id = deps_.currentUserId ? deps_.currentUserId() : std::nullopt;
    if (!id || id->isEmpty()) throw TokenStorageException(QLatin1String(notAuthenticated));
    return *id;
}

QCoro::Task<std::optional<QString>> TokenRemoteStorage::read(QString provider) {
    const QString userId = getCurrentUserId();
    // Read and write are scoped to this storage's key, but remove is not.
    const RowFilters filters{{QStringLiteral("user_id"), userId},
                             {QStringLiteral("provider_id"), provider},
                             {QStringLiteral("key"), key_}};
    Json rows;
    try {
        // Held here: GCC 12 destroys the arguments of an awaited temporary twice.
        QCoro::Task<Json> selecting = deps_.rows.select(QLatin1String(table), filters, QStringLiteral("value"));
        rows = co_await std::move(selecting);
    } catch (const RowsException& error) {
        throw TokenStorageException(QStringLiteral("Error reading token: ") + databaseError(error));
    }
    // Only the first row is used; anything other than a non-empty array means nothing is stored.
    if (!rows.is_array() || rows.empty()) co_return std::nullopt;
    const Json& value = rows.front()["value"];
    // A row whose "value" is null or not a string also reads as nothing stored.
    if (!value.is_string()) co_return std::nullopt;
    co_return QString::fromStdString(value.get<std::string>());
}

QCoro::Task<void> TokenRemoteStorage::write(QString provider, QString value) {
    const QString userId = getCurrentUserId();
    // "updated_at" is written as UTC ISO 8601 with milliseconds, taken from the clock.
    const QString now = QDateTime::fromMSecsSinceEpoch(deps_.clock->nowMs(), Qt::UTC).toString(Qt::ISODateWithMs);
    const Json row{{"user_id", userId.toStdString()},
                   {"provider_id", provider.toStdString()},
                   {"key", key_.toStdString()},
                   {"value", value.toStdString()},
                   {"updated_at", now.toStdString()}};
    try {
        QCoro::Task<Json> inserting = deps_.rows.insert(QLatin1String(table), row, QStringLiteral("user_id,provider_id,key"));
        co_await std::move(inserting);
    } catch (const RowsException& error) {
        throw TokenStorageException(QStringLiteral("Error writing token: ") + databaseError(error));
    }
}

QCoro::Task<void> TokenRemoteStorage::remove(QString provider) {
    const QString userId = getCurrentUserId();
    // With no key filter, rows written under any key of this provider are deleted.
    const RowFilters filters{{QStringLiteral("user_id"), userId}, {QStringLiteral("provider_id"), provider}};
    try {
        QCoro::Task<void> removing = deps_.rows.remove(QLatin1String(table), filters);
        co_await std::move(removing);
    } catch (const RowsException& error) {
        // The message names the provider but carries no token text.
        throw TokenStorageException(QStringLiteral("Error deleting tokens for provider ") + provider +
                                    QStringLiteral(": ") + databaseError(error));
    }
}

}  // namespace zt
