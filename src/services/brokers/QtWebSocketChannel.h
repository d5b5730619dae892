#pragma once

#include "services/brokers/WebSocketChannel.h"

#include <QPointer>
#include <QWebSocket>

namespace zt {

// A channel socket over a QWebSocket, which it owns: closing sends the close frame and lets
// the socket go once the closing handshake is over.
class QtWebSocketChannel final : public WebSocketChannel {
public:
    explicit QtWebSocketChannel(QWebSocket* socket);
    ~QtWebSocketChannel() override;

    QWebSocket* socket() const { return socket_; }
    void close(int code) override;

private:
    QPointer<QWebSocket> socket_;
};

}  // namespace zt
