#pragma once

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

#include "models/candles/CandleStick.h"
#include "support/ScopedLocalZone.h"

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace zt::test {

// One bar as the tests write them.
struct Bar {
    double high;
    double low;
    double close;
    std::optional<double> volume = 1000.0;
};

// Bars written oldest first, returned newest first as the calculators take them.
inline std::vector<CandleStick> newestFirst(const std::vector<Bar>& oldestFirst) {
    std::vector<CandleStick> bars;
    bars.reserve(oldestFirst.size());
    qint64 time = 1'700'000'000'000;
    for (const Bar& b : oldestFirst) {
        bars.push_back({time, false, b.close, b.close, b.high, b.low, b.volume});
        time += 60'000;
    }
    std::reverse(bars.begin(), bars.end());
    return bars;
}

// n bars with the given closes, each 1 above and below its close.
inline std::vector<CandleStick> barsOfCloses(const std::vector<double>& oldestFirst) {
    std::vector<Bar> bars;
    for (double c : oldestFirst) bars.push_back({c + 1, c - 1, c});
    return newestFirst(bars);
}

// A seeded random walk of bars around 100, newest first. `gaps` makes every seventh bar lack
// volume, every thirteenth have volume 0 and every eleventh have high = low = close.
inline std::vector<CandleStick> randomWalk(int count, unsigned seed, bool gaps = false) {
    std::vector<Bar> bars;
    double price = 100;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) & 0xffff) / 65535.0;
    };
    for (int i = 0; i < count; ++i) {
        const double open = price, close = open * (1 + (next() - 0.5) * 0.02);
        Bar bar{std::max(open, close) * (1 + next() * 0.005), std::min(open, close) * (1 - next() * 0.005), close,
                1000 + next() * 500};
        if (gaps && i % 7 == 3) bar.volume = std::nullopt;
        if (gaps && i % 13 == 6) bar.volume = 0.0;
        if (gaps && i % 11 == 5) bar.high = bar.low = close;
        bars.push_back(bar);
        price = close;
    }
    return newestFirst(bars);
}

}  // namespace zt::test
