#pragma once

#include "core/http/HttpClient.h"
#include "core/http/HttpSettings.h"

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace zt {

// The platform client over QNetworkAccessManager. A complete reply of any status is a
// response; an exchange without a complete reply raises an HttpError subclass: a transfer
// during which nothing arrives for the transfer time-out HttpTransferTimeoutError, a reply cut
// short or badly framed HttpProtocolError.
class DefaultHttpClient final : public HttpClient {
public:
    static constexpr std::chrono::milliseconds defaultTransferTimeout = HttpSettings::defaultTransferTimeout;

    // transferTimeout 0: no time-out (a peer that never answers keeps the request waiting).
    explicit DefaultHttpClient(std::chrono::milliseconds transferTimeout = defaultTransferTimeout);
    ~DefaultHttpClient() override;

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

    std::chrono::milliseconds transferTimeout() const { return transferTimeout_; }

    // Whether a QNetworkReply::NetworkError of a reply with a status only reports that status
    // (Qt turns the statuses 400 and above into errors); any other error is a failed exchange.
    static bool isStatusError(int networkError);
    // Whether a body read in full matches the reply's "Content-Length" (Qt drops the header when
    // it decodes a compressed body; a reply without it has nothing to match).
    static bool matchesContentLength(const HttpHeaders& headers, qsizetype bodySize);

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::chrono::milliseconds transferTimeout_;
};

}  // namespace zt
