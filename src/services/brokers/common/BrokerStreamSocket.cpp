/*
 * Keeps one WebSocket stream of a broker alive for as long as it is open. connectSocket makes a
 * socket and ties its signals to onConnected, onDropped and onTextFrame through weak pointers, so
 * a signal arriving after the stream is gone does nothing. onConnected sends the subscription and
 * arms the renewal timer. onDropped releases the socket, reports to the notice board and the
 * health monitor, and arms a reconnect timer whose pause doubles with each failure. closed_ is the
 * shared stop flag: close sets it, and the handlers and timers check it before reconnecting.
 */
#include "services/brokers/common/BrokerStreamSocket.h"

#include <QWebSocket>
#include <algorithm>

#include "core/log/LogService.h"

namespace zt {

BrokerStreamSocket::BrokerStreamSocket(Options options) : options_(std::move(options)) {}

BrokerStreamSocket::~BrokerStreamSocket() {
    // The retry link is cut first so the health monitor cannot reach a stream that is being
    // destroyed.
    QObject::disconnect(retryConnection_);
    if (!closed_) close(normalClosure);
}

void BrokerStreamSocket::open() {
    closed_ = false;
    // The link to the health monitor is made only once, even when open is called again, and it
    // holds only a weak pointer.
    if (options_.health && !retryConnection_) {
        std::weak_ptr<BrokerStreamSocket> weak = weak_from_this();
        retryConnection_ = QObject::connect(options_.health.get(), &StreamHealth::retryNow, options_.health.get(), [weak] {
            if (auto self = weak.lock()) self->retryNow();
        });
    }
    connectSocket();
}

void BrokerStreamSocket::retryNow() {
    // Only a lost stream waiting for its next try.
    if (closed_ || socket_ || !reconnectTimer_) return;
    // Resetting failures makes the next drop wait the first pause again, 1 s.
    failures_ = 0;
    connectSocket();
}

void BrokerStreamSocket::close(int code) {
    // closed_ is set before the socket is released so that onDropped ignores the drop this close
    // causes.
    closed_ = true;
    if (options_.notices) options_.notices->clear(noticeKey());
    reconnectTimer_.reset();
    renewTimer_.reset();
    releaseSocket(code);
}

bool BrokerStreamSocket::send(const QString& text) {
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) return false;
    socket_->sendTextMessage(text);
    return true;
}

void BrokerStreamSocket::connectSocket() {
    // A pending reconnect is cancelled so that a retryNow or a renewal does not leave a second try
    // behind.
    reconnectTimer_.reset();
    attemptConnected_ = false;
    // The socket has no parent. socket_ is a QPointer that turns null if the socket is deleted,
    // and each connection below uses the socket as its context, so the connections end with it.
    auto* socket = new QWebSocket();
    socket_ = socket;
    std::weak_ptr<BrokerStreamSocket> weak = weak_from_this();
    QObject::connect(socket, &QWebSocket::connected, socket, [weak] {
        if (auto self = weak.lock()) self->onConnected();
    });
    QObject::connect(socket, &QWebSocket::disconnected, socket, [weak, socket] {
        if (auto self = weak.lock()) self->onDropped(socket);
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [weak](const QString& text) {
        if (auto self = weak.lock()) self->onTextFrame(text);
    });
    // The label is captured by value so the error is still logged after the stream itself is gone.
    QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), socket, [weak, label = options_.label, socket](QAbstractSocket::SocketError) {
        LogService::error(QStringLiteral("WebSocket error: ") + socket->errorString(), label);
        // A connection that could not be made counts as dropped.
        if (auto self = weak.lock(); self && socket->state() == QAbstractSocket::UnconnectedState) self->onDropped(socket);
    });
    socket->open(options_.url);
}

QString BrokerStreamSocket::noticeKey() const { return QStringLiteral("stream/") + options_.label; }

void BrokerStreamSocket::onConnected() {
    failures_ = 0;
    attemptConnected_ = true;
    if (options_.notices) options_.notices->clear(noticeKey());
    // The subscription is sent on every connection, because a new socket starts with no
    // subscriptions.
    if (options_.subscribeMessage && socket_) socket_->sendTextMessage(*options_.subscribeMessage);
    std::weak_ptr<BrokerStreamSocket> weak = weak_from_this();
    renewTimer_ = options_.clock->startTimer(renewAfter, [weak] {
        auto self = weak.lock();
        if (!self || self->closed_) return;
        // A fresh connection before the exchange ends this one.
        self->releaseSocket(normalClosure);
        self->connectSocket();
    });
    auto keepAlive = shared_from_this();  // a listener may close the stream
    if (onConnected_) onConnected_();
    // The health report is skipped when a listener closed the stream inside onConnected_.
    if (options_.health && !closed_) options_.health->reportReached(options_.url);
}

void BrokerStreamSocket::onDropped(QWebSocket* socket) {
    // A released socket no longer matches socket_, so a drop reported both by its error and by
    // disconnected is handled only once.
    if (closed_ || socket != socket_.data()) return;
    LogService::error(QStringLiteral("WebSocket closed"), options_.label);
    renewTimer_.reset();
    // Released without a code, a socket that is still open closes with the default code.
    releaseSocket(std::nullopt);
    // A connection that could not be made: its host is out of reach, as for a request. One that
    // dropped is simply made again.
    if (!attemptConnected_ && options_.health) options_.health->reportUnreachable(options_.url);
    if (closed_) return;  // a listener of the network closed the stream
    if (options_.notices && !options_.lostNotice.isEmpty()) options_.notices->raise(noticeKey(), options_.lostNotice);
    if (onDropped_) {
        auto keepAlive = shared_from_this();
        onDropped_();
        if (closed_) return;  // the listener closed the stream
    }
    // The pause doubles with each failure and the shift stops at 6. Failures 0 to 5 give 1, 2, 4,
    // 8, 16 and 32 s; from 6 on the result would be 64 s, capped at 60 s.
    const std::chrono::milliseconds delay =
        std::min<std::chrono::milliseconds>(maxBackoff, firstBackoff * (1LL << std::min(failures_, 6)));
    ++failures_;
    std::weak_ptr<BrokerStreamSocket> weak = weak_from_this();
    reconnectTimer_ = options_.clock->startTimer(delay, [weak] {
        if (auto self = weak.lock(); self && !self->closed_) self->connectSocket();
    });
}

void BrokerStreamSocket::onTextFrame(const QString& text) {
    auto keepAlive = shared_from_this();  // a listener may close the stream while it is handled
    try {
        if (options_.onText) options_.onText(text);
    } catch (const std::exception& e) {
        LogService::error(e, options_.label + QStringLiteral(": unreadable frame skipped"));
    }
}

void BrokerStreamSocket::releaseSocket(std::optional<int> code) {
    QWebSocket* socket = socket_.data();
    // socket_ is cleared before anything else so that handlers running during the close see no
    // current socket.
    socket_.clear();
    if (!socket) return;
    // Every signal of the old socket is cut, so its late disconnected signal cannot reach
    // onDropped.
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    // A socket that never connected, or has already closed, has no handshake to wait for and is
    // deleted at once.
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    // The socket goes once the closing handshake is over.
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    if (code) socket->close(static_cast<QWebSocketProtocol::CloseCode>(*code));
    else socket->close();
}

}  // namespace zt
