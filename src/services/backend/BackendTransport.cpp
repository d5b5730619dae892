#include "services/backend/BackendTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>

#include "core/http/DefaultHttpClient.h"
#include "services/backend/BackendErrors.h"

namespace zt {

std::optional<QByteArray> BackendReply::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

BackendTransport::BackendTransport(std::chrono::milliseconds timeout)
    : manager_(std::make_unique<QNetworkAccessManager>()), timeout_(timeout) {}

BackendTransport::~BackendTransport() = default;

QCoro::Task<BackendReply> BackendTransport::send(BackendRequest request) {
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::NoLessSafeRedirectPolicy);
    if (timeout_.count() > 0) networkRequest.setTransferTimeout(static_cast<int>(timeout_.count()));

    // The coroutine resumes inside the reply's finished signal: the reply is deleted later.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        manager_->sendCustomRequest(networkRequest, request.method, request.body),
        [](QNetworkReply* r) { r->deleteLater(); });
    co_await reply.get();

    // Qt's own description of a failure ("Connection refused", ...); the request's address and
    // contents stay out of it. A status of 400 and above is an answer; any other error, also
    // after the status arrived (a body cut short, a broken chunked encoding), is a failure.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    const bool hasStatus = status.isValid() && status.toInt() > 0;
    if (!hasStatus || (error != QNetworkReply::NoError && !(status.toInt() >= 400 && DefaultHttpClient::isStatusError(error)))) {
        const bool timedOut = error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
        if (timedOut) throw BackendNetworkException(QStringLiteral("The backend did not answer in time"));
        if (hasStatus)
            throw BackendNetworkException(
                QStringLiteral("The backend's answer is incomplete (network error %1)").arg(static_cast<int>(error)));
        throw BackendNetworkException(
            QStringLiteral("Unable to reach the backend (network error %1)").arg(static_cast<int>(error)));
    }
    BackendReply result;
    result.status = status.toInt();
    for (const auto& pair : reply->rawHeaderPairs()) result.headers.append(pair);
    result.body = reply->readAll();
    const bool hasBody = request.method != "HEAD" && result.status != 204 && result.status != 304;
    if (hasBody && !DefaultHttpClient::matchesContentLength(result.headers, result.body.size()))
        throw BackendNetworkException(QStringLiteral("The backend's answer is incomplete"));
    co_return result;
}

}  // namespace zt
