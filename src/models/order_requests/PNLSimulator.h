#pragma once

#include "models/order_requests/Price.h"
#include "models/order_requests/Risk.h"
#include "models/orders/OrderEnums.h"

namespace zt {

// The risk/reward figures of a long or short position drawing. Quotients whose divisor is 0
// (entry equal to stop) are infinite or NaN doubles; nothing raises.
class PNLSimulator {
public:
    PNLSimulator(InstrumentPtr instrument, OrderSide side);

    double capital = 1000;
    Risk risk;
    OrderSide side;
    Price entryPrice;
    Price profitPrice;
    Price stopPrice;

    // The capital left after losing the risked share.
    double getLossAmount() const;
    // The capital after winning: the risked share times the risk/reward ratio.
    double getProfitAmount() const;
    // (profit - entry) / (entry - stop), two decimals.
    double getRiskRewardRatio() const;
    double getQuantity() const;
    double getPNL(double price) const;

private:
    double riskPercent() const { return risk.value; }
};

}  // namespace zt
