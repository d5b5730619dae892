/*
 * Reads each subscribed instrument's price of 24 hours ago from the exchange and makes it that
 * instrument's reference price. update walks a snapshot of the statistics channels one at a time,
 * pausing between them. For each channel it awaits updatePricePercents. That call reads one
 * candle, writes its close into the instrument's statistics, recomputes the price changes and
 * notifies the listeners.
 */
#include "services/brokers/coinbase/CoinbasePeriodicUpdater.h"

#include "core/http/HttpClient.h"
#include "core/json/JsonRead.h"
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
    // The alive check and the clock are copied before any await, because the poller may be gone
    // when the coroutine resumes. Each await is followed by an alive() check before anything else
    // of the poller is used.
    const std::function<bool()> alive = this->alive();
    const std::shared_ptr<Clock> clock = clock_;
    const auto channels = tickerStats().channels();
    for (const auto& channel : channels) {
        co_await updatePricePercents(channel->key);
        if (!alive()) co_return;
        co_await clock->sleep(pauseBetweenInstruments);
        // A poller gone or stopped, or a changed set of subscriptions, ends the cycle.
        if (!alive() || !running() || tickerStats().channels() != channels) co_return;
    }
}

QCoro::Task<> CoinbasePeriodicUpdater::updatePricePercents(InstrumentPtr instrument) {
    if (!instrument) co_return;
    // The window is one minute, starting 24 hours before now, in seconds. At a clock of
    // 1,700,000,000,000 ms it runs from 1,699,913,600 to 1,699,913,660, so the first candle of the
    // reply is the candle of that minute.
    const qint64 start = clock_->nowMs() / 1000 - 24 * 3600;
    const QUrl url(settings_.coinbase().restUrl +
                   CoinbaseCandleSticksIterator::candlesPath(instrument->ticker().symbol, start, start + 60,
                                                             QStringLiteral("ONE_MINUTE")));
    const std::function<bool()> alive = this->alive();
    const HttpResponse response = co_await connector().client().get(url);
    if (!alive() || response.statusCode != 200) co_return;
    const Json reply = JsonReply::parseObject(response.body, QString::fromLatin1(CoinbaseDecoder::brokerId));
    // A reply without "candles" reads as an empty list. Like a refused request, it leaves the
    // reference price as it was.
    const Json candles = reply.value("candles", Json::array());
    if (!candles.is_array() || candles.empty()) co_return;
    const CandleStick candle = CoinbaseDecoder::decodeCandle(candles.front());
    instrument->stats.reference.close = candle.close;
    instrument->stats.updatePriceChanges();
    tickerStats().notify(instrument);
}

}  // namespace zt
