#include "services/brokers/ccxt/CcxtPeriodicUpdater.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>

#include "services/brokers/ccxt/CcxtBrokerConnector.h"
#include "services/brokers/ccxt/wrapper/MarketManager.h"

namespace zt {

CcxtPeriodicUpdater::CcxtPeriodicUpdater(CcxtBrokerConnector& connector, std::shared_ptr<Clock> clock)
    : PeriodicUpdater(connector, connector.tickerStatsNotifier(), connector.candlesNotifier(), clock),
      ccxtConnector_(connector),
      clock_(std::move(clock)) {}

qint64 CcxtPeriodicUpdater::periodStart(InstrumentTimeframe timeframe, qint64 timeMs) {
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC);
    if (timeframe == InstrumentTimeframe::M1)
        return QDateTime(QDate(utc.date().year(), utc.date().month(), 1), QTime(0, 0), Qt::UTC)
            .toMSecsSinceEpoch();
    if (timeframe == InstrumentTimeframe::w1) {
        const QDate monday = utc.date().addDays(1 - utc.date().dayOfWeek());
        return QDateTime(monday, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    }
    const qint64 length = InstrumentTimeframeExtension::toDuration(timeframe).count();
    const qint64 floored = timeMs / length * length;
    return floored > timeMs ? floored - length : floored;
}

QCoro::Task<> CcxtPeriodicUpdater::update() {
    // Instruments with statistics or live-bar listeners, each once, statistics first.
    std::vector<InstrumentPtr> instruments;
    const auto add = [&](const InstrumentPtr& instrument) {
        if (!instrument) return;
        for (const InstrumentPtr& known : instruments)
            if (*known == *instrument) return;
        instruments.push_back(instrument);
    };
    for (const auto& channel : tickerStats().channels()) add(channel->key);
    for (const auto& channel : candles().channels()) add(channel->key.instrument);
    const std::function<bool()> alive = this->alive();
    const std::shared_ptr<Clock> clock = clock_;
    co_await updateTickers(std::move(instruments));
    if (!alive()) co_return;  // gone during the request
    co_await clock->sleep(pauseAfterCycle);
}

QCoro::Task<> CcxtPeriodicUpdater::updateTickers(std::vector<InstrumentPtr> instruments) {
    if (instruments.empty()) co_return;
    QStringList symbols;
    for (const InstrumentPtr& instrument : instruments) symbols << instrument->ticker().symbol;
    const std::function<bool()> alive = this->alive();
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
    stats.volume24h = data.volumeBaseAsset24h;
    stats.ask = data.bestAskPrice;
    stats.bid = data.bestBidPrice;
    stats.reference.close = data.previousDayClose;
    // Without daily candles the current price is the last traded one.
    stats.current.close = data.dayClose != 0 ? data.dayClose : data.lastPrice;
    stats.updatePriceChanges();
    tickerStats().notify(instrument);

    const double last = data.lastPrice;
    if (!(last > 0) || !std::isfinite(last) || data.timestamp <= 0) return;
    const auto channels = candles().channels();
    for (const auto& channel : channels) {
        const TickerWithTimeFrame& key = channel->key;
        if (!key.instrument || key.instrument->ticker().symbol != instrument->ticker().symbol) continue;
        const CandleStick bar{periodStart(key.timeframe, data.timestamp), false, last, last, last, last, std::nullopt};
        candles().notify(key, {.comparator = {}, .info = bar, .onPreNotify = {}});
    }
}

}  // namespace zt
