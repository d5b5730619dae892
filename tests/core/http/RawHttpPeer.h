#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QTcpServer>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>

class QTcpSocket;

namespace zt::test {

// A raw HTTP/1.1 peer on 127.0.0.1: it reads each request (its head and a Content-Length body)
// on any of its connections and runs the next scripted action on that connection's socket (by
// default a 200 "ok" that keeps the connection). Actions write whatever bytes they like and may
// close; nothing else closes a connection. A TLS peer speaks the same over TLS with a
// self-signed certificate for "localhost" (certificate()), which its clients must trust.
class RawHttpPeer {
public:
    enum class Security { plain, tls };
    struct Request {
        int connection;  // 1 for the first accepted connection, and so on
        QByteArray method;
        QByteArray target;
        QByteArray head;  // the request line and headers as received
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
    };
    using Action = std::function<void(QTcpSocket&)>;

    explicit RawHttpPeer(Security security = Security::plain);
    ~RawHttpPeer();

    // http://127.0.0.1:<port> or https://localhost:<port>, with the path and query.
    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;
    void then(Action action);
    // Answers with the bytes; closes the connection afterwards when asked.
    void reply(QByteArray bytes, bool close = false);
    // Reads the request and closes the connection without answering.
    void closeWithoutAnswer();
    // Closes every open connection (as a peer whose keep-alive time ran out).
    void closeAll();

    const QList<Request>& requests() const { return requests_; }
    int connections() const { return connections_; }

    // A complete 200 reply with the body and a Content-Length.
    static QByteArray ok(const QByteArray& body = "ok", const QByteArray& extraHeaders = {});
    // The certificate of every TLS peer (a test-only key).
    static QSslCertificate certificate();

private:
    void read(QTcpSocket* socket, int connection);

    Security security_;
    std::unique_ptr<QTcpServer> server_;
    std::deque<Action> script_;
    QList<Request> requests_;
    QList<QTcpSocket*> open_;
    int connections_ = 0;
};

}  // namespace zt::test
