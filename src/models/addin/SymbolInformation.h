#pragma once

#include <memory>

#include "models/candles/InstrumentTimeframe.h"
#include "models/instruments/Instrument.h"

namespace zt {

class CandleStickList;

// What a chart shows, kept in step by its controller: read by the tools and painters that need
// the instrument, the timeframe or the candles.
struct SymbolInformation {
    InstrumentPtr instrument;                            // none until set
    InstrumentTimeframe timeframe = InstrumentTimeframe::d1;
    std::shared_ptr<CandleStickList> candles;            // none until the first refresh
};

}  // namespace zt
