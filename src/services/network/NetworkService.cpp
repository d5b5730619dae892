/*
 * Tracks whether the machine is online and how recent each kind of HTTP problem is, and broadcasts
 * a NetworkEvent for each change. Connectivity results arrive through the source subscription set
 * up in initialize, and HTTP clients call the report methods. A connection error starts a
 * 15-second window timer. At the window's end the problem either ends and posts connected, or,
 * when a probe and the unreachable origin are both set, a probe coroutine runs and reports back
 * through the shared self_ slot. probeGeneration_ is bumped by every window start, window end,
 * reset and ending, so only the probe of the latest window may act.
 */
#include "services/network/NetworkService.h"

#include "core/async/Launch.h"
#include "core/log/LogService.h"

namespace zt {

namespace {
// A timestamp this far back is always outside the 15-second window, so a problem dated to it
// counts as quiet.
constexpr qint64 dayMs = 24LL * 60 * 60 * 1000;

// Keeps only scheme, host and port, so URLs with different paths or queries on the same peer
// compare equal.
QUrl originOf(const QUrl& url) {
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    origin.setPort(url.port());
    return origin;
}
}  // namespace

// Null arguments fall back to the Qt connectivity source and the system clock, and every problem
// starts out quiet.
NetworkService::NetworkService(std::shared_ptr<ConnectivitySource> connectivity, std::shared_ptr<Clock> clock)
    : connectivity_(connectivity ? std::move(connectivity) : std::make_shared<QtConnectivitySource>()),
      clock_(clock ? std::move(clock) : Clock::system()) {
    forgetProblems();
}

// A probe still running holds this slot and finds null in it, so it drops its result instead of
// touching a destroyed service.
NetworkService::~NetworkService() { *self_ = nullptr; }

QCoro::Task<> NetworkService::initialize() {
    // Subscribes before the first check so that a change arriving during the awaited check is not
    // lost; the final forgetProblems clears any problem reported while the check was pending.
    connectivitySubscription_ =
        connectivity_->changes().listen([this](const ConnectivityResults& results) { onConnectivityChanged(results); });
    onConnectivityChanged(co_await connectivity_->checkConnectivity());
    forgetProblems();
}

void NetworkService::onConnectivityChanged(const ConnectivityResults& results) {
    bool online = false;
    // Online when any result is not none; an empty list counts as offline. An event is posted only
    // when the state flips.
    for (ConnectivityResult result : results) online = online || result != ConnectivityResult::none;
    if (online == online_) return;
    online_ = online;
    if (online) forgetProblems();
    events_.post({online ? NetworkEventType::connected : NetworkEventType::disconnected});
}

void NetworkService::forgetProblems() {
    const qint64 dayAgo = clock_->nowMs() - dayMs;
    lastConnectionError_ = lastCommunicationError_ = lastSlowQuery_ = dayAgo;
    unreachable_ = false;
    unreachableOrigin_.reset();
    connectionWindow_.reset();
    ++probeGeneration_;
}

void NetworkService::reportHttpConnectionError() {
    lastConnectionError_ = clock_->nowMs();
    unreachable_ = true;
    startConnectionWindow();
    events_.post({NetworkEventType::disconnected});
}

void NetworkService::reportHttpUnreachable(const QUrl& url) {
    unreachableOrigin_ = originOf(url);
    reportHttpConnectionError();
}

void NetworkService::reportHttpReached(const QUrl& url) {
    if (!unreachable_) return;
    // Another peer answering says nothing of the one out of reach.
    if (unreachableOrigin_ && *unreachableOrigin_ != originOf(url)) return;
    endConnectionProblem();
}

void NetworkService::startConnectionWindow() {
    ++probeGeneration_;  // a probe under way no longer decides
    connectionWindow_ = clock_->startTimer(std::chrono::seconds(problemWindowSeconds), [this] { onConnectionWindowEnd(); });
}

void NetworkService::onConnectionWindowEnd() {
    // Without a probe, or when the error came with no URL, there is nothing to ask, so the
    // window's end alone closes the problem.
    if (!probe_ || !unreachableOrigin_) {
        endConnectionProblem();
        return;
    }
    // The probe holds the slot it reports to: the service may go while the probe runs.
    launch(self_, runProbe(probe_, *unreachableOrigin_, self_, ++probeGeneration_), QStringLiteral("Network probe"));
}

QCoro::Task<> NetworkService::runProbe(Probe probe, QUrl origin, std::shared_ptr<NetworkService*> slot,
                                       quint64 generation) {
    bool answered = false;
    try {
        answered = co_await probe(origin);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Network probe"));
    }
    NetworkService* service = *slot;
    // The machine went offline and back, or a request got through, meanwhile.
    if (!service || !service->unreachable_ || service->probeGeneration_ != generation) co_return;
    // A probe that threw leaves answered false, so it is handled like a peer that still does not
    // answer.
    if (answered) {
        service->endConnectionProblem();
    } else {
        // Still out of reach: the problem stands for another window, and nothing changed to tell.
        service->lastConnectionError_ = service->clock_->nowMs();
        service->startConnectionWindow();
    }
}

void NetworkService::endConnectionProblem() {
    const bool wasUnreachable = unreachable_;
    unreachable_ = false;
    unreachableOrigin_.reset();
    connectionWindow_.reset();
    ++probeGeneration_;
    // Dated a day back so that isStable turns true at once rather than 15 seconds later; connected
    // is posted only when a problem actually stood.
    lastConnectionError_ = clock_->nowMs() - dayMs;
    if (wasUnreachable) events_.post({NetworkEventType::connected});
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
    // Counts whole seconds by integer division: 14999 ms since the report gives 14, not quiet,
    // while 15000 ms gives 15, quiet.
    return (clock_->nowMs() - timeMs) / 1000 >= problemWindowSeconds;
}

std::optional<qint64> NetworkService::nextQuietMs() const {
    std::optional<qint64> next;
    for (qint64 last : {lastConnectionError_, lastCommunicationError_, lastSlowQuery_}) {
        if (quietSince(last)) continue;
        // Quiet once 15 whole seconds have passed.
        const qint64 end = last + problemWindowSeconds * 1000;
        // Keeps the earliest end: reports at 1000 and 5000 ms, both still open, give 16000.
        if (!next || end < *next) next = end;
    }
    return next;
}

bool NetworkService::isStable() const { return !unreachable_ && quietSince(lastConnectionError_); }
bool NetworkService::isErrorsDetected() const { return quietSince(lastCommunicationError_); }
bool NetworkService::isSlow() const { return quietSince(lastSlowQuery_); }

}  // namespace zt
