/*
 * Derives the price change and its ratio from the two closes; a reference close of 0 gives a ratio
 * of 0 instead of a division.
 */
#include "models/instruments/InstrumentStats.h"

namespace zt {

void InstrumentStats::updatePriceChanges() {
    priceChange = current.close - reference.close;
    priceChangeRatio = reference.close == 0 ? 0 : priceChange / reference.close;
}

}  // namespace zt
