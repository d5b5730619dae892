#pragma once

#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/BigFloat.h"
#include "models/orders/Order.h"
#include "models/orders/Transaction.h"
#include "services/data_analysis/AnalysisArena.h"
#include "services/data_analysis/AnalysisEnums.h"
#include "services/data_analysis/EpochMsCache.h"

namespace zt {

// A realized trade of an analysis: its orders as places in the analysed order list and the
// quantity they matched, an exact decimal mantissa × 10^-scale, the scale kept beside it in
// tradeScales (a negative scale: the quantity is bigQuantities[mantissa]).
struct AnalysisTradeRef {
    std::int64_t matchedMantissa = 0;
    std::uint32_t entry = 0;
    std::uint32_t exit = 0;
};

// The time line of one analysis in columns: one entry per spot in time order, the first being
// the uncounted opening spot. Spots are made from it when asked for; the queries read the columns.
struct AnalysisTimeline {
    static constexpr std::uint8_t typeMask = 0x0f;
    static constexpr std::uint8_t winBit = 0x10;
    static constexpr std::uint8_t openingBit = 0x20;

    AnalysisTimeline() = default;
    AnalysisTimeline(const AnalysisTimeline&) = delete;
    AnalysisTimeline& operator=(const AnalysisTimeline&) = delete;

    // The columns' memory, released after them.
    std::unique_ptr<AnalysisArena> arena = std::make_unique<AnalysisArena>();
    template <typename T>
    AnalysisColumn<T> column() const {
        return AnalysisColumn<T>(AnalysisArenaAllocator<T>(arena.get()));
    }

    std::shared_ptr<const std::vector<OrderPtr>> orders = std::make_shared<const std::vector<OrderPtr>>();
    std::shared_ptr<const std::vector<Transaction>> transactions;
    AnalysisColumn<AnalysisTradeRef> trades = column<AnalysisTradeRef>();
    AnalysisColumn<std::int8_t> tradeScales = column<std::int8_t>();
    std::vector<BigFloat> bigQuantities;

    AnalysisColumn<qint64> times = column<qint64>();
    // AnalysisSpotType, with winBit and openingBit.
    AnalysisColumn<std::uint8_t> kinds = column<std::uint8_t>();
    // A trade's place in trades, a transaction's in transactions.
    AnalysisColumn<std::uint32_t> sources = column<std::uint32_t>();
    // A trade's PnL, a transaction's amount, in the summary's currency.
    AnalysisColumn<double> values = column<double>();
    // Empty until compiled: the spots are then numbered, and these hold one value per spot.
    AnalysisColumn<double> equity = column<double>();
    AnalysisColumn<double> drawdownAbsolute = column<double>();
    AnalysisColumn<double> drawdownRelative = column<double>();
    // The analysis's conversions of local date-times, shared by its steps.
    EpochMsCache epoch;

    // Keeps the first `spots` spots and no trade: a pairing starting over.
    void truncate(std::size_t spots) {
        times.resize(spots);
        kinds.resize(spots);
        sources.resize(spots);
        values.resize(spots);
        trades.clear();
        tradeScales.clear();
        bigQuantities.clear();
    }
    bool compiled() const { return !equity.empty() || times.empty(); }
    std::size_t size() const { return times.size(); }
    AnalysisSpotType typeAt(std::size_t i) const { return static_cast<AnalysisSpotType>(kinds[i] & typeMask); }
    bool countedAt(std::size_t i) const { return (kinds[i] & openingBit) == 0; }
};

}  // namespace zt
