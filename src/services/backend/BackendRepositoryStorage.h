#pragma once

#include "services/repository/RepositoryRemoteStorage.h"

namespace zt {

class AuthenticationService;
class RemoteStorageService;

// The repository's remote copies in the backend's storage: the signed-in user's documents. A
// copy the storage does not have reads as none; any other refusal or failure raises, so the
// repository keeps its local copy and uploads nothing.
class BackendRepositoryStorage final : public RepositoryRemoteStorage {
public:
    BackendRepositoryStorage(RemoteStorageService& storage, AuthenticationService& authentication);

    std::optional<QString> signedInUserId() const override;
    QCoro::Task<std::optional<QString>> downloadToString(QString name) override;
    QCoro::Task<void> uploadFromString(QString text, QString name) override;

private:
    RemoteStorageService& storage_;
    AuthenticationService& authentication_;
};

}  // namespace zt
