#include "core/http/RawHttpPeer.h"

#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>

namespace zt::test {

namespace {

// Self-signed for "localhost" (EC P-256); for these tests only.
constexpr const char* localhostCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBlTCCATugAwIBAgIUVPdhRs0vZjNkauNOP/W7XrkJBPowCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJbG9jYWxob3N0MCAXDTI2MTIxNDE4MTQxOVoYDzIxMjYxMTIw
MTgxNDE5WjAUMRIwEAYDVQQDDAlsb2NhbGhvc3QwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARi4Qi9sonOwEWuRfx8HWGN2ncQBWtskCzIAXuV+EwwopD+UzSed7Do
hMEpN84lBEEqiX4AnkfKMX8UsZWU3RWWo2kwZzAdBgNVHQ4EFgQUu6j3GFy2VUyd
EzVxDUmb5hVl5sswHwYDVR0jBBgwFoAUu6j3GFy2VUydEzVxDUmb5hVl5sswDwYD
VR0TAQH/BAUwAwEB/zAUBgNVHREEDTALgglsb2NhbGhvc3QwCgYIKoZIzj0EAwID
SAAwRQIhANzoRHsHhtfeOoMDlUH1IKrsXC8POY3cNCy3A086sZe5AiBoZuzmostc
ZHqt1P2m8bPm8YiLwEjgs2gad6MQejYXfg==
-----END CERTIFICATE-----
)";
constexpr const char* localhostKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgxv3NkxW+72a7Hv/a
DD9BjsVuCk54LTZ+YYTOPdwtNFOhRANCAARi4Qi9sonOwEWuRfx8HWGN2ncQBWts
kCzIAXuV+EwwopD+UzSed7DohMEpN84lBEEqiX4AnkfKMX8UsZWU3RWW
-----END PRIVATE KEY-----
)";

// Hands on each accepted connection as a TLS socket whose handshake has begun; what the
// peer reads and writes on it is the plain text.
class TlsListener final : public QTcpServer {
protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(RawHttpPeer::certificate());
        socket->setPrivateKey(QSslKey(QByteArray(localhostKey), QSsl::Ec));
        addPendingConnection(socket);
        socket->startServerEncryption();
    }
};

std::unique_ptr<QTcpServer> listenerFor(RawHttpPeer::Security security) {
    if (security == RawHttpPeer::Security::tls) return std::make_unique<TlsListener>();
    return std::make_unique<QTcpServer>();
}

}  // namespace

QSslCertificate RawHttpPeer::certificate() { return QSslCertificate(QByteArray(localhostCertificate)); }

QByteArray RawHttpPeer::Request::header(const QByteArray& name) const {
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

RawHttpPeer::RawHttpPeer(Security security)
    : security_(security),
      server_(listenerFor(security)) {
    server_->listen(QHostAddress::LocalHost, 0);
    QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            const int connection = ++connections_;
            open_.append(socket);
            socket->setProperty("buffer", QByteArray());
            QObject::connect(socket, &QTcpSocket::readyRead, server_.get(), [this, socket, connection] { read(socket, connection); });
            QObject::connect(socket, &QTcpSocket::disconnected, server_.get(), [this, socket] {
                open_.removeAll(socket);
                socket->deleteLater();
            });
        }
    });
}

RawHttpPeer::~RawHttpPeer() = default;

QUrl RawHttpPeer::url(const QString& pathAndQuery) const {
    const QString origin = security_ == Security::tls ? QStringLiteral("https://localhost") : QStringLiteral("http://127.0.0.1");
    return QUrl(QStringLiteral("%1:%2%3").arg(origin).arg(server_->serverPort()).arg(pathAndQuery));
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
