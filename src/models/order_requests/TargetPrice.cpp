/*
 * Converts a take-profit or stop-loss target between its four units. It first turns the stored
 * value into an absolute quote price, then turns that price into the requested unit. The sign
 * taken from the side and buySign decides whether a profit lies above or below the entry. The
 * profit units read the entry price, the base quantity and the free quote balance from the owning
 * calculator on every call. setEntryPrice moves targets held as prices along with the entry.
 */
#include "models/order_requests/TargetPrice.h"

#include "core/result/ServerException.h"
#include "models/common/Decimals.h"
#include "models/order_requests/OrderCalculator.h"
#include "models/order_requests/Price.h"

namespace zt {

TargetPrice::TargetPrice(const OrderCalculator& owner, OrderSide side, TargetPricetUnit unit, BigFloat value)
    : owner_(&owner), side_(side), unit_(unit), value_(std::move(value)) {}

BigFloat TargetPrice::requireEntry() const {
    const auto entry = owner_->getEntryPrice();
    // Only the profit units reach this, so a target held as a price or in ticks converts without
    // an entry.
    if (!entry) throw ServerException(QString::fromLatin1(noEntryPriceMessage));
    return *entry;
}

bool TargetPrice::lacksQuoteBalance() const {
    return unit_ == TargetPricetUnit::profitPercentOfBalance && !owner_->quoteBalance();
}

BigFloat TargetPrice::toPrice(const BigFloat& v, TargetPricetUnit unit) const {
    const BigFloat s = BigFloat::num(sign());
    switch (unit) {
    case TargetPricetUnit::targetQuoteAsset: return v;
    case TargetPricetUnit::targetQuoteTick:
        return Price(owner_->instrument(), PriceUnit::tick, v).get(PriceUnit::quoteAsset);
    case TargetPricetUnit::profitQuoteAsset: {
        const BigFloat entry = requireEntry();
        const BigFloat q = owner_->quantity().get(QuantityUnit::baseCurrency);
        // A take profit on a buy (s = +1) with a profit of 20 over 2 base units from entry 100
        // gives 110, and a stop loss (s = -1) gives 90. A quantity of 0 yields infinity rather
        // than raising.
        return entry + Decimals::divideOrInfinity(s * v, q);
    }
    case TargetPricetUnit::profitPercentOfBalance: {
        const auto balance = owner_->quoteBalance();
        if (!balance) return BigFloat::nan();
        const BigFloat entry = requireEntry();
        const BigFloat q = owner_->quantity().get(QuantityUnit::baseCurrency);
        // The value is a fraction of the free balance: 0.01 of 1000 is a profit of 10, so 2 units
        // from entry 100 reach 105.
        return entry + Decimals::divideOrInfinity(s * v * Decimals::fromDouble(balance->free), q);
    }
    }
    return BigFloat::nan();
}

BigFloat TargetPrice::fromPrice(const BigFloat& price, TargetPricetUnit unit) const {
    if (unit == TargetPricetUnit::targetQuoteAsset) return price;
    // A missing price converts to NaN in every unit except the absolute price, which passes
    // through as is.
    if (Decimals::isMissing(price)) return BigFloat::nan();
    const BigFloat s = BigFloat::num(sign());
    switch (unit) {
    case TargetPricetUnit::targetQuoteAsset: return price;
    case TargetPricetUnit::targetQuoteTick: {
        const auto t = Price::usableTickSize(*owner_->instrument());
        return t ? price / *t : BigFloat::nan();
    }
    case TargetPricetUnit::profitQuoteAsset: {
        const BigFloat entry = requireEntry();
        // The inverse of toPrice: price 110, entry 100, 2 units and s = +1 give 20.
        return s * (price - entry) * owner_->quantity().get(QuantityUnit::baseCurrency);
    }
    case TargetPricetUnit::profitPercentOfBalance: {
        const auto balance = owner_->quoteBalance();
        if (!balance) return BigFloat::nan();
        const BigFloat entry = requireEntry();
        const BigFloat r = s * (price - entry) * owner_->quantity().get(QuantityUnit::baseCurrency);
        // A free balance of 0 yields infinity.
        return Decimals::divideOrInfinity(r, Decimals::fromDouble(balance->free));
    }
    }
    return BigFloat::nan();
}

BigFloat TargetPrice::get(TargetPricetUnit unit) const {
    if (unit == unit_) return value_;
    // Goes through the absolute price, so converting a profit into ticks needs both an entry and a
    // tick size.
    return fromPrice(toPrice(value_, unit_), unit);
}

void TargetPrice::setUnit(TargetPricetUnit unit) {
    if (unit == unit_) return;
    // Converts while unit_ still names the old unit.
    value_ = get(unit);
    unit_ = unit;
}

void TargetPrice::setEntryPrice(const BigFloat& entryPrice) {
    if (owner_->orderType() == OrderType::market) return;
    // The first call only records the reference, and a missing old or new entry skips the shift.
    if (entryReference_ && !Decimals::isMissing(entryPrice) && !Decimals::isMissing(*entryReference_)) {
        const BigFloat delta = entryPrice - *entryReference_;
        if (unit_ == TargetPricetUnit::targetQuoteAsset) {
            // A reference of 100 moving to 102 lifts a target of 110 to 112, keeping its distance
            // of 10.
            value_ = value_ + delta;
        } else if (unit_ == TargetPricetUnit::targetQuoteTick) {
            // With a tick of 0.5 the same move adds 4 ticks, and without a usable tick size the
            // value stays put. Profit units are left alone because they are measured from whatever
            // the entry currently is.
            if (const auto t = Price::usableTickSize(*owner_->instrument())) value_ = value_ + delta / *t;
        }
    }
    entryReference_ = entryPrice;
}

}  // namespace zt
