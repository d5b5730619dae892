#pragma once

#include <memory>

#include "core/json/Json.h"
#include "models/instruments/InstrumentFeaturesRule.h"
#include "models/instruments/Ticker.h"

namespace zt {

// The trading rules of one Binance symbol, narrowed per order kind: a limit order may carry
// take-profit and stop-loss prices but only a base quantity; a stop order neither; market,
// stop-limit and trailing-stop orders a quote quantity where the symbol allows it. Stop orders
// take no time in force.
class BinanceTickerFeaturesRule final : public InstrumentFeaturesRule {
public:
    std::vector<InstrumentFeaturesAction> allowedActions(const FeaturesContext& context) const override;
    std::vector<OrderTimeInForce> allowedTimeInForces(const FeaturesContext& context) const override;

    // The rule of one entry of "symbols" in the exchange-information reply. Raises
    // JsonFieldError ("Invalid double" for a filter value that is not a number).
    static std::shared_ptr<const BinanceTickerFeaturesRule> fromSymbolEntry(const Json& entry);
    // The ticker of that entry (broker "Binance", exchange "BINANCE", market crypto).
    static Ticker tickerFromSymbolEntry(const Json& entry);
    // From "permissions", or from "permissionSets" when that list is empty: spot, margin, future.
    static TickerTradingClass tradingClassOf(const Json& entry);
};

}  // namespace zt
