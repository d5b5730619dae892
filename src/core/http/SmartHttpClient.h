#pragma once

#include "core/http/DefaultHttpClient.h"
#include "core/http/HttpClient.h"
#include "core/http/HttpClientTracer.h"
#include "core/http/HttpHealthReporter.h"
#include "core/http/StableHttpClient.h"
#include "core/system/Clock.h"

#include <memory>

namespace zt {

class Cancellation;

// How a SmartHttpClient is built.
struct SmartHttpClientOptions {
    // Default: the system clock.
    std::shared_ptr<Clock> clock;
    // Default: none, so nothing is reported.
    HttpHealthReporterLookup reporter;
    // Of the platform client built when no inner client is given (HttpSettings).
    std::chrono::milliseconds transferTimeout = DefaultHttpClient::defaultTransferTimeout;
    // Ends every request of the client in flight, and any later one, when cancelled (the
    // application's shut-down); none: only each request's own cancellation.
    std::shared_ptr<Cancellation> stop;
};

// The client the connectors send their REST calls through. Read-only requests are timed,
// retried by the stable client below and reported to the network's health reporter (slow,
// failed and unreachable calls); mutating requests are sent once, untimed and unreported.
class SmartHttpClient final : public HttpClient {
public:
    // A request slower than this many whole seconds counts as slow.
    static constexpr qint64 slowQuerySeconds = 10;

    using Options = SmartHttpClientOptions;

    // name labels the client in traces; client is the inner client (default: the platform's,
    // with the options' transfer time-out).
    explicit SmartHttpClient(QString name, std::shared_ptr<HttpClient> client = {}, Options options = {});

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

    const QString& name() const { return name_; }
    const StableHttpClient& stableClient() const { return *stable_; }
    const HttpClientTracer& tracer() const { return *tracer_; }

private:
    QString name_;
    std::shared_ptr<Clock> clock_;
    HttpHealthReporterLookup reporter_;
    std::shared_ptr<Cancellation> stop_;
    std::shared_ptr<HttpClientTracer> tracer_;
    std::shared_ptr<StableHttpClient> stable_;
};

}  // namespace zt
