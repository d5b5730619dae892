#pragma once

#include <functional>
#include <memory>

#include "core/http/HttpClient.h"
#include "core/http/ServerFunctions.h"

namespace zt {

// Relays each request through the backend function "cors_proxy" as the signed-in user and
// hands back its answer as a JSON response. Requests pass through unchanged; headers and
// bodies never reach the log.
class CorsProxyHttpClient final : public HttpClient {
public:
    static constexpr const char* functionName = "cors_proxy";

    // Told after each request whether the relay answered it (an answer of any status of the
    // target counts; a relay out of reach or failing does not).
    using OnRelay = std::function<void(bool answered)>;

    explicit CorsProxyHttpClient(std::shared_ptr<ServerFunctions> functions, OnRelay onRelay = {});

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

    // {"target_uri", "method", "headers", "body"}: what the relay function is given.
    static Json relayBody(const HttpRequest& request);

private:
    std::shared_ptr<ServerFunctions> functions_;
    OnRelay onRelay_;
};

}  // namespace zt
