#include "services/brokers/alpaca/AlpacaPeriodicUpdater.h"

#include "core/http/HttpClient.h"
#include "core/json/JSonSupport.h"
#include "core/result/ServerException.h"
#include "services/brokers/alpaca/AlpacaJson.h"
#include "services/brokers/alpaca/AlpacaWS.h"

#include <limits>

namespace zt {

const QString AlpacaPeriodicUpdater::failedToUpdateMessage = QStringLiteral("Failed to update the assets");

namespace {

constexpr int misdirectedRequest = 421;

void appendSymbol(QString& list, const QString& symbol) {
    if (!list.isEmpty()) list += QLatin1Char(',');
    list += QString(symbol).replace(QLatin1Char('/'), QLatin1String("%2F"));
}

bool sameSymbol(const InstrumentPtr& a, const InstrumentPtr& b) {
    return a && b && a->ticker().symbol == b->ticker().symbol;
}

}  // namespace

AlpacaPeriodicUpdater::AlpacaPeriodicUpdater(BrokerConnector& connector, TickerStatsNotifier& tickerStats,
                                             CandlesNotifier& candles, InstrumentListPtr instruments,
                                             BrokersSettings settings, std::shared_ptr<Clock> clock,
                                             std::chrono::milliseconds interval)
    : PeriodicUpdater(connector, tickerStats, candles, std::move(clock), interval),
      instruments_(std::move(instruments)),
      settings_(std::move(settings)) {}

QCoro::Task<> AlpacaPeriodicUpdater::update() {
    QString crypto;
    QString stocks;
    for (const auto& channel : tickerStats().channels()) {
        const InstrumentPtr& instrument = channel->key;
        if (!instrument) continue;
        if (instrument->ticker().market == TickerMarket::crypto) appendSymbol(crypto, instrument->ticker().symbol);
        else if (instrument->ticker().market == TickerMarket::stock) appendSymbol(stocks, instrument->ticker().symbol);
    }
    const std::function<bool()> alive = this->alive();
    co_await fetchMultiples(crypto, Market::crypto);
    if (!alive()) co_return;  // gone during the request
    co_await fetchMultiples(stocks, Market::stock);
}

QCoro::Task<> AlpacaPeriodicUpdater::fetchMultiples(QString symbols, Market market) {
    if (symbols.isEmpty()) co_return;
    const QString path = market == Market::crypto ? QStringLiteral("v1beta3/crypto/us/snapshots?symbols=")
                                                  : QStringLiteral("v2/stocks/snapshots?symbols=");
    const QUrl url = QUrl::fromEncoded((settings_.alpaca().dataUrl + path + symbols).toUtf8(), QUrl::StrictMode);
    const std::function<bool()> alive = this->alive();
    const HttpResponse response = co_await connector().client().get(url);
    if (!alive() || response.statusCode == misdirectedRequest) co_return;
    if (response.statusCode != 200) throw ServerException(failedToUpdateMessage);
    const Json reply = AlpacaJson::parseObject(response.body);
    if (reply.empty()) co_return;
    const Json* snapshots = &reply;
    if (market == Market::crypto) {
        snapshots = &reply.at("snapshots");
        if (!snapshots->is_object()) json_detail::fail("snapshots", "Map", *snapshots);
    }
    for (auto it = snapshots->begin(); it != snapshots->end(); ++it) {
        const QString symbol = QString::fromStdString(it.key());
        const auto found = instruments_->firstWhereOrNull(
            [&](const InstrumentPtr& instrument) { return instrument->ticker().symbol == symbol; });
        if (!found) continue;
        decodeSnapshot(*found, it.value());
    }
}

void AlpacaPeriodicUpdater::decodeSnapshot(const InstrumentPtr& instrument, const Json& snapshot) {
    InstrumentStats& stats = instrument->stats;
    if (AlpacaJson::has(snapshot, "latestQuote")) AlpacaWS::updateAskBid(*instrument, snapshot.at("latestQuote"));
    if (AlpacaJson::has(snapshot, "prevDailyBar"))
        stats.reference.close = AlpacaJson::number(snapshot.at("prevDailyBar"), "c");
    if (AlpacaJson::has(snapshot, "dailyBar") && AlpacaJson::has(snapshot, "prevDailyBar")) stats.updatePriceChanges();
    if (AlpacaJson::has(snapshot, "minuteBar")) stats.volume24h = AlpacaJson::number(snapshot.at("minuteBar"), "v");
    if (!AlpacaJson::has(snapshot, "latestTrade")) {
        tickerStats().notify(instrument);
        return;
    }
    const Json& trade = snapshot.at("latestTrade");
    stats.current.close = AlpacaJson::number(trade, "p");
    CandleStick candle;
    candle.time = AlpacaJson::dateTime(trade, "t").toMSecsSinceEpoch();
    candle.open = 0;
    candle.close = stats.current.close;
    candle.high = -std::numeric_limits<double>::infinity();
    candle.low = std::numeric_limits<double>::infinity();
    CandlesNotifier::NotifyOptions options;
    options.comparator = [](const TickerWithTimeFrame& channelKey, const TickerWithTimeFrame& key) {
        return sameSymbol(channelKey.instrument, key.instrument);
    };
    options.info = candle;
    candles().notify(TickerWithTimeFrame{instrument, InstrumentTimeframe::d1}, options);
}

}  // namespace zt
