#pragma once

namespace zt {

// One price snapshot; its close is the price of that moment.
struct OCHL {
    double close = 0;
};

// Live statistics of an instrument, written in place by its connector.
struct InstrumentStats {
    double priceChange = 0;       // last price minus reference price
    double priceChangeRatio = 0;  // priceChange / reference price, a fraction (0.05 is 5 %)
    double bid = 0;
    double ask = 0;
    OCHL current;    // close: the last traded price
    OCHL reference;  // close: the price of one day ago
    double volume24h = 0;

    // Recomputes the change and its ratio from current.close and reference.close.
    void updatePriceChanges();
};

}  // namespace zt
