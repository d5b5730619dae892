#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zt {

class Cancellation;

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
    // A signed request: gives it as it is to be sent now (a fresh timestamp and signature).
    // A client that sends the request again asks it first; a signed request is never
    // followed to another origin.
    std::function<HttpRequest()> resign;
    // The longest the caller waits for the request, retries and their pauses included; none:
    // the client's own.
    std::optional<std::chrono::milliseconds> timeout;
    // Ends the request when cancelled: its exchange and its pauses between attempts fail with
    // HttpCancelledError at once. None: only the transport's shut-down ends it early.
    std::shared_ptr<Cancellation> cancellation;

    // Read-only unless the method is POST, PATCH, DELETE or PUT (exact, upper case).
    bool isReadOnly() const;
    bool isSigned() const { return static_cast<bool>(resign); }
    std::optional<QByteArray> header(const QByteArray& name) const { return findHttpHeader(headers, name); }
};

// A complete HTTP response: status, headers and the whole body.
struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;

    // Who gave the response: the peer, or the client itself (see tooManyRequests) after the
    // peer's refusals (429, 5xx) or after failures that brought no answer at all.
    enum class Source { peer, clientAfterRefusals, clientAfterFailures };
    Source source = Source::peer;

    std::optional<QByteArray> header(const QByteArray& name) const { return findHttpHeader(headers, name); }
    // No peer answered this request: the client refused to send it or gave up on it.
    bool isClientRefusal() const { return source != Source::peer; }

    // What a client answers while its circuit breaker is open or after its retries ran out:
    // status 429, no headers, an empty body. Callers treat 429 as "try again later".
    static HttpResponse tooManyRequests(Source source = Source::clientAfterRefusals) {
        return HttpResponse{429, {}, {}, source};
    }
};

}  // namespace zt
