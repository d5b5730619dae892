/*
 * Builds the bytes of an HTTP/1.1 request. It checks the method, then checks each header while
 * noting which defaults the caller already supplied. It writes Host first and the caller's headers
 * next, then the missing defaults and the framing it computes itself. target and hostHeader derive
 * the request line's path and the Host value from the URL.
 */
#include "core/http/HttpRequestWriter.h"

#include "core/http/HttpContentDecoder.h"
#include "core/http/HttpSyntax.h"

#include <QHostAddress>

namespace zt {

namespace {

bool is(const QByteArray& name, const char* other) { return name.compare(other, Qt::CaseInsensitive) == 0; }

}  // namespace

QByteArray HttpRequestWriter::target(const QUrl& url) {
    QUrl copy = url;
    QUrl::FormattingOptions format = QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded;
    if (copy.path().isEmpty()) copy.setPath(QStringLiteral("/"));
    else format |= QUrl::NormalizePathSegments;
    return copy.toEncoded(format);
}

QByteArray HttpRequestWriter::hostHeader(const QUrl& url) {
    const QString host = url.host();
    QByteArray text;
    QHostAddress address;
    // A literal IP address is kept as written, with an IPv6 address in brackets. A host name is
    // converted to its ACE form.
    if (address.setAddress(host)) text = address.protocol() == QAbstractSocket::IPv6Protocol ? '[' + host.toLatin1() + ']' : host.toLatin1();
    else text = QUrl::toAce(host);
    if (url.port() != -1) text += ':' + QByteArray::number(url.port());
    return text;
}

std::optional<QByteArray> HttpRequestWriter::write(const HttpRequest& request, QString* error) {
    auto refuse = [error](const QString& text) -> std::optional<QByteArray> {
        if (error) *error = text;
        return std::nullopt;
    };
    if (!HttpSyntax::isToken(request.method)) return refuse(QStringLiteral("The request method is not valid"));
    QByteArray text;
    text.reserve(256 + request.body.size());
    text += request.method + ' ' + target(request.url) + " HTTP/1.1\r\n";
    bool hasHost = false, hasAgent = false, hasAccept = false;
    // Every header is checked before any is written, so one bad header refuses the whole request.
    for (const auto& [name, value] : request.headers) {
        // Only the first 64 bytes of the bad name go into the message.
        if (!HttpSyntax::isToken(name) || !HttpSyntax::isFieldText(value))
            return refuse(QStringLiteral("The request header \"%1\" is not valid").arg(QString::fromLatin1(name.left(64))));
        // Caller-supplied framing headers are dropped here and again in the writing loop. The only
        // length sent is the one computed below.
        if (is(name, "content-length") || is(name, "transfer-encoding")) continue;  // the framing is ours
        hasHost = hasHost || is(name, "host");
        hasAgent = hasAgent || is(name, "user-agent");
        hasAccept = hasAccept || is(name, "accept-encoding");
    }
    if (!hasHost) text += "Host: " + hostHeader(request.url) + "\r\n";
    for (const auto& [name, value] : request.headers)
        if (!is(name, "content-length") && !is(name, "transfer-encoding")) text += name + ": " + value + "\r\n";
    if (!hasAgent) text += QByteArray("User-Agent: ") + defaultUserAgent + "\r\n";
    if (!hasAccept) text += QByteArray("Accept-Encoding: ") + HttpContentDecoder::acceptedCodings + "\r\n";
    if (!request.persistentConnection) text += "Connection: close\r\n";
    // A GET with no body sends no Content-Length, while a POST with no body sends "Content-Length:
    // 0".
    const bool sendsLength = !request.body.isEmpty() || request.method == "POST" || request.method == "PUT" ||
                             request.method == "PATCH";
    if (sendsLength) text += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    text += "\r\n";
    text += request.body;
    return text;
}

}  // namespace zt
