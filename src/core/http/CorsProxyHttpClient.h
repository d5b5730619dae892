#pragma once

#include <functional>
#include <memory>

#include "core/http/HttpClient.h"
#include "core/http/ServerFunctions.h"

namespace zt {

// Relays each request through the backend function "cors_proxy" as the signed-in user and
// hands back the target's own reply: its status, headers and body. Requests pass through
// unchanged; headers and bodies never reach the log.
//
// The function's contract (its envelope):
//   given  {"target_uri", "method", "headers": {name: text}, "body": text}
//   when it reached the target, it answers 200 (application/json) with
//          {"status": the target's status, "headers": {name: text}, "body": the target's body as text},
//   whatever the target's status; a repeated header may come as a list of texts.
// Any other answer is a failure of the relay itself, never of the target: a status outside
// 2xx (the backend client raises it: not signed in, target unreachable, the function's own
// error) or a 2xx without that envelope. Both reach the caller as FunctionException. The
// request's cancellation goes on to the function's call.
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
    // The target's reply carried in the function's answer; FunctionException when the answer
    // is not an envelope.
    static HttpResponse relayedResponse(const ServerFunctionReply& reply);

private:
    std::shared_ptr<ServerFunctions> functions_;
    OnRelay onRelay_;
};

}  // namespace zt
