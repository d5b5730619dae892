#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <qcoro/qcorotask.h>

#include "services/backend/AuthClient.h"
#include "services/backend/BackendConnection.h"

namespace zt {

// The storage part of the backend client: files in buckets, reached with the signed-in
// user's token (or the anonymous key). Object names are sent as given, percent-encoded.
class StorageClient {
public:
    StorageClient(std::shared_ptr<BackendConnection> connection, AuthClient& auth);

    // Uploads bytes to bucket/path; with upsert a stored file is replaced. Answers the key
    // the backend reports ("bucket/path").
    QCoro::Task<QString> upload(QString bucket, QString path, QByteArray bytes, QString contentType,
                                bool upsert);
    QCoro::Task<QByteArray> download(QString bucket, QString path);
    QCoro::Task<void> remove(QString bucket, QStringList paths);

    // "application/json" for ".json", "image/png" for ".png", ...; application/octet-stream
    // when the name says nothing.
    static QString contentTypeOf(const QString& name);

private:
    QCoro::Task<BackendHeaders> headers();
    QUrl objectUrl(const QString& bucket, const QString& path) const;
    [[noreturn]] static void throwStorageError(const BackendReply& reply);

    std::shared_ptr<BackendConnection> connection_;
    AuthClient& auth_;
};

}  // namespace zt
