/*
 * Routes the network service's events to the host's hooks and turns slow reports into a timed slow
 * period on the service's clock.
 */
#include "services/network/NetworkServiceStateMixin.h"

#include "services/network/NetworkService.h"

namespace zt {

NetworkServiceStateMixin::~NetworkServiceStateMixin() { stopNetworkListening(); }

void NetworkServiceStateMixin::startNetworkListening(NetworkService& service) {
    // Stopping first keeps a second start from subscribing twice.
    stopNetworkListening();
    clock_ = service.clock();
    subscription_ = service.events().listen([this](const NetworkEvent& event) { onNetworkEvent(event); });
}

void NetworkServiceStateMixin::stopNetworkListening() {
    subscription_.cancel();
    slowTimer_.reset();
}

void NetworkServiceStateMixin::onNetworkEvent(const NetworkEvent& event) {
    switch (event.type) {
    case NetworkEventType::slow_network: {
        // Each slow report restarts the 30-second timer, but only the first report of a period
        // calls onNetworkSlow.
        const bool starting = slowTimer_ == nullptr;
        slowTimer_ = clock_->startTimer(slowPeriod, [this] { onSlowPeriodEnded(); });
        if (starting) onNetworkSlow();
        break;
    }
    case NetworkEventType::disconnected:
        onNetworkDisconnected();
        break;
    case NetworkEventType::connected:
        onNetworkConnected();
        break;
    // Communication errors change nothing here.
    case NetworkEventType::communication_errors:
        break;
    }
}

void NetworkServiceStateMixin::onSlowPeriodEnded() {
    slowTimer_.reset();
    // The end of a slow period reaches the host as connected.
    onNetworkConnected();
}

}  // namespace zt
