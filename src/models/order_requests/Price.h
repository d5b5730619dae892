#pragma once

#include "core/enums/EnumInfo.h"
#include "core/math/BigFloat.h"
#include "models/instruments/Instrument.h"

namespace zt {

ZT_ENUM(PriceUnit, tick, quoteAsset)

// A price of an instrument, read and entered in the quote asset or in ticks of the instrument.
class Price {
public:
    // The value is taken in the given unit; the price itself reads in the quote asset.
    Price(InstrumentPtr instrument, PriceUnit unit, const BigFloat& value);

    const InstrumentPtr& instrument() const { return instrument_; }
    PriceUnit unit() const { return unit_; }
    void setUnit(PriceUnit unit) { unit_ = unit; }
    const BigFloat& quoteValue() const { return quoteValue_; }

    // In ticks: BigFloat::nan() when the instrument has no usable tick size.
    BigFloat get(PriceUnit unit) const;
    void set(PriceUnit unit, const BigFloat& value);
    // The price in its own unit.
    BigFloat value() const { return get(unit_); }

    // The instrument's tick size when present and not 0.
    static std::optional<BigFloat> usableTickSize(const Instrument& instrument);

private:
    InstrumentPtr instrument_;
    PriceUnit unit_ = PriceUnit::quoteAsset;
    BigFloat quoteValue_;
};

}  // namespace zt
