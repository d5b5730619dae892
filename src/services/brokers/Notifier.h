#pragma once

#include "core/stream/BroadcastStream.h"
#include "models/candles/NotificationEvent.h"
#include "services/brokers/WebSocketChannel.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zt {

// The listeners of one subscription key: they share its stream, and the socket the connector
// may have opened for the key.
template <typename K>
struct NotificationChannel {
    NotificationChannel(K key) : key(std::move(key)) {}

    K key;
    BroadcastStream<NotificationEvent<K>> controller;
    std::shared_ptr<WebSocketChannel> webSocket;  // none until the connector opens one

    // Closes the socket, if any, with the normal closure code and forgets it.
    void disconnectWS() {
        if (auto socket = std::exchange(webSocket, nullptr)) socket->close(WebSocketChannel::normalClosure);
    }
};

// Statistics channels are keyed by instrument, compared as instruments (by ticker).
struct SameInstrument {
    bool operator()(const InstrumentPtr& a, const InstrumentPtr& b) const {
        if (!a || !b) return a == b;
        return *a == *b;
    }
};

// A connector's subscription hub: one channel per key, shared by the key's listeners. The first
// listener of a key creates its channel (and lets the connector start streaming it through
// onChannelSubscribe); the last one leaving, by unsubscribe or by cancelling or dropping its
// handle, closes the channel's socket and removes the channel.
template <typename K, typename Equal = std::equal_to<K>>
class Notifier {
public:
    using Channel = NotificationChannel<K>;
    using ChannelPtr = std::shared_ptr<Channel>;
    using Event = NotificationEvent<K>;
    using Callback = std::function<void(const Event&)>;

    struct NotifyOptions {
        // Whether the channel of channelKey receives the notification of key; equality by default.
        std::function<bool(const K& channelKey, const K& key)> comparator;
        std::optional<CandleStick> info;
        // Runs for each receiving channel before its event is added; it only reads or updates
        // the key's data.
        std::function<void(const K& channelKey)> onPreNotify;
        bool volumeIsIncrement = false;  // see NotificationEvent
    };

    Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    // Called once when a channel is created for a key, before its first listener is attached.
    std::function<void(Channel& channel, const K& key)> onChannelSubscribe;

    StreamSubscription subscribe(const K& key, Callback callback) {
        ChannelPtr channel = find(key);
        if (!channel) {
            channel = std::make_shared<Channel>(key);
            state_->channels.push_back(channel);
            try {
                if (onChannelSubscribe) onChannelSubscribe(*channel, key);
            } catch (...) {
                // A channel the connector could not open has no listener and goes at once.
                release(*state_, channel);
                throw;
            }
        }
        StreamSubscription subscription = channel->controller.listen(std::move(callback));
        std::weak_ptr<State> state = state_;
        std::weak_ptr<Channel> weakChannel = channel;
        subscription.setOnCancel([state, weakChannel] {
            auto alive = state.lock();
            auto owner = weakChannel.lock();
            if (alive && owner) release(*alive, owner);
        });
        return subscription;
    }

    // Cancels the subscription; the key's channel goes when no listener is left.
    void unsubscribe(const K& key, StreamSubscription& subscription) {
        ChannelPtr channel = find(key);
        subscription.cancel();
        if (channel) release(*state_, channel);
    }

    // Adds an event (the channel's own key, info) to every channel whose key matches key.
    void notify(const K& key, const NotifyOptions& options = {}) {
        const auto channels = state_->channels;  // listeners may come and go meanwhile
        for (const ChannelPtr& channel : channels) {
            const bool matches = options.comparator ? options.comparator(channel->key, key) : Equal{}(channel->key, key);
            if (!matches) continue;
            if (options.onPreNotify) options.onPreNotify(channel->key);
            channel->controller.post(Event{channel->key, options.info, options.volumeIsIncrement});
        }
    }

    // Closes every channel's socket; channels and listeners stay.
    void disconnectWSAll() {
        const auto channels = state_->channels;
        for (const ChannelPtr& channel : channels) channel->disconnectWS();
    }

    const std::vector<ChannelPtr>& channels() const { return state_->channels; }

    ChannelPtr find(const K& key) const {
        for (const ChannelPtr& channel : state_->channels)
            if (Equal{}(channel->key, key)) return channel;
        return nullptr;
    }

private:
    struct State {
        std::vector<ChannelPtr> channels;
    };

    static void release(State& state, const ChannelPtr& channel) {
        if (channel->controller.hasListeners()) return;
        channel->disconnectWS();
        std::erase(state.channels, channel);
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

using TickerStatsNotifier = Notifier<InstrumentPtr, SameInstrument>;
using CandlesNotifier = Notifier<TickerWithTimeFrame>;

}  // namespace zt
