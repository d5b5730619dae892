#pragma once

namespace zt {

class HelperFunctions {
public:
    // The price step of a price axis height pixels high showing [low, high]: the smallest of
    // 2, 5 and 10 times a power of ten above the range divided into one part per 50 px (at
    // least 2 parts). 1 times a power of ten is never chosen.
    static double calculatePriceScale(double height, double high, double low);
};

}  // namespace zt
