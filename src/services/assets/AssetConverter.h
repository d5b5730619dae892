#pragma once

#include <cmath>
#include <memory>

namespace zt {

// Converts amounts from one asset to another: amount × rate. Between two known assets that no
// chain of rates links, the rate is not a number and so is every converted amount.
struct AssetConverter {
    double rate = 1;

    bool hasRate() const { return std::isfinite(rate); }
    double convert(double amount) const { return amount * rate; }
};

using AssetConverterPtr = std::shared_ptr<const AssetConverter>;

}  // namespace zt
