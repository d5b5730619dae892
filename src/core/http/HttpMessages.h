#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <optional>
#include <utility>

namespace zt {

using HttpHeader = std::pair<QByteArray, QByteArray>;
using HttpHeaders = QList<HttpHeader>;

// The value of the first header with that name (names compare case-insensitively).
std::optional<QByteArray> findHttpHeader(const HttpHeaders& headers, const QByteArray& name);

// One HTTP request as the clients send it.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    bool followRedirects = true;
    int maxRedirects = 5;
    bool persistentConnection = true;

    // Read-only unless the method is POST, PATCH, DELETE or PUT (exact, upper case).
    bool isReadOnly() const;
    std::optional<QByteArray> header(const QByteArray& name) const { return findHttpHeader(headers, name); }
};

// A complete HTTP response: status, headers and the whole body.
struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray& name) const { return findHttpHeader(headers, name); }

    // What a client answers while its circuit breaker is open or after its retries ran out:
    // status 429, no headers, an empty body. Callers treat 429 as "try again later".
    static HttpResponse tooManyRequests() { return HttpResponse{429, {}, {}}; }
};

}  // namespace zt
