#pragma once

#include "core/http/HttpMessages.h"

#include <qcoro/qcorotask.h>

namespace zt {

// The client interface every HTTP layer implements: one send operation and the usual
// verbs built on it. Failures without a response are raised as HttpError subclasses.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;

    QCoro::Task<HttpResponse> get(QUrl url, HttpHeaders headers = {});
    QCoro::Task<HttpResponse> post(QUrl url, QByteArray body = {}, HttpHeaders headers = {});
    QCoro::Task<HttpResponse> put(QUrl url, QByteArray body = {}, HttpHeaders headers = {});
    QCoro::Task<HttpResponse> patch(QUrl url, QByteArray body = {}, HttpHeaders headers = {});
    QCoro::Task<HttpResponse> del(QUrl url, HttpHeaders headers = {});
};

}  // namespace zt
