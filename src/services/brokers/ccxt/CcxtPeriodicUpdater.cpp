/*
 * Polls a CCXT exchange for the instruments that have ticker-statistics or live-bar listeners.
 * update() collects the distinct instruments of both channel sets. updateTickers asks the market
 * manager for one batch of snapshots by symbol. publish writes each snapshot into the instrument's
 * statistics, notifies their listeners, and posts a flat bar at the last price to every candle
 * channel of that symbol. After each await an alive() check stops the work once the updater is
 * gone, and each cycle ends with a pause on the injected clock.
 */
#include "services/brokers/ccxt/CcxtPeriodicUpdater.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <limits>

#include "services/brokers/ccxt/CcxtBrokerConnector.h"
#include "services/brokers/ccxt/wrapper/MarketManager.h"
#include "models/candles/PeriodStart.h"

namespace zt {

// The clock goes to the base and is also kept here, so update can sleep on it.
CcxtPeriodicUpdater::CcxtPeriodicUpdater(CcxtBrokerConnector& connector, std::shared_ptr<Clock> clock)
    : PeriodicUpdater(connector, connector.tickerStatsNotifier(), connector.candlesNotifier(), clock),
      ccxtConnector_(connector),
      clock_(std::move(clock)) {}

qint64 CcxtPeriodicUpdater::periodStart(InstrumentTimeframe timeframe, qint64 timeMs) {
    return zt::periodStart(timeframe, timeMs);
}

QCoro::Task<> CcxtPeriodicUpdater::update() {
    // Instruments with statistics or live-bar listeners, each once, statistics first.
    std::vector<InstrumentPtr> instruments;
    // Duplicates are found by comparing instruments by value, not by pointer, so equal instruments
    // from several channels become one symbol in the request; null keys are dropped.
    const auto add = [&](const InstrumentPtr& instrument) {
        if (!instrument) return;
        for (const InstrumentPtr& known : instruments)
            if (*known == *instrument) return;
        instruments.push_back(instrument);
    };
    for (const auto& channel : tickerStats().channels()) add(channel->key);
    for (const auto& channel : candles().channels()) add(channel->key.instrument);
    // Both are copied before suspending, so the check and the sleep use locals rather than members
    // of an object that may be destroyed meanwhile.
    const std::function<bool()> alive = this->alive();
    const std::shared_ptr<Clock> clock = clock_;
    co_await updateTickers(std::move(instruments));
    if (!alive()) co_return;  // gone during the request
    // The pause runs even when nothing was requested, so an idle updater still paces its cycles.
    co_await clock->sleep(pauseAfterCycle);
}

QCoro::Task<> CcxtPeriodicUpdater::updateTickers(std::vector<InstrumentPtr> instruments) {
    if (instruments.empty()) co_return;
    QStringList symbols;
    for (const InstrumentPtr& instrument : instruments) symbols << instrument->ticker().symbol;
    const std::function<bool()> alive = this->alive();
    // One request covers every symbol; a symbol missing from the answer leaves its instrument's
    // statistics as they were.
    const SymbolMap<CCXTMarketData> datas = co_await ccxtConnector_.ccxt().markets().fetchMarketDatas(symbols);
    if (!alive()) co_return;
    for (const auto& entry : datas) {
        for (const InstrumentPtr& instrument : instruments) {
            if (instrument->ticker().symbol != entry.first) continue;
            publish(instrument, entry.second);
            break;
        }
    }
}

void CcxtPeriodicUpdater::publish(const InstrumentPtr& instrument, const CCXTMarketData& data) {
    InstrumentStats& stats = instrument->stats;
    // A figure the exchange does not give shows as no value, never as 0.
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    stats.volume24h = data.volumeBaseAsset24h.value_or(none);
    stats.ask = data.bestAskPrice.value_or(none);
    stats.bid = data.bestBidPrice.value_or(none);
    // Without a previous daily close there is no reference, hence no change.
    stats.reference.close = data.previousDayClose > 0 ? data.previousDayClose : none;
    // Without daily candles the current price is the last traded one.
    stats.current.close = data.dayClose != 0 ? data.dayClose : data.lastPrice;
    stats.updatePriceChanges();
    tickerStats().notify(instrument);

    const double last = data.lastPrice;
    // With a last price of 0 or NaN, or a zero timestamp, the statistics above are still published
    // but no live bar is posted.
    if (!(last > 0) || !std::isfinite(last) || data.timestamp <= 0) return;
    const auto channels = candles().channels();
    for (const auto& channel : channels) {
        const TickerWithTimeFrame& key = channel->key;
        // Channels are matched by symbol, so each timeframe subscribed for the symbol gets its own
        // bar.
        if (!key.instrument || key.instrument->ticker().symbol != instrument->ticker().symbol) continue;
        // The bar opens at the start of its period with open, close, high and low all at the last
        // price; for example, h1 with a timestamp of 10:37:12 UTC gives a bar at 10:00:00 UTC.
        const CandleStick bar{periodStart(key.timeframe, data.timestamp), false, last, last, last, last, std::nullopt};
        candles().notify(key, {.comparator = {}, .info = bar, .onPreNotify = {}});
    }
}

}  // namespace zt
