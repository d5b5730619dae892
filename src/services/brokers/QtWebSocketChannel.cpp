/*
 * Wraps an owned QWebSocket: destruction schedules its deletion, and close hands the socket over
 * so it deletes itself once disconnected.
 */
#include "services/brokers/QtWebSocketChannel.h"

namespace zt {

QtWebSocketChannel::QtWebSocketChannel(QWebSocket* socket) : socket_(socket) {}

QtWebSocketChannel::~QtWebSocketChannel() {
    if (socket_) socket_->deleteLater();
}

void QtWebSocketChannel::close(int code) {
    if (!socket_) return;
    QWebSocket* socket = socket_;
    socket_.clear();
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    // An unconnected socket never emits disconnected, so it is deleted here at once.
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    socket->close(static_cast<QWebSocketProtocol::CloseCode>(code));
}

}  // namespace zt
