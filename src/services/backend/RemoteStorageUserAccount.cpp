/*
 * Hands avatar deletion and download to the remote storage service, and turns the downloaded bytes
 * into a picture.
 */
#include "services/backend/RemoteStorageUserAccount.h"

#include "core/result/ServerException.h"
#include "services/backend/RemoteStorageService.h"

namespace zt {

QCoro::Task<void> RemoteStorageUserAccount::deleteAvatar(QString path) { co_await storage_.deleteFile(path); }

QCoro::Task<QImage> RemoteStorageUserAccount::downloadAvatarImage(QString path) {
    const QByteArray bytes = co_await storage_.downloadFile(path);
    QImage image;
    // Bytes that Qt cannot decode as an image raise a ServerException instead of giving back an
    // empty picture.
    if (!image.loadFromData(bytes)) throw ServerException(QStringLiteral("The stored picture cannot be read"));
    co_return image;
}

}  // namespace zt
