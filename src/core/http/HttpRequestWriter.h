#pragma once

#include "core/http/HttpMessages.h"

#include <QString>
#include <optional>

namespace zt {

// Writes a request as HTTP/1.1 bytes: the request line with the address's path and query as
// encoded, "Host" (unless given), the caller's headers, "User-Agent" and "Accept-Encoding"
// (unless given), "Connection: close" for a request that does not keep its connection, and
// "Content-Length" for a body (and for POST, PUT and PATCH without one). A method or header
// that would break the framing (a line break in a value, a name that is not a token) gives
// none, with error set.
class HttpRequestWriter {
public:
    static constexpr const char* defaultUserAgent = "Mozilla/5.0";

    static std::optional<QByteArray> write(const HttpRequest& request, QString* error = nullptr);
    // The request target: the path ("/" when empty) and the query, without fragment.
    static QByteArray target(const QUrl& url);
    // "host[:port]", with brackets around an IPv6 address; the port only when the address has one.
    static QByteArray hostHeader(const QUrl& url);
};

}  // namespace zt
