#pragma once

#include "models/candles/CandleStick.h"
#include "models/candles/InstrumentTimeframe.h"
#include "models/instruments/Instrument.h"

#include <optional>

namespace zt {

// The key of a live-bar channel. Two keys are the same key when they hold the same instrument
// object and the same timeframe: each shared candle series makes one key.
struct TickerWithTimeFrame {
    InstrumentPtr instrument;
    InstrumentTimeframe timeframe;

    bool operator==(const TickerWithTimeFrame& other) const {
        return instrument == other.instrument && timeframe == other.timeframe;
    }
};

// What a live channel delivers: the channel's key, and the new or updated bar of a candle
// channel (none for statistics, which the connector updates in place on the key's instrument).
template <typename K>
struct NotificationEvent {
    K key;
    std::optional<CandleStick> info;
    // The bar's volume is what traded since the last update, to add to the period's volume
    // (a longer bar built from shorter ones), rather than the period's whole volume.
    bool volumeIsIncrement = false;
};

using CandleNotificationEvent = NotificationEvent<TickerWithTimeFrame>;
using TickerStatsNotificationEvent = NotificationEvent<InstrumentPtr>;

}  // namespace zt
