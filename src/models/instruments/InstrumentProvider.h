#pragma once

#include "models/instruments/Instrument.h"

namespace zt {

// Where the shared instruments come from: the market side of the broker service. Each broker's
// connector keeps one instrument per ticker.
class InstrumentProvider {
public:
    virtual ~InstrumentProvider() = default;

    // The connector's instrument of an equal ticker, or a new one (the ticker, no rules, zeroed
    // statistics) added to that connector's list. Raises ServerException "Broker not supported"
    // when no connector serves the ticker's broker.
    virtual InstrumentPtr findOrCreateInstrument(const Ticker& ticker) = 0;
};

}  // namespace zt
