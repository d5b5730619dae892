#pragma once

#include "core/http/HttpClient.h"

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace zt {

// The platform client over QNetworkAccessManager. An HTTP error status is a response,
// never an error: only exchanges without a status raise HttpError subclasses.
class DefaultHttpClient final : public HttpClient {
public:
    // transferTimeout 0: no time-out.
    explicit DefaultHttpClient(std::chrono::milliseconds transferTimeout = std::chrono::milliseconds(0));
    ~DefaultHttpClient() override;

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::chrono::milliseconds transferTimeout_;
};

}  // namespace zt
