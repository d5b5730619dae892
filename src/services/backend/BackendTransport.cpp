/*
 * Wraps the HTTP transport for the backend client. Each request is copied into an HTTP request
 * together with the redirect cap and the cancellation, then sent. The answer comes back as a reply
 * of status, headers and body, whatever the status. Transport failures other than cancellation
 * become BackendNetworkException with a fixed wording.
 */
#include "services/backend/BackendTransport.h"

#include "core/http/HttpErrors.h"
#include "core/http/HttpTransport.h"
#include "services/backend/BackendErrors.h"

namespace zt {

std::optional<QByteArray> BackendReply::header(const QByteArray& name) const { return findHttpHeader(headers, name); }

BackendTransport::BackendTransport(std::chrono::milliseconds timeout) {
    HttpTransportOptions options;
    options.transferTimeout = timeout;
    // The overall request time-out is derived from the per-transfer one through
    // HttpTransportOptions::requestTimeoutFor.
    options.requestTimeout = HttpTransportOptions::requestTimeoutFor(timeout);
    transport_ = std::make_shared<HttpTransport>(std::move(options));
}

BackendTransport::~BackendTransport() = default;

QCoro::Task<BackendReply> BackendTransport::send(BackendRequest request) {
    HttpRequest httpRequest;
    httpRequest.method = request.method;
    httpRequest.url = request.url;
    httpRequest.headers = request.headers;
    httpRequest.body = request.body;
    httpRequest.maxRedirects = maxRedirects;
    httpRequest.cancellation = std::move(request.cancellation);
    // The copied shared pointer keeps the transport alive during the suspended send, even if this
    // object is destroyed meanwhile.
    std::shared_ptr<HttpTransport> transport = transport_;

    // The transport's description of a failure ("Connection refused", ...); the request's
    // address and contents stay out of it.
    HttpResponse response;
    try {
        response = co_await transport->send(std::move(httpRequest));
    } catch (const HttpCancelledError&) {
        throw;  // its owner ended it: nothing to say of the backend
    } catch (const HttpTimeoutError&) {
        // The time-out message carries no transport text at all.
        throw BackendNetworkException(QStringLiteral("The backend did not answer in time"));
    } catch (const HttpProtocolError& error) {
        throw BackendNetworkException(QStringLiteral("The backend's answer is incomplete (%1)").arg(error.message()));
    } catch (const HttpError& error) {
        // Any other HttpError becomes a network failure whose message adds only the transport's
        // own description.
        throw BackendNetworkException(QStringLiteral("Unable to reach the backend (%1)").arg(error.message()));
    }
    // Statuses outside 2xx are returned as replies too; callers decide with isSuccess.
    co_return BackendReply{response.statusCode, std::move(response.headers), std::move(response.body)};
}

}  // namespace zt
