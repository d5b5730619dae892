/*
 * Builds each verb's request from its method name, address, body and headers, and hands it to the
 * subclass's send. GET and DELETE always carry an empty body. Each verb returns send's own task,
 * so failures and cancellation behave exactly as they do in send.
 */
#include "core/http/HttpClient.h"

namespace zt {

namespace {
// Fields not set here keep their defaults.
HttpRequest makeRequest(QByteArray method, QUrl url, QByteArray body, HttpHeaders headers) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.body = std::move(body);
    request.headers = std::move(headers);
    return request;
}
}  // namespace

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, HttpHeaders headers) {
    return send(makeRequest("GET", std::move(url), {}, std::move(headers)));
}

QCoro::Task<HttpResponse> HttpClient::post(QUrl url, QByteArray body, HttpHeaders headers) {
    return send(makeRequest("POST", std::move(url), std::move(body), std::move(headers)));
}

QCoro::Task<HttpResponse> HttpClient::put(QUrl url, QByteArray body, HttpHeaders headers) {
    return send(makeRequest("PUT", std::move(url), std::move(body), std::move(headers)));
}

QCoro::Task<HttpResponse> HttpClient::patch(QUrl url, QByteArray body, HttpHeaders headers) {
    return send(makeRequest("PATCH", std::move(url), std::move(body), std::move(headers)));
}

QCoro::Task<HttpResponse> HttpClient::del(QUrl url, HttpHeaders headers) {
    return send(makeRequest("DELETE", std::move(url), {}, std::move(headers)));
}

}  // namespace zt
