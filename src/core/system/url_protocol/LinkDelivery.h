#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <optional>

class QLocalServer;

namespace zt {

// Delivery of links of the application's scheme to the running instance. The first
// instance listens on a per-user local socket; a second start hands its link over and
// exits. Only "zentrel.trading://login-callback" links are accepted; link texts are never
// logged (they carry one-time codes).
class LinkDelivery : public QObject {
    Q_OBJECT
public:
    static constexpr int maxLinkLength = 4096;

    explicit LinkDelivery(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~LinkDelivery() override;

    // A name private to the current user.
    static QString defaultServerName();
    static bool isLoginCallback(const QString& link);
    // The first accepted link among the process arguments.
    static std::optional<QUrl> linkFromArguments(const QStringList& arguments);

    // Makes this process the running instance; a socket left by a crashed run is replaced.
    bool listen();
    bool isListening() const;
    // Hands the link to the running instance (blocking, for start-up before the event loop);
    // true when it accepted the link.
    static bool handOff(const QString& link, const QString& serverName = defaultServerName(), int timeoutMs = 3000);

signals:
    void linkReceived(const QUrl& link);

private:
    void onNewConnection();

    QString serverName_;
    QLocalServer* server_ = nullptr;
};

}  // namespace zt
