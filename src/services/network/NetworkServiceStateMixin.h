#pragma once

#include "core/enums/EnumInfo.h"
#include "core/stream/BroadcastStream.h"
#include "core/system/Clock.h"
#include "services/network/NetworkEvent.h"

#include <chrono>
#include <memory>

namespace zt {

class NetworkService;

ZT_ENUM(NetworkServiceStateStatus, connected, disconnected)

// Lets a view follow the network service: the host starts listening when it starts and
// supplies the hooks; a slow period lasts from the first slow report until 30 seconds
// after the last one.
class NetworkServiceStateMixin {
public:
    static constexpr std::chrono::seconds slowPeriod{30};

    virtual ~NetworkServiceStateMixin();

    NetworkServiceStateStatus networkStatus() const { return networkStatus_; }
    void setNetworkStatus(NetworkServiceStateStatus status) { networkStatus_ = status; }
    bool isSlowPeriodRunning() const { return slowTimer_ != nullptr; }

protected:
    // Subscribes to the service's events (called from the host's start).
    void startNetworkListening(NetworkService& service);
    // Cancels the subscription and any running slow period (also done on destruction).
    void stopNetworkListening();

    virtual void onNetworkConnected() = 0;
    virtual void onNetworkDisconnected() = 0;
    virtual void onNetworkSlow() {}
    // The retry action of the no-connection view.
    virtual void onNetworkTryReconnect() = 0;

private:
    void onNetworkEvent(const NetworkEvent& event);
    void onSlowPeriodEnded();

    StreamSubscription subscription_;
    std::shared_ptr<Clock> clock_;
    std::unique_ptr<ClockTimer> slowTimer_;
    NetworkServiceStateStatus networkStatus_ = NetworkServiceStateStatus::connected;
};

}  // namespace zt
