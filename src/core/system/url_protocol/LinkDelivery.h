#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

namespace zt {

// One running terminal per data folder, and delivery of links of the application's scheme to it.
// The running instance holds a lock file in the data folder (two sessions of one user, say a
// desktop and an ssh one, share the data folder but not the runtime folder) and listens on a
// per-user local socket named after the data folder, whose name it leaves beside the lock; a
// second start hands over its link, or asks the running window to come to the front, and exits.
// Only "zentrel.trading://login-callback" links are accepted; link texts are never logged (they
// carry one-time codes).
class LinkDelivery : public QObject {
    Q_OBJECT
public:
    static constexpr int maxLinkLength = 4096;

    // What a start became.
    enum class Claim {
        running,     // this process is the user's running instance
        handedOver,  // the running instance took the link or came to the front: exit
        unavailable  // another instance holds the lock but does not answer: exit
    };

    // An empty lock path puts the lock beside the socket.
    explicit LinkDelivery(QString serverName = defaultServerName(), QString lockPath = defaultLockPath(),
                          QObject* parent = nullptr);
    ~LinkDelivery() override;

    // A name private to the current user, for the application's data folder.
    static QString defaultServerName();
    // A name private to the current user, for that data folder.
    static QString serverNameFor(const QString& dataFolder);
    // The lock file in the application's data folder.
    static QString defaultLockPath();
    static bool isLoginCallback(const QString& link);
    // The first accepted link among the process arguments.
    static std::optional<QUrl> linkFromArguments(const QStringList& arguments);

    // Makes this process the user's running instance, or hands the link (none: a plain start)
    // to the instance that runs. Two starts at once end with one running instance; a lock and
    // socket left by a crashed run are taken over. While the other instance is still starting
    // (or ending) this waits for it, at most patience. Blocking: for start-up.
    Claim claim(const std::optional<QUrl>& link,
                std::chrono::milliseconds patience = std::chrono::seconds(15));

    // Takes the lock and listens; false when another instance holds the lock.
    bool listen();
    bool isListening() const;
    // Hands the link to the running instance (blocking, for start-up before the event loop);
    // true when it accepted the link.
    static bool handOff(const QString& link, const QString& serverName = defaultServerName(), int timeoutMs = 3000);

signals:
    void linkReceived(const QUrl& link);
    // Another start asked this instance to come to the front.
    void activationRequested();

private:
    enum class Delivery { accepted, refused, unreachable, unanswered };

    // Sends one line (a link, or "" to ask for the front) and reads the answer.
    static Delivery deliver(const QByteArray& line, const QString& serverName, int connectTimeoutMs,
                            int answerTimeoutMs);
    // The lock file given, else beside the socket (or in the temporary folder for a named pipe).
    QString lockPath() const;
    // Where the lock's holder leaves the name of its socket.
    QString holderNamePath() const;
    // The socket of the lock's holder: the name it left, else this start's own.
    QString holderServerName() const;
    bool takeLock();
    bool startServer();
    void onNewConnection();

    QString serverName_;
    QString lockPath_;
    QLocalServer* server_ = nullptr;
    std::unique_ptr<QLockFile> lock_;
    bool lockUnusable_ = false;
};

}  // namespace zt
