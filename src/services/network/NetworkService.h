#pragma once

#include "core/http/HttpHealthReporter.h"
#include "core/stream/BroadcastStream.h"
#include "core/system/Clock.h"
#include "services/network/ConnectivitySource.h"
#include "services/network/NetworkEvent.h"

#include <memory>
#include <optional>

namespace zt {

// The application's view of its network: whether the machine is online, and when the HTTP
// clients last met a connection error, a communication error or a slow query. Each change
// or report is broadcast as a NetworkEvent.
class NetworkService final : public HttpHealthReporter {
public:
    // A problem older than this many whole seconds no longer counts.
    static constexpr qint64 problemWindowSeconds = 15;

    explicit NetworkService(std::shared_ptr<ConnectivitySource> connectivity = nullptr,
                            std::shared_ptr<Clock> clock = nullptr);

    // Follows connectivity changes, applies the current connectivity and forgets earlier problems.
    QCoro::Task<> initialize();
    // Has the connectivity source follow the platform itself, once the first screen is up: its
    // first answer may come from a cheaper probe (see QtConnectivitySource).
    void followPlatform() { connectivity_->follow(); }

    void reportHttpConnectionError() override;
    void reportHttpCommunicationError() override;
    void reportHttpSlowQueries() override;
    void reportHttpRetry() override {}

    bool isOnline() const { return online_; }
    // True when no connection error was reported in the last 15 seconds.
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

    std::shared_ptr<ConnectivitySource> connectivity_;
    std::shared_ptr<Clock> clock_;
    BroadcastStream<NetworkEvent> events_;
    StreamSubscription connectivitySubscription_;
    bool online_ = false;
    qint64 lastConnectionError_ = 0;
    qint64 lastCommunicationError_ = 0;
    qint64 lastSlowQuery_ = 0;
};

}  // namespace zt
