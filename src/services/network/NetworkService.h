#pragma once

#include "core/http/HttpHealthReporter.h"
#include "core/stream/BroadcastStream.h"
#include "core/system/Clock.h"
#include "services/network/ConnectivitySource.h"
#include "services/network/NetworkEvent.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zt {

// The application's view of its network: whether the machine is online, and when the HTTP
// clients last met a connection error, a communication error or a slow query. Each change
// or report is broadcast as a NetworkEvent.
//
// A connection error lasts 15 seconds, then `connected` is posted, so every view that follows
// the service changes back at the same moment. With a probe, the window closes only when the
// peer that could not be reached answers again (the probe is asked at each window's end); a
// request that reaches that peer closes it at once.
class NetworkService final : public HttpHealthReporter {
public:
    // A problem older than this many whole seconds no longer counts.
    static constexpr qint64 problemWindowSeconds = 15;
    // Whether an origin (scheme, host, port) answers at all.
    using Probe = std::function<QCoro::Task<bool>(QUrl origin)>;

    explicit NetworkService(std::shared_ptr<ConnectivitySource> connectivity = nullptr,
                            std::shared_ptr<Clock> clock = nullptr);
    ~NetworkService() override;

    // Follows connectivity changes, applies the current connectivity and forgets earlier problems.
    QCoro::Task<> initialize();
    // Has the connectivity source follow the platform itself, once the first screen is up: its
    // first answer may come from a cheaper probe (see QtConnectivitySource).
    void followPlatform() { connectivity_->follow(); }

    void reportHttpConnectionError() override;
    void reportHttpCommunicationError() override;
    void reportHttpSlowQueries() override;
    void reportHttpRetry() override {}
    void reportHttpUnreachable(const QUrl& url) override;
    void reportHttpReached(const QUrl& url) override;
    // Asks whether the peer that could not be reached answers again; none: a connection error
    // lasts its 15 seconds.
    void setProbe(Probe probe) { probe_ = std::move(probe); }

    bool isOnline() const { return online_; }
    // True when no connection error was reported in the last 15 seconds and the peer of the
    // last one is not known to be out of reach still.
    bool isStable() const;
    // True when no communication error was reported in the last 15 seconds.
    bool isErrorsDetected() const;
    // True when no slow query was reported in the last 15 seconds.
    bool isSlow() const;
    // When the earliest of the problem windows still open closes (milliseconds since the
    // epoch); none when no problem counts now.
    std::optional<qint64> nextQuietMs() const;

    BroadcastStream<NetworkEvent>& events() { return events_; }
    const std::shared_ptr<Clock>& clock() const { return clock_; }

private:
    void onConnectivityChanged(const ConnectivityResults& results);
    void forgetProblems();
    bool quietSince(qint64 timeMs) const;
    void startConnectionWindow();
    void onConnectionWindowEnd();
    void endConnectionProblem();
    static QCoro::Task<> runProbe(Probe probe, QUrl origin, std::shared_ptr<NetworkService*> slot, quint64 generation);

    std::shared_ptr<ConnectivitySource> connectivity_;
    std::shared_ptr<Clock> clock_;
    BroadcastStream<NetworkEvent> events_;
    StreamSubscription connectivitySubscription_;
    bool online_ = false;
    qint64 lastConnectionError_ = 0;
    qint64 lastCommunicationError_ = 0;
    qint64 lastSlowQuery_ = 0;
    // A connection problem stands from its report until its window closes.
    bool unreachable_ = false;
    std::optional<QUrl> unreachableOrigin_;
    std::unique_ptr<ClockTimer> connectionWindow_;
    Probe probe_;
    // Counts the windows and their ends: a probe answers for the window it was asked at.
    quint64 probeGeneration_ = 0;
    // What a probe in flight finds when it ends; cleared when the service goes.
    std::shared_ptr<NetworkService*> self_ = std::make_shared<NetworkService*>(this);
};

}  // namespace zt
