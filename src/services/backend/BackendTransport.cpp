#include "services/backend/BackendTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>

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

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // Qt's own description of the failure ("Connection refused", ...); the request's
        // address and contents stay out of it.
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError ||
                              reply->error() == QNetworkReply::TimeoutError;
        throw BackendNetworkException(
            timedOut ? QStringLiteral("The backend did not answer in time")
                     : QStringLiteral("Unable to reach the backend (network error %1)")
                           .arg(static_cast<int>(reply->error())));
    }
    BackendReply result;
    result.status = status.toInt();
    for (const auto& pair : reply->rawHeaderPairs()) result.headers.append(pair);
    result.body = reply->readAll();
    co_return result;
}

}  // namespace zt
