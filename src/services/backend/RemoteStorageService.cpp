/*
 * Maps the signed-in user's document names to storage paths in one bucket and forwards uploads,
 * downloads and deletions to the storage client. Every storage call passes through storageCall,
 * which turns StorageException into RemoteStorageException. Calls that take a name first require a
 * signed-in user and otherwise raise ServerException. Calls that take a path use it as given.
 */
#include "services/backend/RemoteStorageService.h"

#include "core/result/ServerException.h"
#include "services/backend/AuthenticationService.h"
#include "services/backend/BackendErrors.h"
#include "services/backend/RemoteStorageException.h"
#include "services/backend/SupabaseService.h"

namespace zt {

namespace {

// Storage refusals reach the caller as ServerException with the backend's message, keeping
// the storage's status and error code (RemoteStorageException).
template <typename T>
QCoro::Task<T> storageCall(QCoro::Task<T> task) {
    try {
        co_return co_await std::move(task);
    } catch (const StorageException& e) {
        // The storage's own status goes first and the HTTP status second, so a missing object sent
        // as 404 inside a 400 reaches isNotFound as status 404.
        throw RemoteStorageException(e.message(), e.storageStatus(), e.status(), e.code());
    }
}

// A void task has no value to co_return, so it needs this separate overload.
QCoro::Task<void> storageCall(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (const StorageException& e) {
        throw RemoteStorageException(e.message(), e.storageStatus(), e.status(), e.code());
    }
}

}  // namespace

RemoteStorageService::RemoteStorageService(SupabaseService& supabase, AuthenticationService& authentication)
    : supabase_(supabase), authentication_(authentication), userAccount_(*this) {}

QString RemoteStorageService::userPath(const QString& userId, const QString& name) {
    // User "u1" with name "settings.json" gives "u1\settings.json".
    return userId + QLatin1Char('\\') + name;
}

QString RemoteStorageService::requireUserPath(const QString& name) {
    // Checked before any request is made, so nothing reaches the storage without a user id.
    if (!authentication_.isSignedIn()) throw ServerException(QStringLiteral("Nobody is signed in"));
    return userPath(authentication_.userAccount()->user().id, name);
}

QCoro::Task<std::optional<QString>> RemoteStorageService::downloadToString(QString name) {
    const QString path = requireUserPath(name);
    const QByteArray bytes = co_await downloadFile(path);
    // An empty file gives none rather than an empty text.
    if (bytes.isEmpty()) co_return std::nullopt;
    co_return QString::fromUtf8(bytes);
}

QCoro::Task<QString> RemoteStorageService::uploadFromString(QString text, QString name) {
    // The text is stored as UTF-8 under the same name, and the call returns the stored path.
    co_return co_await uploadFromBytes(text.toUtf8(), name);
}

QCoro::Task<QString> RemoteStorageService::uploadFromBytes(QByteArray bytes, QString name) {
    const QString path = requireUserPath(name);
    const QString bucketName = QString::fromLatin1(bucket);
    // The content type is chosen from the name by StorageClient::contentTypeOf.
    const QString contentType = StorageClient::contentTypeOf(name);
    // The final true lets the upload replace a stored file at the same path.
    co_await storageCall(supabase_.client().storage().upload(bucketName, path, std::move(bytes), contentType, true));
    co_return path;
}

QCoro::Task<QByteArray> RemoteStorageService::downloadFile(QString path) {
    const QString bucketName = QString::fromLatin1(bucket);
    co_return co_await storageCall(supabase_.client().storage().download(bucketName, path));
}

QCoro::Task<void> RemoteStorageService::deleteFile(QString path) {
    const QString bucketName = QString::fromLatin1(bucket);
    // The single path is sent as a one-element list.
    const QStringList paths{path};
    co_await storageCall(supabase_.client().storage().remove(bucketName, paths));
}

}  // namespace zt
