/*
 * Checks that closing a QtWebSocketChannel sends the WebSocket normal closure code, 1000, to the
 * peer, that the socket is deleted after the closing handshake, and that a second close does
 * nothing. A local server records the close code its accepted peer sees when it disconnects.
 */
#include "services/brokers/QtWebSocketChannel.h"

#include "support/AsyncTestSupport.h"

#include <gtest/gtest.h>

#include <QWebSocketServer>

namespace zt {
namespace {

TEST(QtWebSocketChannel, ClosesWithTheNormalClosureCode) {
    QWebSocketServer server(QStringLiteral("stand-in"), QWebSocketServer::NonSecureMode);
    // Port 0 lets the system pick a free port, which serverPort() then gives to the client URL.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QWebSocket* peer = nullptr;
    std::optional<int> peerSawCode;
    QObject::connect(&server, &QWebSocketServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QWebSocket::disconnected, [&] { peerSawCode = peer->closeCode(); });
    });

    auto* socket = new QWebSocket();
    // QPointer goes null when the socket is deleted, so the test can see the deletion without
    // touching a dangling pointer.
    QPointer<QWebSocket> watch = socket;
    socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort())));
    ASSERT_TRUE(test::pumpUntil([&] { return peer && socket->state() == QAbstractSocket::ConnectedState; }));

    QtWebSocketChannel channel(socket);
    channel.close(WebSocketChannel::normalClosure);
    // The socket goes once the closing handshake is over (deleteLater, run here by hand).
    ASSERT_TRUE(test::pumpUntil([&] {
        // Deferred deletions run only when the event loop handles them, so they are sent here on
        // each pump.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return peerSawCode.has_value() && watch.isNull();
    }));
    EXPECT_EQ(*peerSawCode, 1000);
    channel.close(WebSocketChannel::normalClosure);  // already closed: nothing
    delete peer;
}

}  // namespace
}  // namespace zt
