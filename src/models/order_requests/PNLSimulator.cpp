/*
 * Computes risk/reward figures for a position from an entry, a profit and a stop price, each read
 * in the quote asset, together with a capital and a risk percentage. Every figure is worked out on
 * demand from the current fields, so changing a price or the risk takes effect on the next call.
 */
#include "models/order_requests/PNLSimulator.h"

#include <cmath>

namespace zt {

PNLSimulator::PNLSimulator(InstrumentPtr instrument, OrderSide side_)
    : side(side_),
      entryPrice(instrument, PriceUnit::quoteAsset, BigFloat::zero()),
      profitPrice(instrument, PriceUnit::quoteAsset, BigFloat::zero()),
      stopPrice(instrument, PriceUnit::quoteAsset, BigFloat::zero()) {
    risk.unit = RiskUnit::percent;
    // The unit is set to percent first, so setRisk stores 1 as is and ignores the capital
    // argument: the default risk is 1 % of the capital.
    risk.setRisk(1, 10000);
}

// With capital 1000 and risk 1 this gives 1000 - 10 = 990.
double PNLSimulator::getLossAmount() const { return capital - capital * riskPercent() / 100; }

double PNLSimulator::getRiskRewardRatio() const {
    const double entry = entryPrice.get(PriceUnit::quoteAsset).toDouble();
    const double ratio = (profitPrice.get(PriceUnit::quoteAsset).toDouble() - entry) /
                         (entry - stopPrice.get(PriceUnit::quoteAsset).toDouble());
    // Rounds to two decimals: profit 110, entry 100 and stop 95 give 10 / 5 = 2, and a ratio of
    // 1.666 reads 1.67.
    return std::round(ratio * 100) / 100;
}

double PNLSimulator::getProfitAmount() const {
    // With capital 1000, risk 1 and a ratio of 2 this gives 1000 + 10 * 2 = 1020.
    return capital + capital * riskPercent() / 100 * getRiskRewardRatio();
}

double PNLSimulator::getPNL(double price) const {
    const double entry = entryPrice.get(PriceUnit::quoteAsset).toDouble();
    // Positive when the price has moved in the position's favour.
    return side == OrderSide::buy ? price - entry : entry - price;
}

double PNLSimulator::getQuantity() const {
    // In the quote asset whatever unit the prices are shown in: a quantity of base asset.
    const double entry = entryPrice.get(PriceUnit::quoteAsset).toDouble();
    const double stop = stopPrice.get(PriceUnit::quoteAsset).toDouble();
    const double risked = capital * riskPercent() / 100;
    // A buy with entry 100, stop 95 and 10 at risk gives 10 / 5 = 2; a sell takes stop minus
    // entry, so a stop above the entry keeps the quantity positive.
    return risked / (side == OrderSide::buy ? entry - stop : stop - entry);
}

}  // namespace zt
