#pragma once

#include "core/http/HttpClient.h"
#include "core/http/HttpClientTracer.h"
#include "core/http/HttpHealthReporter.h"
#include "core/system/Clock.h"

#include <chrono>
#include <memory>

namespace zt {

// Retries read-only requests on rate limiting (429), server errors (5xx) and transient
// failures, and keeps a circuit breaker per client. A retry waits as the reply's Retry-After
// asks when that fits in the request's time-out; otherwise the reply is returned as it came.
// A signed request is signed again before each retry. Mutating requests (POST, PATCH,
// DELETE, PUT) go straight to the inner client, once. Used through SmartHttpClient.
class StableHttpClient final : public HttpClient {
public:
    static constexpr int maxAttempts = 3;
    static constexpr std::chrono::seconds baseDelay{2};
    static constexpr std::chrono::seconds maxBackoff{30};
    // How long a request may take, its retries and pauses included, when it sets no time-out.
    static constexpr std::chrono::seconds defaultTimeout{120};
    static constexpr int failureThreshold = 5;
    static constexpr std::chrono::seconds breakerPeriod{30};

    StableHttpClient(QString name, std::shared_ptr<HttpClient> inner, std::shared_ptr<Clock> clock,
                     HttpHealthReporterLookup reporter = {});

    void setTracer(std::shared_ptr<HttpClientTracer> tracer);

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

    const QString& name() const { return name_; }
    bool isOpen() const;
    int failureCount() const;

private:
    struct State;
    static QCoro::Task<HttpResponse> sendReadOnly(std::shared_ptr<State> state, HttpRequest request);
    // Opened after failures that brought no answer, its refusals say the peer is out of reach.
    static void openBreaker(const std::shared_ptr<State>& state, bool byFailures);
    static HttpResponse refusal(const State& state);
    static void resetBreaker(State& state);

    QString name_;
    std::shared_ptr<State> state_;
};

}  // namespace zt
