#pragma once

#include "core/stream/BroadcastStream.h"
#include "models/candles/CandleSticksIterator.h"
#include "models/candles/NotificationEvent.h"
#include "models/instruments/Instrument.h"

#include <functional>
#include <memory>
#include <optional>

namespace zt {

// What a candle series needs of the broker service: whether the instrument's broker is
// connected, a history iterator and the live bars of one instrument and timeframe.
class CandleSticksBroker {
public:
    virtual ~CandleSticksBroker() = default;

    // The broker id of the connected connector, or none while no broker is connected.
    virtual std::optional<QString> connectedBrokerId() const = 0;

    // The history of (ticker, timeframe), newest bar first, from the first connector of the
    // ticker's broker; an InvalidCandleSticksIterator when no connector serves it. Never raises.
    virtual std::shared_ptr<AbstractCandleStickIterator> createCandlesIterator(const Ticker& ticker,
                                                                               InstrumentTimeframe timeframe) = 0;

    // Live bars of the key until the subscription is cancelled or destroyed. Raises
    // ServerException "The broker <brokerId> is not supported." when no connector serves it.
    virtual StreamSubscription subscribeToCandlesticksUpdates(const TickerWithTimeFrame& key,
                                                              std::function<void(const CandleNotificationEvent&)> callback) = 0;
};

}  // namespace zt
