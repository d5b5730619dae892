#include "core/system/url_protocol/LinkDelivery.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include "core/system/AppPaths.h"
#include "core/system/url_protocol/ProtocolHandler.h"

namespace zt {

namespace {
const QByteArray accepted = "ok\n";
const QByteArray refused = "refused\n";
}  // namespace

LinkDelivery::LinkDelivery(QString serverName, QString lockPath, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)), lockPath_(std::move(lockPath)) {}

LinkDelivery::~LinkDelivery() {
    // The socket goes before the lock, so a start that takes the lock finds no listener left.
    delete server_;
    server_ = nullptr;
}

QString LinkDelivery::defaultServerName() { return serverNameFor(AppPaths::applicationSupportFolder()); }

QString LinkDelivery::serverNameFor(const QString& dataFolder) {
    // Keyed on the data folder, as the lock is: an instance of another data folder listens on a
    // socket of its own and never takes this one's.
    const QString folder = QDir::cleanPath(QDir(dataFolder).absolutePath());
    const auto digest = [](const QString& text) {
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
    };
#ifdef Q_OS_UNIX
    // The user's runtime folder is private to the user: no other user can take the name.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) return QDir(runtime).filePath(QStringLiteral("zentrel.trading-links-") + digest(folder));
#endif
    QString user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty()) user = qEnvironmentVariable("USER");
    return QStringLiteral("zentrel.trading-") +
           digest(user + QLatin1Char('|') + QDir::homePath() + QLatin1Char('|') + folder);
}

QString LinkDelivery::defaultLockPath() {
    const QString folder = AppPaths::applicationSupportFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral(".instance.lock"));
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

QString LinkDelivery::lockPath() const {
    if (!lockPath_.isEmpty()) return lockPath_;
    const QString name = serverName_ + QStringLiteral(".lock");
    return QDir::isAbsolutePath(serverName_) ? name : QDir(QDir::tempPath()).filePath(name);
}

QString LinkDelivery::holderNamePath() const { return lockPath() + QStringLiteral(".socket"); }

QString LinkDelivery::holderServerName() const {
    QFile file(holderNamePath());
    if (!file.open(QIODevice::ReadOnly)) return serverName_;
    const QString name = QString::fromUtf8(file.read(4096)).trimmed();
    return name.isEmpty() ? serverName_ : name;
}

bool LinkDelivery::takeLock() {
    if (!lock_) {
        QDir().mkpath(QFileInfo(lockPath()).absolutePath());
        lock_ = std::make_unique<QLockFile>(lockPath());
        // Held for the whole run: only a lock whose process is gone is stale, never an old one.
        lock_->setStaleLockTime(0);
    }
    if (lock_->isLocked()) return true;
    if (lock_->tryLock(0)) return true;
    // A lock that cannot even be written (no folder, no rights) decides nothing.
    lockUnusable_ = lock_->error() != QLockFile::LockFailedError;
    return false;
}

bool LinkDelivery::startServer() {
    if (isListening()) return true;
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &LinkDelivery::onNewConnection);
    }
    // Only the holder of the lock gets here: a socket left by a crashed run is replaced.
    QLocalServer::removeServer(serverName_);
    if (!server_->listen(serverName_)) {
        QFile::remove(holderNamePath());
        return false;
    }
    // Starts from another session (another runtime folder) find the socket by the lock.
    QSaveFile name(holderNamePath());
    if (!name.open(QIODevice::WriteOnly) || name.write(server_->fullServerName().toUtf8()) < 0 || !name.commit())
        qWarning("The terminal cannot leave the name of its socket beside its lock");
    return true;
}

bool LinkDelivery::listen() { return takeLock() && startServer(); }

LinkDelivery::Claim LinkDelivery::claim(const std::optional<QUrl>& link, std::chrono::milliseconds patience) {
    const QByteArray line = link ? link->toString().toUtf8() : QByteArray();
    const QDeadlineTimer deadline(patience);
    while (true) {
        if (takeLock()) {
            // Without the socket no link arrives, but this is still the one running instance.
            if (!startServer()) qWarning("The terminal cannot receive links: its local socket is unavailable");
            return Claim::running;
        }
        const int remaining = int(std::max<qint64>(1, deadline.remainingTime()));
        // The holder answers once its event loop runs, which may take a moment after its start.
        switch (deliver(line, holderServerName(), std::min(remaining, 1000), remaining)) {
        case Delivery::accepted:
            return Claim::handedOver;
        case Delivery::refused:
        case Delivery::unanswered:
            return Claim::unavailable;
        case Delivery::unreachable:
            break;  // still starting, or ending: try again
        }
        if (lockUnusable_) {
            // Nobody answers and nothing can be locked: run, and take the socket for later links.
            qWarning("The terminal cannot tell whether it already runs: its lock file is unavailable");
            startServer();
            return Claim::running;
        }
        if (deadline.hasExpired()) return Claim::unavailable;
        QThread::msleep(50);
    }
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
            // An empty line is a start without a link: it asks for the window.
            const bool ok = link.isEmpty() || isLoginCallback(link);
            socket->write(ok ? accepted : refused);
            socket->flush();
            socket->disconnectFromServer();
            if (link.isEmpty()) emit activationRequested();
            else if (ok) emit linkReceived(QUrl(link, QUrl::StrictMode));
        });
    }
}

bool LinkDelivery::handOff(const QString& link, const QString& serverName, int timeoutMs) {
    if (!isLoginCallback(link)) return false;
    return deliver(link.toUtf8(), serverName, timeoutMs, timeoutMs) == Delivery::accepted;
}

LinkDelivery::Delivery LinkDelivery::deliver(const QByteArray& line, const QString& serverName,
                                             int connectTimeoutMs, int answerTimeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(connectTimeoutMs)) return Delivery::unreachable;
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(answerTimeoutMs)) return Delivery::unreachable;
    const QDeadlineTimer deadline(answerTimeoutMs);
    while (!socket.canReadLine()) {
        if (socket.state() != QLocalSocket::ConnectedState) return Delivery::unreachable;  // it ended meanwhile
        if (!socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            if (socket.state() != QLocalSocket::ConnectedState) return Delivery::unreachable;
            if (deadline.hasExpired()) return Delivery::unanswered;
        }
    }
    return socket.readLine() == accepted ? Delivery::accepted : Delivery::refused;
}

}  // namespace zt
