/*
 * Adapts the remote storage service to the repository's remote copies. It takes the signed-in
 * user's id from authentication and turns a missing or empty remote document into none.
 */
#include "services/backend/BackendRepositoryStorage.h"

#include "services/backend/AuthenticationService.h"
#include "services/backend/RemoteStorageException.h"
#include "services/backend/RemoteStorageService.h"

namespace zt {

BackendRepositoryStorage::BackendRepositoryStorage(RemoteStorageService& storage, AuthenticationService& authentication)
    : storage_(storage), authentication_(authentication) {}

std::optional<QString> BackendRepositoryStorage::signedInUserId() const {
    if (!authentication_.isSignedIn()) return std::nullopt;
    return authentication_.userAccount()->user().id;
}

QCoro::Task<std::optional<QString>> BackendRepositoryStorage::downloadToString(QString name) {
    RemoteStorageService& storage = storage_;
    std::optional<QString> text;
    bool missing = false;
    try {
        text = co_await storage.downloadToString(std::move(name));
    } catch (const RemoteStorageException& error) {
        // Only a not-found refusal is absorbed; every other error leaves this call unchanged.
        if (!error.isNotFound()) throw;
        missing = true;
    }
    // The flag records the miss inside the handler, and the result is chosen after it; an empty
    // text counts as a missing copy, so both give none.
    if (missing || (text && text->isEmpty())) co_return std::nullopt;
    co_return text;
}

QCoro::Task<void> BackendRepositoryStorage::uploadFromString(QString text, QString name) {
    RemoteStorageService& storage = storage_;
    co_await storage.uploadFromString(std::move(text), std::move(name));
}

}  // namespace zt
