/*
 * Gives every broker the default timeframe list, which connectors may narrow later; positions
 * support comes from the constructor.
 */
#include "services/brokers/BrokerSupport.h"

namespace zt {

BrokerSupport::BrokerSupport(bool supportPositions)
    : supportPositions(supportPositions), timeframes(defaultTimeframes()) {}

std::vector<InstrumentTimeframe> BrokerSupport::defaultTimeframes() {
    using TF = InstrumentTimeframe;
    return {TF::m1, TF::m3, TF::m5, TF::m15, TF::h1, TF::h2, TF::h4,
            TF::h6, TF::h8, TF::h12, TF::d1,  TF::d3, TF::w1, TF::M1};
}

}  // namespace zt
