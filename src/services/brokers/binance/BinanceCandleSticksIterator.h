#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/http/HttpClient.h"
#include "models/candles/CandleSticksIterator.h"

namespace zt {

// Reads the klines of one symbol and timeframe backwards, newest bar first, straight from the
// exchange (no relay, no key). The first page is the exchange's most recent bars; each next
// page is the 200 intervals that end 1 ms before the oldest bar read. It never raises: a failed
// or empty page ends the iteration.
class BinanceCandleSticksIterator final : public AbstractCandleStickIterator {
public:
    static constexpr int windowSize = 200;
    static constexpr const char* klinesPath = "/api/v3/klines";

    BinanceCandleSticksIterator(std::shared_ptr<HttpClient> http, QString restUrl, Ticker ticker,
                                InstrumentTimeframe timeframe);

    QCoro::Task<bool> moveNext() override;
    std::optional<CandleStick> current() const override { return current_; }

private:
    QCoro::Task<bool> nextChunk();

    std::shared_ptr<HttpClient> http_;
    QString restUrl_;
    std::optional<std::vector<CandleStick>> page_;
    int index_ = -1;
    std::optional<CandleStick> current_;
    std::optional<qint64> startTime_;
    std::optional<qint64> endTime_;
};

}  // namespace zt
