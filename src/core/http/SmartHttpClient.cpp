#include "core/http/SmartHttpClient.h"

#include "core/async/Cancellation.h"
#include "core/http/HttpErrors.h"

namespace zt {

SmartHttpClient::SmartHttpClient(QString name, std::shared_ptr<HttpClient> client, Options options)
    : name_(std::move(name)),
      clock_(options.clock ? std::move(options.clock) : Clock::system()),
      reporter_(std::move(options.reporter)),
      stop_(std::move(options.stop)),
      tracer_(std::make_shared<HttpClientTracer>(clock_)),
      stable_(std::make_shared<StableHttpClient>(
          name_, client ? std::move(client) : std::make_shared<DefaultHttpClient>(options.transferTimeout), clock_,
          reporter_)) {
    stable_->setTracer(tracer_);
}

QCoro::Task<HttpResponse> SmartHttpClient::send(HttpRequest request) {
    // Copies, so a request in flight never reaches back into a destroyed client.
    auto stable = stable_;
    // The client's stop ends the request as its own cancellation would.
    const EitherCancellation ended(request.cancellation, stop_);
    request.cancellation = ended.cancellation();
    if (!request.isReadOnly()) co_return co_await stable->send(std::move(request));

    auto clock = clock_;
    auto lookup = reporter_;
    auto reporter = [&lookup]() -> HttpHealthReporter* { return lookup ? lookup() : nullptr; };
    const qint64 started = clock->nowMs();
    const QUrl url = request.url;
    HttpResponse response;
    try {
        response = co_await stable->send(std::move(request));
    } catch (const HttpCancelledError&) {
        throw;  // its owner ended it: nothing to say of the network
    } catch (const HttpSocketError&) {
        if (auto* r = reporter()) r->reportHttpUnreachable(url);
        throw;
    } catch (const HttpTimeoutError&) {
        if (auto* r = reporter()) r->reportHttpUnreachable(url);
        throw;
    } catch (const HttpProtocolError&) {
        if (auto* r = reporter()) r->reportHttpCommunicationError();
        throw;
    } catch (const HttpStateError&) {
        if (auto* r = reporter()) r->reportHttpCommunicationError();
        throw;
    }
    if (auto* r = reporter()) {
        // The client's own refusal reached nobody: after failures without an answer the peer is
        // still out of reach; after its refusals it stays as last heard.
        if (!response.isClientRefusal()) r->reportHttpReached(url);
        else if (response.source == HttpResponse::Source::clientAfterFailures) r->reportHttpUnreachable(url);
        const qint64 elapsedSeconds = (clock->nowMs() - started) / 1000;
        if (elapsedSeconds > slowQuerySeconds) r->reportHttpSlowQueries();
        if (response.statusCode >= 300) r->reportHttpCommunicationError();
    }
    co_return response;
}

}  // namespace zt
