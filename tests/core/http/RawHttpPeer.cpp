#include "core/http/RawHttpPeer.h"

#include <QTcpSocket>

namespace zt::test {

QByteArray RawHttpPeer::Request::header(const QByteArray& name) const {
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

RawHttpPeer::RawHttpPeer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            const int connection = ++connections_;
            open_.append(socket);
            socket->setProperty("buffer", QByteArray());
            QObject::connect(socket, &QTcpSocket::readyRead, &server_, [this, socket, connection] { read(socket, connection); });
            QObject::connect(socket, &QTcpSocket::disconnected, &server_, [this, socket] {
                open_.removeAll(socket);
                socket->deleteLater();
            });
        }
    });
}

QUrl RawHttpPeer::url(const QString& pathAndQuery) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(pathAndQuery));
}

void RawHttpPeer::then(Action action) { script_.push_back(std::move(action)); }

void RawHttpPeer::reply(QByteArray bytes, bool close) {
    then([bytes = std::move(bytes), close](QTcpSocket& socket) {
        socket.write(bytes);
        if (close) socket.disconnectFromHost();
    });
}

void RawHttpPeer::closeWithoutAnswer() {
    then([](QTcpSocket& socket) { socket.disconnectFromHost(); });
}

void RawHttpPeer::closeAll() {
    for (QTcpSocket* socket : QList<QTcpSocket*>(open_)) socket->disconnectFromHost();
}

QByteArray RawHttpPeer::ok(const QByteArray& body, const QByteArray& extraHeaders) {
    return "HTTP/1.1 200 OK\r\n" + extraHeaders + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

void RawHttpPeer::read(QTcpSocket* socket, int connection) {
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    while (true) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) break;
        Request request;
        request.connection = connection;
        request.head = buffer.left(headEnd);
        const QList<QByteArray> start = request.head.left(request.head.indexOf("\r\n")).split(' ');
        request.method = start.value(0);
        request.target = start.value(1);
        const qsizetype length = request.header("content-length").toLongLong();
        if (buffer.size() < headEnd + 4 + length) break;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        requests_.append(request);
        Action action = [](QTcpSocket& s) { s.write(ok()); };
        if (!script_.empty()) {
            action = std::move(script_.front());
            script_.pop_front();
        }
        action(*socket);
        if (socket->state() != QAbstractSocket::ConnectedState) return;
    }
    socket->setProperty("buffer", buffer);
}

}  // namespace zt::test
