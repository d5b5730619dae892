// The market-data streams of the Alpaca connector: opening, frames, subscriptions and quotes.
#include "services/brokers/alpaca/AlpacaBrokerConnector.h"

#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "core/json/JsonRead.h"
#include "services/brokers/alpaca/AlpacaStream.h"

namespace zt {

// Both getters read the channel objects directly, so each needs its channel pointer set before it
// is called.
AlpacaDataStreamState AlpacaBrokerConnector::stocksStreamState() const { return stocksChannel_->state(); }
AlpacaDataStreamState AlpacaBrokerConnector::cryptosStreamState() const { return cryptosChannel_->state(); }

// The streams are opened one after the other, cryptos first, each awaited before the next; the
// sign-in and subscriptions follow later in handleMessage as frames arrive.
QCoro::Task<> AlpacaBrokerConnector::connectStreams() {
    co_await cryptosChannel_->open(QUrl(settings().cryptoStreamUrl));
    co_await stocksChannel_->open(QUrl(settings().stocksStreamUrl));
}

// Besides closing both channels, both notifiers are told to drop all their websocket links.
void AlpacaBrokerConnector::disconnectStreams() {
    cryptosChannel_->close();
    stocksChannel_->close();
    tickerStatsNotifier().disconnectWSAll();
    candlesNotifier().disconnectWSAll();
}

// A frame must be a JSON array of messages; a frame that fails to parse or is not an array is
// logged under the stream's name and dropped whole, so none of its messages run.
void AlpacaBrokerConnector::handleFrame(AlpacaStream& stream, const QString& frame) {
    Json messages;
    try {
        messages = JsonReply::parse(frame.toUtf8(), QStringLiteral("Alpaca"));
        if (!messages.is_array()) throw ServerException(QStringLiteral("Malformed frame from Alpaca: a list was expected"));
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Alpaca ") + stream.name() + QStringLiteral(" stream"));
        return;
    }
    // Every message of the frame counts; one that fails leaves the others to run.
    for (const Json& message : messages) {
        if (!stream.isOpen()) return;  // closed by an earlier message of the frame
        try {
            handleMessage(stream, message);
        } catch (const ServerException& error) {
            if (deps_.showNotice) deps_.showNotice(error.toString());
            else LogService::error(error, QStringLiteral("Alpaca ") + stream.name() + QStringLiteral(" stream"));
        } catch (const std::exception& error) {
            LogService::error(error, QStringLiteral("Alpaca ") + stream.name() + QStringLiteral(" stream"));
        }
    }
}

// Each stream moves through its states as messages arrive: in connecting, the first message starts
// authentication; in authenticating, the next message marks the stream streaming and subscribes
// the charted symbols; in streaming, messages are treated as data.
void AlpacaBrokerConnector::handleMessage(AlpacaStream& stream, const Json& message) {
    if (!message.is_object()) throw JsonFieldError("Malformed stream message: " + message.dump());
    // Checked before handleStreamError, so a refused sign-in falls back to snapshots instead of
    // going down the general error path.
    if (stream.state() == AlpacaDataStreamState::authenticating && AlpacaWS::isAuthFailure(message)) {
        fallBackToSnapshots(stream);
        return;
    }
    AlpacaWS::handleStreamError(message);
    switch (stream.state()) {
        case AlpacaDataStreamState::connecting:
            authenticate(stream);
            break;
        case AlpacaDataStreamState::authenticating:
            stream.setState(AlpacaDataStreamState::streaming);
            stream.resetReopenDelay();
            // Subscribing only now matters because updateChannelsWebsockets sends only on streams
            // already in the streaming state.
            updateChannelsWebsockets();
            break;
        case AlpacaDataStreamState::streaming:
            onReceiveWSData(message);
            break;
    }
}

// The state is set before sending, so the broker's answer to the sign-in is read in the
// authenticating state.
void AlpacaBrokerConnector::authenticate(AlpacaStream& stream) {
    stream.setState(AlpacaDataStreamState::authenticating);
    // The message carries the token: it is sent, never logged.
    stream.send(AlpacaWS::authenticationMessage(accessToken_));
}

// Alpaca's market-data streams document sign-in with an API key id and secret; an OAuth token
// may be refused there. The stream is then closed for this connection and the snapshot poller,
// which serves every charted and watched symbol, carries the quotes.
void AlpacaBrokerConnector::fallBackToSnapshots(AlpacaStream& stream) {
    LogService::error(QStringLiteral("alpaca stream error 402: the ") + stream.name() +
                      QStringLiteral(" stream refused the sign-in; quotes come from snapshots"));
    // Closing here makes handleFrame skip the remaining messages of the frame, since it checks
    // isOpen before each one.
    stream.close();
    if (deps_.showNotice) deps_.showNotice(AlpacaWS::snapshotFallbackMessage);
}

// For each candle channel with an instrument, the symbol is subscribed on the stream of its
// market, and only if that stream is streaming; other markets are skipped, and a symbol shared by
// several channels is sent once per channel.
void AlpacaBrokerConnector::updateChannelsWebsockets() {
    const auto channels = candlesNotifier().channels();
    for (const auto& channel : channels) {
        const InstrumentPtr& instrument = channel->key.instrument;
        if (!instrument) continue;
        AlpacaStream* stream = nullptr;
        const TickerMarket market = instrument->ticker().market;
        if (market == TickerMarket::crypto && cryptosChannel_->state() == AlpacaDataStreamState::streaming)
            stream = cryptosChannel_.get();
        else if (market == TickerMarket::stock && stocksChannel_->state() == AlpacaDataStreamState::streaming)
            stream = stocksChannel_.get();
        if (stream) stream->send(AlpacaWS::subscriptionMessage(instrument->ticker().symbol));
    }
}

// Only quote messages ("T" equal to "q") are used. The key instrument carries just the broker id
// and the symbol, because matching goes by symbol alone.
void AlpacaBrokerConnector::onReceiveWSData(const Json& message) {
    if (message.value("T", Json()) != "q") return;
    const QString symbol = JsonReply(message).text("S");
    Ticker keyTicker;
    keyTicker.brokerId = getBrokerId();
    keyTicker.symbol = symbol;
    TickerStatsNotifier::NotifyOptions options;
    options.comparator = [](const InstrumentPtr& channelKey, const InstrumentPtr& key) {
        // A null channel key never matches, so channels without an instrument are never updated.
        return channelKey && channelKey->ticker().symbol == key->ticker().symbol;
    };
    // Writes the quote's ask and bid into each matching channel's own instrument before that
    // channel is notified.
    options.onPreNotify = [&message](const InstrumentPtr& channelKey) { AlpacaWS::updateAskBid(*channelKey, message); };
    tickerStatsNotifier().notify(std::make_shared<Instrument>(keyTicker), options);
}

// Channels subscribed before the connection are picked up later, when a stream reaches the
// streaming state.
void AlpacaBrokerConnector::onCandlesticksChannelSubscribe() {
    if (connected_) updateChannelsWebsockets();
}

}  // namespace zt
