/*
 * Talks to the backend's /storage/v1/object/ paths to upload, download and delete files in
 * buckets. Each request takes its auth headers from headers(), which awaits a valid access token,
 * and its URL from objectUrl or the bucket path. A failing reply goes to throwStorageError, which
 * turns the body into a StorageException. Each request copies the connection into a local shared
 * pointer before its first await, so the connection outlives the client while the request runs.
 */
#include "services/backend/StorageClient.h"

#include <QMimeDatabase>

#include "services/backend/BackendErrors.h"

namespace zt {

StorageClient::StorageClient(std::shared_ptr<BackendConnection> connection, AuthClient& auth)
    : connection_(std::move(connection)), auth_(auth) {}

QString StorageClient::contentTypeOf(const QString& name) {
    // The type is matched by extension only and file contents are never read. An unknown extension
    // gives Qt's default type, which is reported as application/octet-stream.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QStringLiteral("application/octet-stream") : type.name();
}

QCoro::Task<BackendHeaders> StorageClient::headers() {
    // Held here: the client may be gone when the token arrives.
    const std::shared_ptr<BackendConnection> connection = connection_;
    std::optional<QString> token = co_await auth_.validAccessToken();
    co_return connection->authHeaders(token.value_or(QString()));
}

QUrl StorageClient::objectUrl(const QString& bucket, const QString& path) const {
    QString name = path;
    while (name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
    return connection_->endpoint(QStringLiteral("/storage/v1/object/"), {},
                                 QUrl::toPercentEncoding(bucket) + '/' + QUrl::toPercentEncoding(name, "/"));
}

void StorageClient::throwStorageError(const BackendReply& reply) {
    const Json json = parseJsonBody(reply.body);
    QString message = firstText(json, {"message", "error"});
    if (message.isEmpty()) message = QStringLiteral("The storage refused the request (status %1)").arg(reply.status);
    // The storage writes its own status as text ("404"), sometimes as a number.
    qint64 storageStatus = 0;
    // Only an object body can carry statusCode; a string such as "404" is read as 404, and text
    // that is not a number is read as 0.
    if (json.is_object()) {
        const auto it = json.find("statusCode");
        if (it != json.end() && it->is_number_integer()) storageStatus = it->get<qint64>();
        else if (it != json.end() && it->is_string()) storageStatus = QString::fromStdString(it->get<std::string>()).toLongLong();
    }
    // Anything outside 100..599 is stored as 0, so a bogus status never passes for an HTTP one.
    if (storageStatus < 100 || storageStatus > 599) storageStatus = 0;
    throw StorageException(message, reply.status, firstText(json, {"error", "code"}), int(storageStatus));
}

QCoro::Task<QString> StorageClient::upload(QString bucket, QString path, QByteArray bytes, QString contentType,
                                           bool upsert) {
    const std::shared_ptr<BackendConnection> connection = connection_;
    BackendRequest request;
    request.method = "POST";
    request.url = objectUrl(bucket, path);
    request.headers = co_await headers();
    request.headers.push_back({"cache-control", "max-age=3600"});
    request.headers.push_back({"content-type", contentType.toUtf8()});
    request.headers.push_back({"x-upsert", upsert ? "true" : "false"});
    request.body = std::move(bytes);
    BackendReply reply = co_await connection->transport->send(std::move(request));
    if (!reply.isSuccess()) throwStorageError(reply);
    const QString key = firstText(parseJsonBody(reply.body), {"Key"});
    // When the reply has no Key, the key is rebuilt from the inputs; bucket "avatars" and path
    // "u1/a.png" give "avatars/u1/a.png".
    co_return key.isEmpty() ? bucket + QLatin1Char('/') + path : key;
}

QCoro::Task<QByteArray> StorageClient::download(QString bucket, QString path) {
    const std::shared_ptr<BackendConnection> connection = connection_;
    BackendRequest request;
    request.url = objectUrl(bucket, path);
    request.headers = co_await headers();
    BackendReply reply = co_await connection->transport->send(std::move(request));
    if (!reply.isSuccess()) throwStorageError(reply);
    co_return reply.body;
}

QCoro::Task<void> StorageClient::remove(QString bucket, QStringList paths) {
    // Deletion targets the bucket URL and lists the object names in a JSON "prefixes" array, so
    // several files go in one request.
    Json prefixes = Json::array();
    for (const QString& path : paths) prefixes.push_back(path.toStdString());
    const std::shared_ptr<BackendConnection> connection = connection_;
    BackendRequest request;
    request.method = "DELETE";
    request.url = connection->endpoint(QStringLiteral("/storage/v1/object/"), {}, QUrl::toPercentEncoding(bucket));
    request.headers = co_await headers();
    request.headers.push_back({"content-type", "application/json"});
    request.body = QByteArray::fromStdString(Json{{"prefixes", prefixes}}.dump());
    BackendReply reply = co_await connection->transport->send(std::move(request));
    if (!reply.isSuccess()) throwStorageError(reply);
}

}  // namespace zt
