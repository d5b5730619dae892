/*
 * Hands each request to a shared HttpTransport. The transport is either injected ready-made or
 * built here from a transfer time-out, with a request time-out derived by
 * HttpTransportOptions::requestTimeoutFor.
 */
#include "core/http/DefaultHttpClient.h"

#include "core/http/HttpErrors.h"
#include "core/http/HttpTransport.h"

namespace zt {

namespace {
std::shared_ptr<HttpTransport> transportWith(std::chrono::milliseconds transferTimeout) {
    HttpTransportOptions options;
    options.transferTimeout = transferTimeout;
    options.requestTimeout = HttpTransportOptions::requestTimeoutFor(transferTimeout);
    return std::make_shared<HttpTransport>(std::move(options));
}
}  // namespace

DefaultHttpClient::DefaultHttpClient(std::chrono::milliseconds transferTimeout)
    : transport_(transportWith(transferTimeout)) {}

DefaultHttpClient::DefaultHttpClient(std::shared_ptr<HttpTransport> transport) : transport_(std::move(transport)) {}

DefaultHttpClient::~DefaultHttpClient() = default;

std::chrono::milliseconds DefaultHttpClient::transferTimeout() const {
    // Without a transport, the time-out reads as 0.
    return transport_ ? transport_->options().transferTimeout : std::chrono::milliseconds(0);
}

QCoro::Task<HttpResponse> DefaultHttpClient::send(HttpRequest request) {
    if (!transport_) throw HttpStateError(QStringLiteral("The HTTP client is closed"));
    // The local copy keeps the transport alive across the await, even if the client is destroyed
    // meanwhile.
    std::shared_ptr<HttpTransport> transport = transport_;
    co_return co_await transport->send(std::move(request));
}

}  // namespace zt
