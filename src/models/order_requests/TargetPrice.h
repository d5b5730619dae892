#pragma once

#include <QString>
#include <optional>

#include "core/enums/EnumInfo.h"
#include "core/math/BigFloat.h"
#include "models/orders/OrderEnums.h"

namespace zt {

class OrderCalculator;

// A target as an absolute price, a price in ticks, the profit (or loss) amount in the quote
// asset, or that amount as a fraction of the free quote balance (0.01 is 1 %).
ZT_ENUM(TargetPricetUnit, targetQuoteAsset, targetQuoteTick, profitQuoteAsset, profitPercentOfBalance)

// The price of a take-profit or stop-loss leg of an order calculator, kept in the unit the user
// chose. A target has no value (BigFloat::nan()) where it cannot be priced: a share of a balance
// the portfolio does not hold, ticks without a tick size.
class TargetPrice {
public:
    static constexpr const char* noEntryPriceMessage = "No entry price concept in the context of this order.";

    TargetPrice(const OrderCalculator& owner, OrderSide side, TargetPricetUnit unit, BigFloat value);
    virtual ~TargetPrice() = default;

    OrderSide side() const { return side_; }
    void setSide(OrderSide side) { side_ = side; }
    TargetPricetUnit unit() const { return unit_; }
    // A different unit converts the value into it.
    void setUnit(TargetPricetUnit unit);
    const BigFloat& value() const { return value_; }
    void setValue(const BigFloat& value) { value_ = value; }

    // Raises ServerException (noEntryPriceMessage) for a profit unit of an order without an
    // entry price.
    BigFloat get(TargetPricetUnit unit) const;

    // A new entry price of the owner's order (not a market order): a target held as a price
    // keeps its distance from the entry; a target held as a profit keeps its profit.
    void setEntryPrice(const BigFloat& entryPrice);
    // The entry price the target's distance is measured from.
    void setEntryReference(const std::optional<BigFloat>& entry) { entryReference_ = entry; }

    // Whether the target lacks a value because the portfolio holds no balance of the quote asset.
    bool lacksQuoteBalance() const;

protected:
    // +1 when a price above the entry of a buy order is a profit for this kind of target.
    virtual int buySign() const = 0;

private:
    int sign() const { return side_ == OrderSide::buy ? buySign() : -buySign(); }
    BigFloat toPrice(const BigFloat& value, TargetPricetUnit unit) const;
    BigFloat fromPrice(const BigFloat& price, TargetPricetUnit unit) const;
    BigFloat requireEntry() const;

    const OrderCalculator* owner_;
    OrderSide side_;
    TargetPricetUnit unit_;
    BigFloat value_;
    std::optional<BigFloat> entryReference_;
};

class TakeProfit : public TargetPrice {
public:
    using TargetPrice::TargetPrice;

protected:
    int buySign() const override { return 1; }
};

class StopLoss : public TargetPrice {
public:
    using TargetPrice::TargetPrice;

protected:
    int buySign() const override { return -1; }
};

// The limit price of a stop-limit stop-loss leg.
class StopLossLimit : public TargetPrice {
public:
    using TargetPrice::TargetPrice;

protected:
    int buySign() const override { return -1; }
};

}  // namespace zt
