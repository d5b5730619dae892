/*
 * Holds a price as a quote-asset value and converts it to and from ticks through the instrument's
 * tick size. Wherever no usable tick size exists, the result is NaN.
 */
#include "models/order_requests/Price.h"

#include "models/common/Decimals.h"

namespace zt {

Price::Price(InstrumentPtr instrument, PriceUnit unit, const BigFloat& value)
    : instrument_(instrument ? std::move(instrument) : Instrument::invalid()) {
    set(unit, value);  // the unit only says how the value reads; the price reads in the quote asset
}

std::optional<BigFloat> Price::usableTickSize(const Instrument& instrument) {
    const auto t = instrument.features().tickSize();
    if (!t || *t == 0) return std::nullopt;
    const BigFloat tick = Decimals::fromDouble(*t);
    // A tick size that converts to NaN counts as absent too.
    if (tick.isNaN()) return std::nullopt;
    return tick;
}

BigFloat Price::get(PriceUnit unit) const {
    if (unit == PriceUnit::quoteAsset) return quoteValue_;
    const auto t = usableTickSize(*instrument_);
    // A quote value of 101.5 with a tick of 0.5 reads as 203 ticks.
    return t ? quoteValue_ / *t : BigFloat::nan();
}

void Price::set(PriceUnit unit, const BigFloat& value) {
    if (unit == PriceUnit::quoteAsset) {
        quoteValue_ = value;
        return;
    }
    const auto t = usableTickSize(*instrument_);
    // 203 ticks with a tick of 0.5 store 101.5.
    quoteValue_ = t ? value * *t : BigFloat::nan();
}

}  // namespace zt
