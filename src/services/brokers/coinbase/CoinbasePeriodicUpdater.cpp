#include "services/brokers/coinbase/CoinbasePeriodicUpdater.h"

#include "core/http/HttpClient.h"
#include "services/brokers/BrokerConnector.h"
#include "services/brokers/coinbase/CoinbaseCandleSticksIterator.h"
#include "services/brokers/coinbase/CoinbaseDecoder.h"

namespace zt {

CoinbasePeriodicUpdater::CoinbasePeriodicUpdater(BrokerConnector& connector, TickerStatsNotifier& tickerStats,
                                                 CandlesNotifier& candles, BrokersSettings settings,
                                                 std::shared_ptr<Clock> clock, std::chrono::milliseconds interval)
    : PeriodicUpdater(connector, tickerStats, candles, clock, interval),
      settings_(std::move(settings)),
      clock_(clock ? std::move(clock) : Clock::system()) {}

QCoro::Task<> CoinbasePeriodicUpdater::update() {
    const auto channels = tickerStats().channels();
    for (const auto& channel : channels) {
        co_await updatePricePercents(channel->key);
        co_await clock_->sleep(pauseBetweenInstruments);
        // A stopped poller or a changed set of subscriptions ends the cycle.
        if (!running() || tickerStats().channels() != channels) co_return;
    }
}

QCoro::Task<> CoinbasePeriodicUpdater::updatePricePercents(InstrumentPtr instrument) {
    if (!instrument) co_return;
    const qint64 start = clock_->nowMs() / 1000 - 24 * 3600;
    const QUrl url(settings_.coinbase().restUrl +
                   CoinbaseCandleSticksIterator::candlesPath(instrument->ticker().symbol, start, start + 60,
                                                             QStringLiteral("ONE_MINUTE")));
    const HttpResponse response = co_await connector().client().get(url);
    if (response.statusCode != 200) co_return;
    const Json reply = CoinbaseDecoder::parseObject(response.body);
    const Json candles = reply.value("candles", Json::array());
    if (!candles.is_array() || candles.empty()) co_return;
    const CandleStick candle = CoinbaseDecoder::decodeCandle(candles.front());
    instrument->stats.reference.close = candle.close;
    instrument->stats.updatePriceChanges();
    tickerStats().notify(instrument);
}

}  // namespace zt
