/*
 * Polls the broker's market-data snapshots for every instrument that has a statistics or candle
 * listener, and feeds the results back to those listeners. update() collects the listened
 * instruments once per symbol, splits them into comma-joined crypto and stock lists, and awaits
 * fetchMultiples for each list, crypto first. fetchMultiples sends one request per list, matches
 * each returned symbol to the shared instrument list and hands its snapshot to decodeSnapshot.
 * decodeSnapshot writes the instrument's stats, notifies the statistics channel and pushes the
 * latest trade into each matching candle channel. An alive() check after every await stops the
 * work once the updater is gone.
 */
#include "services/brokers/alpaca/AlpacaPeriodicUpdater.h"

#include "core/http/HttpClient.h"
#include "core/json/JSonSupport.h"
#include "core/result/ServerException.h"
#include "core/json/JsonRead.h"
#include "models/candles/PeriodStart.h"
#include "services/brokers/alpaca/AlpacaWS.h"

#include <QTimeZone>
#include <cmath>

namespace zt {

const QString AlpacaPeriodicUpdater::failedToUpdateMessage = QStringLiteral("Failed to update the assets");

namespace {

// HTTP 421: such a reply ends the cycle quietly instead of raising the update failure.
constexpr int misdirectedRequest = 421;

// Builds the symbols query value: entries joined by commas, each slash already percent-encoded
// because the URL is later parsed as encoded text in strict mode; "BTC/USD" then "ETH/USD" gives
// "BTC%2FUSD,ETH%2FUSD".
void appendSymbol(QString& list, const QString& symbol) {
    if (!list.isEmpty()) list += QLatin1Char(',');
    list += QString(symbol).replace(QLatin1Char('/'), QLatin1String("%2F"));
}

// Instruments match by ticker symbol alone, and a null pointer on either side never matches.
bool sameSymbol(const InstrumentPtr& a, const InstrumentPtr& b) {
    return a && b && a->ticker().symbol == b->ticker().symbol;
}

// Alpaca's stock bars count days from midnight in New York; crypto bars run on UTC.
QTimeZone barZone(TickerMarket market) {
    if (market == TickerMarket::stock) return QTimeZone(QByteArrayLiteral("America/New_York"));
    return QTimeZone::utc();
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
    // Watched symbols, then charted ones (their live bars come from the snapshots), each once.
    std::vector<InstrumentPtr> polled;
    // Duplicates are dropped by symbol, so an instrument that is both watched and charted is
    // requested once; null keys are skipped.
    const auto add = [&polled](const InstrumentPtr& instrument) {
        if (!instrument) return;
        for (const InstrumentPtr& known : polled)
            if (sameSymbol(known, instrument)) return;
        polled.push_back(instrument);
    };
    for (const auto& channel : tickerStats().channels()) add(channel->key);
    for (const auto& channel : candles().channels()) add(channel->key.instrument);
    QString crypto;
    QString stocks;
    for (const InstrumentPtr& instrument : polled) {
        if (instrument->ticker().market == TickerMarket::crypto) appendSymbol(crypto, instrument->ticker().symbol);
        else if (instrument->ticker().market == TickerMarket::stock) appendSymbol(stocks, instrument->ticker().symbol);
    }
    // Taken before the first await: if the updater is destroyed while the crypto request runs, the
    // stock request is never sent.
    const std::function<bool()> alive = this->alive();
    co_await fetchMultiples(crypto, Market::crypto);
    if (!alive()) co_return;  // gone during the request
    co_await fetchMultiples(stocks, Market::stock);
}

QCoro::Task<> AlpacaPeriodicUpdater::fetchMultiples(QString symbols, Market market) {
    // An empty list means no instrument of that market is listened to, so no request is sent.
    if (symbols.isEmpty()) co_return;
    const QString path = market == Market::crypto ? QStringLiteral("v1beta3/crypto/us/snapshots?symbols=")
                                                  : QStringLiteral("v2/stocks/snapshots?symbols=");
    const QUrl url = QUrl::fromEncoded((settings_.alpaca().dataUrl + path + symbols).toUtf8(), QUrl::StrictMode);
    const std::function<bool()> alive = this->alive();
    const HttpResponse response = co_await connector().client().get(url);
    if (!alive() || response.statusCode == misdirectedRequest) co_return;
    if (response.statusCode != 200) throw ServerException(failedToUpdateMessage);
    const Json reply = JsonReply::parseObject(response.body, QStringLiteral("Alpaca"));
    if (reply.empty()) co_return;
    const Json* snapshots = &reply;
    // The crypto reply nests the per-symbol snapshots under "snapshots"; the stock reply is itself
    // the object keyed by symbol.
    if (market == Market::crypto) {
        snapshots = &JsonReply(reply).object("snapshots").json();
    }
    for (auto it = snapshots->begin(); it != snapshots->end(); ++it) {
        const QString symbol = QString::fromStdString(it.key());
        // Each reply key is looked up in the full instrument list, not in the polled one; a symbol
        // with no instrument is skipped.
        const auto found = instruments_->firstWhereOrNull(
            [&](const InstrumentPtr& instrument) { return instrument->ticker().symbol == symbol; });
        if (!found) continue;
        decodeSnapshot(*found, it.value());
    }
}

void AlpacaPeriodicUpdater::decodeSnapshot(const InstrumentPtr& instrument, const Json& snapshot) {
    const JsonReply read(snapshot);
    InstrumentStats& stats = instrument->stats;
    // Each part of the snapshot is applied only when present, so a partial snapshot updates just
    // its own fields.
    if (read.has("latestQuote")) AlpacaWS::updateAskBid(*instrument, read.object("latestQuote").json());
    if (read.has("prevDailyBar"))
        stats.reference.close = read.object("prevDailyBar").number("c");
    // Price changes are recomputed only when both daily bars are there, after the reference close
    // has been set from the previous day's close.
    if (read.has("dailyBar") && read.has("prevDailyBar")) stats.updatePriceChanges();
    // The day's volume is the daily bar's; the minute bar holds only its last minute.
    if (read.has("dailyBar"))
        if (const auto volume = read.object("dailyBar").numberOrNone("v")) stats.volume24h = *volume;
    const bool traded = read.has("latestTrade");
    const double price = traded ? read.object("latestTrade").number("p") : 0;
    if (traded) stats.current.close = price;
    // Watch lists hear of every snapshot, quotes included, whether or not a stream brings them.
    tickerStats().notify(instrument);
    // Only a positive, finite trade price reaches the candles; a missing trade, zero or NaN stops
    // right after the statistics notice.
    if (!traded || !(price > 0) || !std::isfinite(price)) return;
    const qint64 tradeTime = read.object("latestTrade").dateTime("t").toMSecsSinceEpoch();
    const QTimeZone zone = barZone(instrument->ticker().market);
    // One bar per timeframe, opened at its period start: the candle list keeps the open of the
    // period's first trade and widens the range with each later one.
    const auto channels = candles().channels();
    for (const auto& channel : channels) {
        const TickerWithTimeFrame& key = channel->key;
        if (!sameSymbol(key.instrument, instrument)) continue;
        // Each channel gets the start of its own timeframe's period that contains the trade time,
        // counted in the market's bar zone, so one trade can feed a daily and an hourly bar with
        // different start times.
        const qint64 start = zt::periodStart(key.timeframe, tradeTime, zone);
        const CandleStick bar{start, false, price, price, price, price, std::nullopt};
        candles().notify(key, {.comparator = {}, .info = bar, .onPreNotify = {}});
    }
}

}  // namespace zt
