#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/json/Json.h"
#include "core/system/Clock.h"
#include "services/brokers/common/BrokerStreamSocket.h"

namespace zt {

// The account's user data on the exchange's WebSocket API: a signed
// "userDataStream.subscribe.signature" request on each connection, then the account's events
// ({"subscriptionId", "event"}) handed on one by one. While the stream is not there (it cannot
// be opened, the subscription is refused or unanswered, the connection dropped) the account is
// polled every pollPeriod, the user is told once per outage, and the subscription is asked
// again on each reconnection and every resubscribePeriod.
class BinanceUserDataStream {
public:
    static constexpr std::chrono::seconds pollPeriod{5};
    static constexpr std::chrono::seconds subscribeTimeout{10};
    static constexpr std::chrono::seconds resubscribePeriod{60};
    static constexpr int maxClockResyncs = 2;
    static const QString subscribeMethod;    // "userDataStream.subscribe.signature"
    static const QString unavailableNotice;  // shown when the stream goes down

    struct Links {
        QUrl url;
        std::shared_ptr<Clock> clock;
        QString apiKey;
        QString apiSecret;
        // The timestamp of a request signed now.
        std::function<qint64()> timestamp;
        // Measures the clock offset again (after a -1021).
        std::function<QCoro::Task<bool>()> resyncClock;
        // One account event ("executionReport", "outboundAccountPosition", ...).
        std::function<void(const Json& event)> onEvent;
        // Reads the open orders and balances over REST.
        std::function<QCoro::Task<>()> poll;
        // Tells the user; none: only logged.
        std::function<void(const QString&)> showNotice;
    };

    explicit BinanceUserDataStream(Links links);
    ~BinanceUserDataStream();
    BinanceUserDataStream(const BinanceUserDataStream&) = delete;
    BinanceUserDataStream& operator=(const BinanceUserDataStream&) = delete;

    // Opens the connection; never fails (a stream that cannot open falls back to polling).
    void start();
    void stop();

    bool isSubscribed() const;
    bool isPolling() const;

    // The signed request: params apiKey and timestamp; the signature is the HMAC-SHA256 (hex)
    // of the params sorted by name, written name=value and joined with "&".
    static QString subscribeRequest(const QString& id, const QString& apiKey, const QString& secret, qint64 timestamp);

    // Shared with the stream's callbacks and timers, which hold it weakly.
    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace zt
