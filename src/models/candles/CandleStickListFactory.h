#pragma once

#include "models/candles/CandleStickList.h"

#include <QHash>
#include <memory>

namespace zt {

// Shares one candle series per broker, symbol and timeframe, so every chart, indicator and
// replay of the same instrument and timeframe reads the same bars. Series live as long as the
// factory (one per process, kept in the service registry).
class CandleStickListFactory {
public:
    explicit CandleStickListFactory(std::shared_ptr<CandleSticksBroker> broker,
                                    std::shared_ptr<Clock> clock = Clock::system());

    // The shared series of the instrument's broker, symbol and timeframe; for an instrument
    // with neither a broker id nor a symbol, a new series that is not shared.
    std::shared_ptr<CandleStickList> create(const InstrumentPtr& instrument, InstrumentTimeframe timeframe);

    // "Binance_BTCUSDT_InstrumentTimeframe.h1" (the symbol is used unchanged).
    static QString key(const Ticker& ticker, InstrumentTimeframe timeframe);

private:
    std::shared_ptr<CandleSticksBroker> broker_;
    std::shared_ptr<Clock> clock_;
    QHash<QString, std::shared_ptr<CandleStickList>> lists_;
};

}  // namespace zt
