/*
 * Keeps a hash from a broker, symbol and timeframe key to one candle series, so repeated create
 * calls for the same key return the same object. Every series it builds shares the factory's
 * broker and clock. Instruments with neither a broker id nor a symbol get a fresh series each
 * time, which is never stored.
 */
#include "models/candles/CandleStickListFactory.h"

namespace zt {

CandleStickListFactory::CandleStickListFactory(std::shared_ptr<CandleSticksBroker> broker,
                                               std::shared_ptr<Clock> clock)
    : broker_(std::move(broker)), clock_(std::move(clock)) {}

QString CandleStickListFactory::key(const Ticker& ticker, InstrumentTimeframe timeframe) {
    // For broker id "Binance", symbol "BTCUSDT" and an hourly timeframe, this joins the three
    // parts with underscores, the last being the timeframe's text.
    return ticker.brokerId + QLatin1Char('_') + ticker.symbol + QLatin1Char('_') +
           InstrumentTimeframeExtension::text(timeframe);
}

std::shared_ptr<CandleStickList> CandleStickListFactory::create(const InstrumentPtr& instrument,
                                                                InstrumentTimeframe timeframe) {
    // A null instrument is treated as Instrument::invalid(), as CandleStickList itself does.
    const InstrumentPtr& target = instrument ? instrument : Instrument::invalid();
    const Ticker& ticker = target->ticker();
    // Without an identity there is nothing to share, so each call builds a separate series.
    if (ticker.brokerId.isEmpty() && ticker.symbol.isEmpty())
        return CandleStickList::create(target, timeframe, broker_, clock_);
    // The hash's operator[] inserts an empty slot for a new key, which the next line fills on that
    // first request.
    auto& slot = lists_[key(ticker, timeframe)];
    if (!slot) slot = CandleStickList::create(target, timeframe, broker_, clock_);
    return slot;
}

}  // namespace zt
