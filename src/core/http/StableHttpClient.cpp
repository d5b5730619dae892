#include "core/http/StableHttpClient.h"

#include "core/http/DefaultHttpClient.h"
#include "core/http/HttpErrors.h"
#include "core/http/HttpUtils.h"
#include "core/result/ServerException.h"

#include <algorithm>
#include <limits>

namespace zt {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Shared by the client and its requests in flight, so a request outliving its client stays safe.
struct StableHttpClient::State {
    std::shared_ptr<HttpClient> inner;
    std::shared_ptr<Clock> clock;
    HttpHealthReporterLookup reporter;
    std::shared_ptr<HttpClientTracer> tracer;
    int failureCount = 0;
    bool open = false;
    // What the breaker's refusals say of the peer: it last failed without an answer.
    bool openedByFailures = false;
    std::unique_ptr<ClockTimer> resetTimer;
};

namespace {

milliseconds backoff(int exponent) {
    const qint64 secs = std::min<qint64>(StableHttpClient::baseDelay.count() << exponent,
                                         StableHttpClient::maxBackoff.count());
    return seconds(secs);
}

// The wait before the next attempt after a 429 or 5xx reply of attempt n: the "retry-after"
// seconds plus one, or the normal backoff when the value is missing, negative or not a whole
// number of seconds.
milliseconds retryDelay(const HttpResponse& response, int attempt) {
    const auto retryAfter = response.header("retry-after");
    if (!retryAfter) return backoff(attempt);
    bool ok = false;
    const qint64 value = retryAfter->trimmed().toLongLong(&ok);
    if (!ok || value < 0) return backoff(attempt);
    return seconds(std::min<qint64>(value, std::numeric_limits<int>::max()) + 1);
}

// The request of attempt n: signed afresh after the first.
HttpRequest freshCopy(const HttpRequest& request, int attempt) {
    HttpRequest copy = request;
    if (attempt > 0 && request.resign) {
        copy = request.resign();
        copy.resign = request.resign;
        copy.cancellation = request.cancellation;
    }
    copy.persistentConnection = true;
    copy.followRedirects = true;
    copy.maxRedirects = 5;
    return copy;
}

}  // namespace

StableHttpClient::StableHttpClient(QString name, std::shared_ptr<HttpClient> inner,
                                   std::shared_ptr<Clock> clock, HttpHealthReporterLookup reporter)
    : name_(std::move(name)), state_(std::make_shared<State>()) {
    state_->inner = inner ? std::move(inner) : std::make_shared<DefaultHttpClient>();
    state_->clock = clock ? std::move(clock) : Clock::system();
    state_->reporter = std::move(reporter);
    state_->tracer = std::make_shared<HttpClientTracer>(state_->clock);
}

void StableHttpClient::setTracer(std::shared_ptr<HttpClientTracer> tracer) {
    if (tracer) state_->tracer = std::move(tracer);
}

bool StableHttpClient::isOpen() const { return state_->open; }
int StableHttpClient::failureCount() const { return state_->failureCount; }

QCoro::Task<HttpResponse> StableHttpClient::send(HttpRequest request) {
    if (!request.isReadOnly()) {
        auto inner = state_->inner;
        co_return co_await inner->send(std::move(request));
    }
    co_return co_await sendReadOnly(state_, std::move(request));
}

QCoro::Task<HttpResponse> StableHttpClient::sendReadOnly(std::shared_ptr<State> state, HttpRequest request) {
    if (state->open) co_return refusal(*state);
    const QString url = HttpUtils::traceUrl(request.url);
    const qint64 deadlineMs =
        state->clock->nowMs() + std::chrono::duration_cast<milliseconds>(request.timeout.value_or(defaultTimeout)).count();

    bool answered = true;  // by the peer, at the last attempt
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        milliseconds delay{0};
        QString label;
        bool counted = false;
        answered = true;
        try {
            HttpResponse response = co_await state->inner->send(freshCopy(request, attempt));
            const int status = response.statusCode;
            if (status == 200 || (status != 429 && status < 500)) {
                resetBreaker(*state);
                co_return response;
            }
            if (status >= 500) {
                if (auto* reporter = state->reporter ? state->reporter() : nullptr) reporter->reportHttpRetry();
            }
            delay = retryDelay(response, attempt);
            if (status == 429) openBreaker(state, false);
            // A wait past the caller's time-out: the caller gets the reply, Retry-After included.
            if (state->clock->nowMs() + delay.count() > deadlineMs) co_return response;
            label = QStringLiteral("_StableHttpClient 1") + url;
        } catch (const HttpSocketError&) {
            throw;
        } catch (const HttpTransferTimeoutError&) {
            counted = true;  // the peer took the request and went silent: try again
        } catch (const HttpTimeoutError&) {
            throw;
        } catch (const FunctionException& error) {
            throw ServerException(error.details());
        } catch (...) {
            counted = true;
        }
        if (counted) {
            answered = false;
            ++state->failureCount;
            if (state->failureCount >= failureThreshold) {
                openBreaker(state, true);
                co_return refusal(*state);
            }
            delay = backoff(attempt + 1);
            label = QStringLiteral("_StableHttpClient 2") + url;
        }
        co_await HttpUtils::wait(*state->tracer, *state->clock, label, delay, request.cancellation);
    }
    openBreaker(state, !answered);
    co_return refusal(*state);
}

HttpResponse StableHttpClient::refusal(const State& state) {
    return HttpResponse::tooManyRequests(state.openedByFailures ? HttpResponse::Source::clientAfterFailures
                                                                : HttpResponse::Source::clientAfterRefusals);
}

void StableHttpClient::openBreaker(const std::shared_ptr<State>& state, bool byFailures) {
    state->open = true;
    state->openedByFailures = byFailures;
    // One pending timer closes the breaker; opening again while it runs keeps it.
    if (!state->resetTimer || !state->resetTimer->isActive()) {
        std::weak_ptr<State> weak = state;
        state->resetTimer = state->clock->startTimer(breakerPeriod, [weak] {
            if (auto alive = weak.lock()) resetBreaker(*alive);
        });
    }
    state->tracer->trace(QStringLiteral("Circuit breaker opened. Will retry after 30 seconds."));
}

void StableHttpClient::resetBreaker(State& state) {
    if (state.failureCount == 0 && !state.open) return;
    state.failureCount = 0;
    state.open = false;
    if (state.resetTimer) state.resetTimer->cancel();
    state.tracer->trace(QStringLiteral("Circuit breaker reset."));
}

}  // namespace zt
