// The Advanced Trade stream of the Coinbase connector: opening, subscriptions, candles and tickers.
#include "services/brokers/coinbase/CoinbaseBrokerConnector.h"

#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "core/json/JsonRead.h"
#include "services/brokers/common/BrokerStreamSocket.h"
#include "services/brokers/coinbase/CoinbaseDecoder.h"

#include <algorithm>
#include <chrono>

namespace zt {


namespace {

// Sent first on each subscription round; if this send fails, the candle and ticker subscriptions
// are not sent.
const QString heartbeatsSubscription = QStringLiteral(R"({"type": "subscribe",  "channel": "heartbeats"})");

// Builds {"type":"subscribe","product_ids":[...],"channel":...} from ticker symbols, which serve
// as Coinbase product ids.
QString subscription(const QStringList& productIds, const char* channel) {
    Json ids = Json::array();
    for (const QString& id : productIds) ids.push_back(id.toStdString());
    const Json message{{"type", "subscribe"}, {"product_ids", ids}, {"channel", channel}};
    return QString::fromStdString(message.dump());
}

// Only snapshots and updates carry data.
bool isUsed(const Json& event) {
    // An event without a text "type" makes text() raise, and the raise leaves the handler.
    const QString type = JsonReply(event).text("type");
    return type == QLatin1String("snapshot") || type == QLatin1String("update");
}

Json eventsOf(const Json& message) {
    // A message without an "events" list raises JsonFieldError instead of being ignored.
    if (!message.contains("events") || !message.at("events").is_array())
        throw JsonFieldError("Malformed Coinbase stream message: no \"events\" list");
    return message.at("events");
}

}  // namespace

bool CoinbaseBrokerConnector::streamOpen() const {
    return stream_ != nullptr;
}

QCoro::Task<> CoinbaseBrokerConnector::connectStreams() {
    // Any earlier stream is closed, and any wait still pending on it is answered false, before a
    // new stream opens.
    disconnectStreams();
    Completer<bool> opened;
    // Kept so that disconnectStreams can answer false to a wait that is still pending.
    streamOpening_ = opened;
    BrokerStreamSocket::Options options;
    options.url = QUrl(settings().wsUrl);
    options.clock = deps_.clock;
    options.label = QStringLiteral("Coinbase");
    options.notices = notices();
    options.lostNotice = QStringLiteral("Coinbase: live data lost; reconnecting");
    options.onText = [this](const QString& text) { handleChannelWS(text); };
    stream_ = std::make_shared<BrokerStreamSocket>(std::move(options));
    // Every connection, the first and each after a drop, subscribes everything again.
    stream_->setOnConnected([this, opened]() mutable {
        opened.complete(true);
        updateChannelsWebsockets();
    });
    // A drop is logged, and a wait still pending for the open is answered false.
    stream_->setOnDropped([opened]() mutable {
        LogService::error(streamClosedMessage, QStringLiteral("Coinbase"));
        opened.complete(false);
    });
    stream_->open();
    // Resumes on the first connection, on a drop, or when disconnectStreams answers false; all but
    // the first raise.
    const bool ready = co_await opened.future();
    if (!ready) throw ServerException(QStringLiteral("Unable to open the Coinbase stream"));
}

void CoinbaseBrokerConnector::disconnectStreams() {
    // stream_ is cleared before the close, so later subscription rounds see no stream and return
    // early.
    if (const auto stream = std::exchange(stream_, nullptr)) stream->close(WebSocketChannel::normalClosure);
    if (streamOpening_) streamOpening_->complete(false);
    streamOpening_.reset();
}

void CoinbaseBrokerConnector::onChannelSubscribe() {
    if (connected_) updateChannelsWebsockets();
}

void CoinbaseBrokerConnector::updateChannelsWebsockets() {
    if (!stream_) return;
    // A failed send ends the round; the next connection subscribes everything again.
    if (!stream_->send(heartbeatsSubscription)) return;
    QStringList candles;
    for (const auto& channel : candlesNotifier().channels())
        if (channel->key.instrument) candles << channel->key.instrument->ticker().symbol;
    if (!candles.isEmpty()) stream_->send(subscription(candles, "candles"));
    QStringList tickers;
    for (const auto& channel : tickerStatsNotifier().channels())
        if (channel->key) tickers << channel->key->ticker().symbol;
    if (!tickers.isEmpty()) stream_->send(subscription(tickers, "ticker"));
}

void CoinbaseBrokerConnector::handleChannelWS(const QString& message) {
    const QByteArray body = message.toUtf8();
    // An unparsable message raises out of the text handler.
    const Json json = JsonReply::parseObject(body, QString::fromLatin1(CoinbaseDecoder::brokerId));
    const QString channel = JsonReply(json).optionalText("channel").value_or(QString());
    // Other channels, such as heartbeats and subscription replies, are ignored.
    if (channel == QLatin1String("candles")) handleCandlesChannelWS(json);
    else if (channel == QLatin1String("ticker")) handleTickersChannelWS(json);
}

std::optional<CandleStick> CoinbaseBrokerConnector::streamCandleFor(const CandleStick& candle,
                                                                    InstrumentTimeframe timeframe) {
    const qint64 step = std::chrono::milliseconds(std::chrono::minutes(5)).count();
    const qint64 length = InstrumentTimeframeExtension::toDuration(timeframe).count();
    // Only whole multiples of 5 minutes up to a day are kept: 1h (3600000 ms, 12 steps) and d1
    // pass, while 1 minute and anything over a day give none.
    if (length < step || length % step != 0 || length > std::chrono::milliseconds(std::chrono::hours(24)).count())
        return std::nullopt;
    CandleStick bar = candle;
    // Floors to the period start, negative times included: 3700000 with 1h gives 3600000, and
    // -100000 gives -3600000.
    bar.time = candle.time - ((candle.time % length) + length) % length;
    return bar;
}

void CoinbaseBrokerConnector::handleCandlesChannelWS(const Json& message) {
    const qint64 step = std::chrono::milliseconds(std::chrono::minutes(5)).count();
    for (const Json& event : eventsOf(message)) {
        if (!isUsed(event)) continue;
        const bool snapshot = JsonReply(event).text("type") == QLatin1String("snapshot");
        for (const Json& item : event.value("candles", Json::array())) {
            const QString productId = JsonReply(item).text("product_id");
            const CandleStick candle = CoinbaseDecoder::decodeCandle(item);
            // Longer bars add what traded since the last update of the 5-minute candle. A snapshot
            // (sent on each subscription) only marks where counting starts: the history already
            // holds what traded before it.
            const double volume = candle.volume.value_or(0);
            double traded = 0;
            const auto forming = formingCandles_.find(productId);
            // For the same candle, traded is the rise since the last update: volume 10 then 12
            // gives 2. A lower volume gives 0, and a new candle start counts its whole volume.
            if (!snapshot && forming != formingCandles_.end())
                traded = forming->second.first == candle.time ? std::max(0.0, volume - forming->second.second) : volume;
            // Also stored for snapshots, so the first update after a snapshot counts from the
            // snapshot's volume.
            formingCandles_[productId] = {candle.time, volume};
            // Each timeframe of the product gets the bar timed at its own period start.
            std::vector<InstrumentTimeframe> timeframes;
            // The distinct timeframes of the channels that watch this product.
            for (const auto& channel : candlesNotifier().channels()) {
                const auto& key = channel->key;
                if (key.instrument && key.instrument->ticker().symbol == productId &&
                    std::find(timeframes.begin(), timeframes.end(), key.timeframe) == timeframes.end())
                    timeframes.push_back(key.timeframe);
            }
            for (InstrumentTimeframe timeframe : timeframes) {
                std::optional<CandleStick> bar = streamCandleFor(candle, timeframe);
                if (!bar) continue;
                CandlesNotifier::NotifyOptions options;
                // The 5-minute bar keeps the candle's full volume; longer bars get only the
                // increment, and the notifier is told so.
                if (InstrumentTimeframeExtension::toDuration(timeframe).count() > step) {
                    bar->volume = traded;
                    options.volumeIsIncrement = true;
                }
                // The key passed below has no instrument, so this comparator alone picks the
                // channels by product and timeframe.
                options.comparator = [&](const TickerWithTimeFrame& channelKey, const TickerWithTimeFrame&) {
                    return channelKey.instrument && channelKey.instrument->ticker().symbol == productId &&
                           channelKey.timeframe == timeframe;
                };
                options.info = bar;
                candlesNotifier().notify(TickerWithTimeFrame{nullptr, timeframe}, options);
            }
        }
    }
}

void CoinbaseBrokerConnector::handleTickersChannelWS(const Json& message) {
    for (const Json& event : eventsOf(message)) {
        if (!isUsed(event)) continue;
        for (const Json& item : event.value("tickers", Json::array())) {
            const QString productId = JsonReply(item).text("product_id");
            TickerStatsNotifier::NotifyOptions options;
            options.comparator = [&](const InstrumentPtr& channelKey, const InstrumentPtr&) {
                return channelKey && channelKey->ticker().symbol == productId;
            };
            // Each matching channel's instrument takes the ticker's figures just before that
            // channel is notified.
            options.onPreNotify = [&item](const InstrumentPtr& channelKey) {
                CoinbaseDecoder::decodeTicker(*channelKey, item);
            };
            // A null key; matching is left to the comparator.
            tickerStatsNotifier().notify(nullptr, options);
        }
    }
}

}  // namespace zt
