#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/notices/NoticeBoard.h"
#include "core/system/Clock.h"
#include "services/brokers/WebSocketChannel.h"
#include "services/brokers/common/StreamHealth.h"

class QWebSocket;

namespace zt {

// One stream of the exchange, kept open until it is closed: a dropped connection is opened
// again after a growing pause (1 s, 2 s, 4 s ... at most 60 s) and subscribed again, and a
// connection is renewed before the exchange's 24-hour limit. While a dropped connection is not
// back, the notice board (if any) holds the stream's lost notice. Each text frame goes to onText;
// a frame it cannot handle (it raises) is logged and skipped.
class BrokerStreamSocket final : public WebSocketChannel, public std::enable_shared_from_this<BrokerStreamSocket> {
public:
    static constexpr std::chrono::milliseconds firstBackoff{1000};
    static constexpr std::chrono::milliseconds maxBackoff{60000};
    static constexpr std::chrono::milliseconds renewAfter{std::chrono::hours(23) + std::chrono::minutes(30)};

    struct Options {
        QUrl url;
        // Sent on every (re)connection: the subscription of the stream.
        std::optional<QString> subscribeMessage;
        std::function<void(const QString&)> onText;
        std::shared_ptr<Clock> clock;
        // Names the stream in the log (never its address, which may hold a listen key).
        QString label;
        // Where a lost connection is told, with lostNotice, until the stream is back or closed;
        // none: only the log hears of it.
        std::shared_ptr<NoticeBoard> notices;
        QString lostNotice;
        // Where a connection that cannot be made, and one made, are told; the stream tries again
        // at once when it says the network is back. None: the stream keeps to itself.
        std::shared_ptr<StreamHealth> health;
    };

    explicit BrokerStreamSocket(Options options);
    ~BrokerStreamSocket() override;

    void open();
    // Stops the stream for good: closes the connection with the code and reconnects no more.
    void close(int code) override;
    // Sends a text frame on the open connection; false when there is none.
    bool send(const QString& text);
    // Runs after each (re)connection, once the subscription is sent.
    void setOnConnected(std::function<void()> onConnected) { onConnected_ = std::move(onConnected); }
    // Runs when a connection drops or cannot be made, before the next try is scheduled.
    void setOnDropped(std::function<void()> onDropped) { onDropped_ = std::move(onDropped); }

private:
    void connectSocket();
    void onConnected();
    void onDropped(QWebSocket* socket);
    void onTextFrame(const QString& text);
    void retryNow();
    void releaseSocket(std::optional<int> code);
    QString noticeKey() const;

    Options options_;
    std::function<void()> onConnected_;
    std::function<void()> onDropped_;
    QPointer<QWebSocket> socket_;
    std::unique_ptr<ClockTimer> reconnectTimer_;
    std::unique_ptr<ClockTimer> renewTimer_;
    bool closed_ = false;
    // Whether the current socket ever connected.
    bool attemptConnected_ = false;
    int failures_ = 0;
    QMetaObject::Connection retryConnection_;
};

}  // namespace zt
