#pragma once

#include "core/enums/EnumInfo.h"
#include "core/math/BigFloat.h"

namespace zt {

class OrderCalculator;

ZT_ENUM(QuantityUnit, baseCurrency, quoteCurrency)

// The quantity of an order calculator, in the base asset or as an amount of the quote asset;
// conversions go through the calculator's last price. At a last price of 0 an amount converts
// to an infinite quantity (never raises).
class Quantity {
public:
    explicit Quantity(const OrderCalculator& owner, BigFloat value = BigFloat::one(),
                      QuantityUnit unit = QuantityUnit::baseCurrency)
        : owner_(&owner), unit_(unit), value_(std::move(value)) {}

    QuantityUnit unit() const { return unit_; }
    // A different unit converts the value into it.
    void setUnit(QuantityUnit unit);
    const BigFloat& value() const { return value_; }
    void setValue(const BigFloat& value) { value_ = value; }

    BigFloat get(QuantityUnit unit) const;

private:
    BigFloat toBase(const BigFloat& value, QuantityUnit from) const;
    BigFloat fromBase(const BigFloat& base, QuantityUnit to) const;

    const OrderCalculator* owner_;
    QuantityUnit unit_;
    BigFloat value_;
};

}  // namespace zt
