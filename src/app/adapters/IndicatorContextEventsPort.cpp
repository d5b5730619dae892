/*
 * Turns the indicators service's context events into a callback that takes no arguments.
 */
#include "app/adapters/IndicatorContextEventsPort.h"

#include "services/indicators/IndicatorsService.h"

namespace zt {

StreamSubscription IndicatorContextEventsPort::subscribeToContextEvents(std::function<void()> callback) {
    // The event itself is dropped, so the listener learns only that the context changed.
    return indicators_.subscribeToContextEvents(
        [callback = std::move(callback)](const IndicatorContextEvent&) { callback(); });
}

}  // namespace zt
