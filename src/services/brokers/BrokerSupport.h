#pragma once

#include "models/candles/InstrumentTimeframe.h"

#include <vector>

namespace zt {

// What one broker offers the chart: its timeframes, the one a chart falls back to, and
// whether the broker reports positions.
class BrokerSupport {
public:
    explicit BrokerSupport(bool supportPositions);

    // m1, m3, m5, m15, h1, h2, h4, h6, h8, h12, d1, d3, w1, M1 (no m30).
    static std::vector<InstrumentTimeframe> defaultTimeframes();

    bool supportPositions;
    // Connectors that offer fewer timeframes replace the list after construction.
    std::vector<InstrumentTimeframe> timeframes;
    InstrumentTimeframe defaultTimeframe = InstrumentTimeframe::d1;
};

}  // namespace zt
