#include "services/network/NetworkService.h"

namespace zt {

namespace {
constexpr qint64 dayMs = 24LL * 60 * 60 * 1000;
}

NetworkService::NetworkService(std::shared_ptr<ConnectivitySource> connectivity, std::shared_ptr<Clock> clock)
    : connectivity_(connectivity ? std::move(connectivity) : std::make_shared<QtConnectivitySource>()),
      clock_(clock ? std::move(clock) : Clock::system()) {
    forgetProblems();
}

QCoro::Task<> NetworkService::initialize() {
    connectivitySubscription_ =
        connectivity_->changes().listen([this](const ConnectivityResults& results) { onConnectivityChanged(results); });
    onConnectivityChanged(co_await connectivity_->checkConnectivity());
    forgetProblems();
}

void NetworkService::onConnectivityChanged(const ConnectivityResults& results) {
    bool online = false;
    for (ConnectivityResult result : results) online = online || result != ConnectivityResult::none;
    if (online == online_) return;
    online_ = online;
    if (online) forgetProblems();
    events_.post({online ? NetworkEventType::connected : NetworkEventType::disconnected});
}

void NetworkService::forgetProblems() {
    const qint64 dayAgo = clock_->nowMs() - dayMs;
    lastConnectionError_ = lastCommunicationError_ = lastSlowQuery_ = dayAgo;
}

void NetworkService::reportHttpConnectionError() {
    lastConnectionError_ = clock_->nowMs();
    events_.post({NetworkEventType::disconnected});
}

void NetworkService::reportHttpCommunicationError() {
    lastCommunicationError_ = clock_->nowMs();
    events_.post({NetworkEventType::communication_errors});
}

void NetworkService::reportHttpSlowQueries() {
    lastSlowQuery_ = clock_->nowMs();
    events_.post({NetworkEventType::slow_network});
}

bool NetworkService::quietSince(qint64 timeMs) const {
    return (clock_->nowMs() - timeMs) / 1000 >= problemWindowSeconds;
}

std::optional<qint64> NetworkService::nextQuietMs() const {
    std::optional<qint64> next;
    for (qint64 last : {lastConnectionError_, lastCommunicationError_, lastSlowQuery_}) {
        if (quietSince(last)) continue;
        // Quiet once 15 whole seconds have passed.
        const qint64 end = last + problemWindowSeconds * 1000;
        if (!next || end < *next) next = end;
    }
    return next;
}

bool NetworkService::isStable() const { return quietSince(lastConnectionError_); }
bool NetworkService::isErrorsDetected() const { return quietSince(lastCommunicationError_); }
bool NetworkService::isSlow() const { return quietSince(lastSlowQuery_); }

}  // namespace zt
