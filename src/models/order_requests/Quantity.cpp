/*
 * Converts an order quantity between the base asset and a quote amount through the owning
 * calculator's last price, which is read on each call.
 */
#include "models/order_requests/Quantity.h"

#include "models/common/Decimals.h"
#include "models/order_requests/OrderCalculator.h"

namespace zt {

BigFloat Quantity::toBase(const BigFloat& value, QuantityUnit from) const {
    if (from == QuantityUnit::baseCurrency) return value;
    // An amount of 50 at a last price of 25 gives 2 base units.
    return Decimals::divideOrInfinity(value, owner_->getLastPrice());
}

BigFloat Quantity::fromBase(const BigFloat& base, QuantityUnit to) const {
    if (to == QuantityUnit::baseCurrency) return base;
    return base * owner_->getLastPrice();
}

BigFloat Quantity::get(QuantityUnit unit) const {
    if (unit == unit_) return value_;
    return fromBase(toBase(value_, unit_), unit);
}

void Quantity::setUnit(QuantityUnit unit) {
    if (unit == unit_) return;
    // Converts while unit_ still holds the old unit; with these two lines swapped, get would
    // return the value unchanged.
    value_ = get(unit);
    unit_ = unit;
}

}  // namespace zt
