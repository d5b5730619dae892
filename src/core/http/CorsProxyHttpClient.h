#pragma once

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

    explicit CorsProxyHttpClient(std::shared_ptr<ServerFunctions> functions);

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

    // {"target_uri", "method", "headers", "body"}: what the relay function is given.
    static Json relayBody(const HttpRequest& request);

private:
    std::shared_ptr<ServerFunctions> functions_;
};

}  // namespace zt
