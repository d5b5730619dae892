#include "core/http/DefaultHttpClient.h"

#include "core/http/HttpErrors.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

namespace zt {

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (reply) reply->deleteLater();
    }
};

[[noreturn]] void raiseFor(QNetworkReply& reply, bool hasStatus) {
    const QString text = reply.errorString();
    switch (reply.error()) {
    case QNetworkReply::OperationCanceledError:  // only the transfer time-out cancels here
        throw HttpTransferTimeoutError(text);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        throw HttpTimeoutError(text);
    default:
        break;
    }
    // A reply whose status arrived but whose content could not be read in full is malformed.
    if (hasStatus) throw HttpProtocolError(text);
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        throw HttpSocketError(text);
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        throw HttpProtocolError(text);
    default:
        throw HttpError(text);
    }
}

}  // namespace

bool DefaultHttpClient::isStatusError(int networkError) {
    if (networkError == QNetworkReply::ContentReSendError) return false;  // the request could not be sent again
    return (networkError >= QNetworkReply::ContentAccessDenied && networkError <= QNetworkReply::UnknownContentError) ||
           (networkError >= QNetworkReply::InternalServerError && networkError <= QNetworkReply::UnknownServerError) ||
           networkError == QNetworkReply::ProxyAuthenticationRequiredError ||
           networkError == QNetworkReply::ProtocolInvalidOperationError;  // what Qt makes of 400 and 418
}

bool DefaultHttpClient::matchesContentLength(const HttpHeaders& headers, qsizetype bodySize) {
    const std::optional<QByteArray> length = findHttpHeader(headers, "content-length");
    if (!length) return true;
    bool ok = false;
    const qlonglong expected = length->trimmed().toLongLong(&ok);
    return ok && expected == bodySize;
}

DefaultHttpClient::DefaultHttpClient(std::chrono::milliseconds transferTimeout)
    : manager_(std::make_unique<QNetworkAccessManager>()), transferTimeout_(transferTimeout) {}

DefaultHttpClient::~DefaultHttpClient() = default;

QCoro::Task<HttpResponse> DefaultHttpClient::send(HttpRequest request) {
    if (!manager_) throw HttpStateError(QStringLiteral("The HTTP client is closed"));
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                        : QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setMaximumRedirectsAllowed(request.maxRedirects);
    if (!request.persistentConnection)
        networkRequest.setRawHeader("Connection", "close");
    if (transferTimeout_.count() > 0) networkRequest.setTransferTimeout(static_cast<int>(transferTimeout_.count()));

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        request.body.isEmpty() && request.method == "GET"
            ? manager_->get(networkRequest)
            : manager_->sendCustomRequest(networkRequest, request.method, request.body));
    co_await reply.get();

    // Any error but a status of 400 and above (no status at all, a body cut short, a broken
    // chunked encoding, a body that cannot be decoded, a time-out) fails the exchange.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool hasStatus = status.isValid() && status.toInt() > 0;
    const QNetworkReply::NetworkError error = reply->error();
    if (!hasStatus || (error != QNetworkReply::NoError && !(status.toInt() >= 400 && isStatusError(error))))
        raiseFor(*reply, hasStatus);
    // Qt takes any number for the status ("HTTP/1.1 4 ..." gives 4); only HTTP's are answers.
    if (status.toInt() < 100 || status.toInt() > 599)
        throw HttpProtocolError(QStringLiteral("The peer answered with the invalid status %1").arg(status.toInt()));

    HttpResponse response;
    response.statusCode = status.toInt();
    for (const auto& pair : reply->rawHeaderPairs()) response.headers.append({pair.first, pair.second});
    response.body = reply->readAll();
    // A peer that closes before its announced length was sent (Qt reports only the status then).
    const bool hasBody = request.method != "HEAD" && response.statusCode != 204 && response.statusCode != 304;
    if (hasBody && !matchesContentLength(response.headers, response.body.size()))
        throw HttpProtocolError(QStringLiteral("The reply's body is shorter or longer than its Content-Length"));
    co_return response;
}

}  // namespace zt
