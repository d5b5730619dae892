#pragma once

#include <QImage>
#include <QString>
#include <qcoro/qcorotask.h>

namespace zt {

class RemoteStorageService;

// Handles the user's picture files in the backend's storage.
class RemoteStorageUserAccount {
public:
    explicit RemoteStorageUserAccount(RemoteStorageService& storage) : storage_(storage) {}

    QCoro::Task<void> deleteAvatar(QString path);
    // The picture made from the stored file's bytes; throws when they are no picture.
    QCoro::Task<QImage> downloadAvatarImage(QString path);

private:
    RemoteStorageService& storage_;
};

}  // namespace zt
