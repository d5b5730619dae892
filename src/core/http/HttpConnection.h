#pragma once

#include "core/http/HttpMessages.h"
#include "core/http/HttpResponseParser.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QSslConfiguration>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;
class QTimer;

namespace zt {

// Where a connection goes: the scheme, host and port of an address.
struct HttpEndpoint {
    bool tls = false;
    QString host;
    quint16 port = 0;

    // Of an http or https address with a host; none for anything else.
    static std::optional<HttpEndpoint> of(const QUrl& url);
    QString key() const;
};

// How one exchange on a connection ended.
struct HttpExchangeResult {
    enum class Failure { none, socket, timeout, transferTimeout, tls, protocol, cancelled };
    Failure failure = Failure::none;
    QString message;
    // Whether any byte of the reply arrived before the failure.
    bool replyStarted = false;
    // The whole reply, when there is no failure.
    HttpResponse response;
};

// One HTTP/1.1 connection over TCP, or TLS with the configuration given, carrying one exchange
// at a time. A request is written whole; its reply is read by a strict parser and the exchange
// ends with the complete reply or a failure. A transfer time-out ends an exchange during which
// nothing moves (connecting, sending, waiting or receiving) for that long; a deadline ends it
// however the bytes trickle in.
class HttpConnection final : public QObject {
public:
    using Done = std::function<void(HttpExchangeResult)>;

    HttpConnection(HttpEndpoint endpoint, std::optional<QSslConfiguration> tls);
    ~HttpConnection() override;

    const HttpEndpoint& endpoint() const { return endpoint_; }

    // Sends the request bytes (connecting first when needed) and reads the reply. done runs once,
    // from the event loop, never from within this call or a socket's signal. A deadline that is
    // not forever fails the exchange as a time-out when it passes.
    void exchange(QByteArray request, bool headRequest, HttpResponseLimits limits,
                  std::chrono::milliseconds transferTimeout, Done done,
                  QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // After a complete exchange: still connected, persistent, and nothing unread.
    bool isReusable() const;
    // How long the peer keeps an idle connection, when its last reply's "Keep-Alive" says.
    std::optional<std::chrono::milliseconds> keepAliveTimeout() const { return keepAliveTimeout_; }
    // While idle: onLost runs once, from the event loop, when the peer closes the connection or
    // sends anything unasked.
    void watchIdle(std::function<void()> onLost);
    // Ends the connection; no callback runs afterwards.
    void close();
    // Fails the exchange in flight, if any, as cancelled with that message (done runs from the
    // event loop, as for any failure).
    void abort(const QString& message);

private:
    enum class State { fresh, connecting, busy, idle, closed };

    void connectSocket();
    void onConnected();
    void writeRequest();
    void onReadyRead();
    void onClosed();
    void onError();
    void onTimeout();
    void onDeadline();
    bool readAvailable();
    void restartTimer();
    void succeed();
    void failWith(HttpExchangeResult::Failure failure, const QString& message);
    void shutSocket();
    void post(std::function<void()> action);
    void loseIdle();

    HttpEndpoint endpoint_;
    QTcpSocket* socket_ = nullptr;
    QTimer* timer_ = nullptr;
    QTimer* deadlineTimer_ = nullptr;
    State state_ = State::fresh;
    QByteArray request_;
    std::unique_ptr<HttpResponseParser> parser_;
    Done done_;
    std::function<void()> onLost_;
    bool unread_ = false;
    bool peerClosed_ = false;
    QStringList tlsErrors_;
    std::chrono::milliseconds transferTimeout_{0};
    std::optional<std::chrono::milliseconds> keepAliveTimeout_;
};

// Closes a connection and deletes it from the event loop (it may be inside one of its signals).
struct HttpConnectionDeleter {
    void operator()(HttpConnection* connection) const;
};
using HttpConnectionPtr = std::unique_ptr<HttpConnection, HttpConnectionDeleter>;

}  // namespace zt
