/*
 * Runs a minimal HTTP/1.1 server on the loopback address, on a port the system picks. Each
 * accepted socket becomes a child of the server and keeps its unread bytes in a "buffer" property.
 * readFrom waits until the headers and the Content-Length body are complete, then records the
 * request and calls onRequest. answer then writes the reply that respond gives, or else the next
 * scripted one, or else the default 200 "ok".
 */
#include "support/LocalHttpServer.h"

#include <QTcpSocket>

namespace zt::test {

LocalHttpServer::LocalHttpServer() {
    // Port 0 lets the system choose a port; it is kept in port_ so that url and listenAgain use
    // the same one.
    server_.listen(QHostAddress::LocalHost, 0);
    port_ = server_.serverPort();
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // As children, sockets are found by closeOpenConnections and are deleted along with
            // the server.
            socket->setParent(this);
            socket->setProperty("buffer", QByteArray());
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl LocalHttpServer::url(const QString& pathAndQuery) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(pathAndQuery));
}

void LocalHttpServer::stopListening() {
    server_.close();
    closeOpenConnections();
}

bool LocalHttpServer::listenAgain() { return server_.listen(QHostAddress::LocalHost, port_); }

void LocalHttpServer::closeOpenConnections() {
    for (QTcpSocket* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) socket->disconnectFromHost();
}

void LocalHttpServer::enqueue(ScriptedReply reply) { script_.push_back(std::move(reply)); }

void LocalHttpServer::enqueueStatus(int status, HttpHeaders headers) {
    ScriptedReply reply;
    reply.status = status;
    reply.headers = std::move(headers);
    reply.body = QByteArray::number(status);
    script_.push_back(std::move(reply));
}

void LocalHttpServer::readFrom(QTcpSocket* socket) {
    // A request can arrive in pieces, so new bytes are joined to what earlier reads left.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    ReceivedRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    // A start line such as "GET /svg/btc.svg HTTP/1.1" gives the method GET and the target
    // /svg/btc.svg; trimming drops the '\r' left by splitting on '\n'.
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.target = start.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon < 0) continue;
        const QByteArray name = lines[i].left(colon).trimmed();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        request.headers.append({name, value});
        // The header name is matched in any case; without this header the body length stays 0.
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
    }
    // With the header ending at 100 and a length of 20, the buffer needs 124 bytes before the
    // request is handled.
    if (buffer.size() < headerEnd + 4 + length) {
        socket->setProperty("buffer", buffer);
        return;
    }
    request.body = buffer.mid(headerEnd + 4, length);
    socket->setProperty("buffer", QByteArray());
    received_.append(request);
    if (onRequest) onRequest(request);
    answer(socket, request);
}

void LocalHttpServer::answer(QTcpSocket* socket, const ReceivedRequest& request) {
    ScriptedReply reply;
    // If respond is unset or returns nothing, the script is used; an empty script leaves the
    // default reply of 200 with body "ok".
    if (auto routed = respond ? respond(request) : std::nullopt) {
        reply = std::move(*routed);
    } else if (!script_.empty()) {
        reply = std::move(script_.front());
        script_.pop_front();
    }
    switch (reply.kind) {
    case ScriptedReply::Kind::drop:
        // Aborting resets the connection without any reply and returns before the graceful hang-up
        // below.
        socket->abort();
        return;
    case ScriptedReply::Kind::malformed:
        // A body that claims gzip encoding but is not.
        socket->write("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\n"
                      "Connection: close\r\n\r\nhello");
        break;
    case ScriptedReply::Kind::raw:
        socket->write(reply.body);
        break;
    case ScriptedReply::Kind::response: {
        // The reason phrase is always "Status"; Content-Length comes from the body, and
        // "Connection: close" tells the client not to reuse the socket.
        QByteArray text = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
        for (const auto& [name, value] : reply.headers) text += name + ": " + value + "\r\n";
        text += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        text += "Connection: close\r\n\r\n" + reply.body;
        socket->write(text);
        break;
    }
    }
    // A kept-open socket stays connected until closeOpenConnections, stopListening or the client
    // ends it.
    if (!reply.keepOpen) socket->disconnectFromHost();
}

}  // namespace zt::test
