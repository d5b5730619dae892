/*
 * Sends server-function calls as a POST to "/functions/v1/<name>", with auth headers taken from
 * the current token. Caller headers override the defaults, and the answer is decoded by its
 * content type. A status outside 2xx, or a reply marked by "x-relay-error: true", raises
 * FunctionsHttpException with the raw body.
 */
#include "services/backend/FunctionsClient.h"

#include "services/backend/BackendErrors.h"

namespace zt {

FunctionsClient::FunctionsClient(std::shared_ptr<BackendConnection> connection, AuthClient& auth)
    : connection_(std::move(connection)), auth_(auth) {}

QCoro::Task<FunctionResponse> FunctionsClient::invoke(QString name, Json body, BackendHeaders headers,
                                                      std::shared_ptr<Cancellation> cancellation) {
    // Held here: the client may be gone when the token arrives.
    const std::shared_ptr<BackendConnection> connection = connection_;
    BackendRequest request;
    request.method = "POST";
    request.url = connection->endpoint(QStringLiteral("/functions/v1/") + name);
    // An absent token becomes empty, which authHeaders turns into the anonymous key.
    std::optional<QString> token = co_await auth_.validAccessToken();
    request.headers = connection->authHeaders(token.value_or(QString()));
    request.headers.push_back({"Content-Type", "application/json"});
    for (const auto& header : headers) {
        // Names match case-insensitively, so a caller's "authorization" replaces the default
        // "Authorization". Two caller headers with one name leave only the last.
        request.headers.removeIf([&](const auto& h) { return h.first.compare(header.first, Qt::CaseInsensitive) == 0; });
        request.headers.append(header);
    }
    request.body = QByteArray::fromStdString(body.dump());
    request.cancellation = std::move(cancellation);
    BackendReply reply = co_await connection->transport->send(std::move(request));
    // A 2xx reply whose "x-relay-error" header is exactly "true" also counts as a failure.
    if (!reply.isSuccess() || reply.header("x-relay-error") == QByteArray("true"))
        throw FunctionsHttpException(reply.status, reply.body);

    FunctionResponse response;
    response.status = reply.status;
    response.body = reply.body;
    // Without a content-type header the reply counts as text, so its body becomes a JSON string.
    response.contentType = reply.header("content-type").value_or(QByteArray("text/plain"));
    // Parameters are cut off and case is folded, so "Application/JSON; charset=utf-8" gives
    // "application/json".
    const QByteArray mime = response.contentType.split(';').first().trimmed().toLower();
    if (mime == "application/json") {
        // A JSON reply with an empty or malformed body gives null data rather than raising.
        response.data = parseJsonBody(reply.body);
    } else {
        // Invalid UTF-8 becomes replacement characters, so the text always writes as JSON.
        response.data = QString::fromUtf8(reply.body).toStdString();
    }
    co_return response;
}

}  // namespace zt
