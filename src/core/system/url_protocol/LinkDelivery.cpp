#include "core/system/url_protocol/LinkDelivery.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include "core/system/url_protocol/ProtocolHandler.h"

namespace zt {

namespace {
const QByteArray accepted = "ok\n";
const QByteArray refused = "refused\n";
}  // namespace

LinkDelivery::LinkDelivery(QString serverName, QObject* parent) : QObject(parent), serverName_(std::move(serverName)) {}

LinkDelivery::~LinkDelivery() = default;

QString LinkDelivery::defaultServerName() {
#ifdef Q_OS_UNIX
    // The user's runtime folder is private to the user: no other user can take the name.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) return QDir(runtime).filePath(QStringLiteral("zentrel.trading-links"));
#endif
    QString user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty()) user = qEnvironmentVariable("USER");
    const QByteArray id = QCryptographicHash::hash((user + QLatin1Char('|') + QDir::homePath()).toUtf8(),
                                                   QCryptographicHash::Sha256);
    return QStringLiteral("zentrel.trading-") + QString::fromLatin1(id.toHex().left(24));
}

bool LinkDelivery::isLoginCallback(const QString& link) {
    if (link.size() > maxLinkLength) return false;
    const QUrl url(link, QUrl::StrictMode);
    return url.isValid() && url.scheme() == urlScheme && url.host() == QLatin1String("login-callback") &&
           url.userInfo().isEmpty() && url.port() == -1 && (url.path().isEmpty() || url.path() == QLatin1String("/"));
}

std::optional<QUrl> LinkDelivery::linkFromArguments(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (isLoginCallback(arguments[i])) return QUrl(arguments[i], QUrl::StrictMode);
    return std::nullopt;
}

bool LinkDelivery::isListening() const { return server_ && server_->isListening(); }

bool LinkDelivery::listen() {
    if (isListening()) return true;
    // Somebody answers: another instance runs. Nobody answers: a crashed run may have left
    // the socket behind, which is replaced.
    {
        QLocalSocket probe;
        probe.connectToServer(serverName_);
        if (probe.waitForConnected(500)) return false;
    }
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &LinkDelivery::onNewConnection);
    }
    QLocalServer::removeServer(serverName_);
    return server_->listen(serverName_);
}

void LinkDelivery::onNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxLinkLength + 1) socket->abort();
                return;
            }
            const QString link = QString::fromUtf8(socket->readLine(maxLinkLength + 2)).trimmed();
            const bool ok = isLoginCallback(link);
            socket->write(ok ? accepted : refused);
            socket->flush();
            socket->disconnectFromServer();
            if (ok) emit linkReceived(QUrl(link, QUrl::StrictMode));
        });
    }
}

bool LinkDelivery::handOff(const QString& link, const QString& serverName, int timeoutMs) {
    if (!isLoginCallback(link)) return false;
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(link.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    return socket.readLine() == accepted;
}

}  // namespace zt
