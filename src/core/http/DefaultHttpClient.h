#pragma once

#include "core/http/HttpClient.h"
#include "core/http/HttpSettings.h"

#include <chrono>
#include <memory>

namespace zt {

class HttpTransport;

// The platform client, over our own HTTP/1.1 transport (HttpTransport). A complete reply of
// any status is a response; an exchange without a complete, well-framed reply raises an
// HttpError subclass: a transfer during which nothing arrives for the transfer time-out
// HttpTransferTimeoutError, a reply cut short or badly framed HttpProtocolError.
class DefaultHttpClient final : public HttpClient {
public:
    static constexpr std::chrono::milliseconds defaultTransferTimeout = HttpSettings::defaultTransferTimeout;

    // transferTimeout 0: no time-out (a peer that never answers keeps the request waiting).
    explicit DefaultHttpClient(std::chrono::milliseconds transferTimeout = defaultTransferTimeout);
    explicit DefaultHttpClient(std::shared_ptr<HttpTransport> transport);
    ~DefaultHttpClient() override;

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

    std::chrono::milliseconds transferTimeout() const;

private:
    std::shared_ptr<HttpTransport> transport_;
};

}  // namespace zt
