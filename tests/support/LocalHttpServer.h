#pragma once

#include "core/http/HttpMessages.h"

#include <QObject>
#include <QTcpServer>
#include <deque>
#include <functional>
#include <optional>

class QTcpSocket;

namespace zt::test {

// One scripted answer of LocalHttpServer.
struct ScriptedReply {
    // raw: body is written as it is, status line and headers included.
    enum class Kind { response, malformed, drop, raw };
    int status = 200;
    HttpHeaders headers;
    QByteArray body = "ok";
    Kind kind = Kind::response;
    // Leaves the connection open after writing (a peer that stalls).
    bool keepOpen = false;
};

// A request as the server received it.
struct ReceivedRequest {
    QByteArray method;
    QByteArray target;  // path and query as sent
    HttpHeaders headers;
    QByteArray body;
};

// An HTTP/1.1 server on 127.0.0.1 that answers each request with the next scripted reply
// (200 "ok" once the script is used up) and closes the connection.
class LocalHttpServer : public QObject {
public:
    LocalHttpServer();

    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;
    void enqueue(ScriptedReply reply);
    void enqueueStatus(int status, HttpHeaders headers = {});

    const QList<ReceivedRequest>& received() const { return received_; }
    // Hangs up every connection still open (those a stalling reply kept).
    void closeOpenConnections();
    // Stops listening (connections are refused, as by a peer that is down) and hangs up.
    void stopListening();
    // Listens again on the same port; false when the port is taken meanwhile.
    bool listenAgain();
    // Runs when a request has been read, before its reply is written.
    std::function<void(const ReceivedRequest&)> onRequest;
    // Answers a request in place of the script when it gives a reply (a routing stand-in).
    std::function<std::optional<ScriptedReply>(const ReceivedRequest&)> respond;

private:
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const ReceivedRequest& request);

    QTcpServer server_;
    quint16 port_ = 0;
    std::deque<ScriptedReply> script_;
    QList<ReceivedRequest> received_;
};

}  // namespace zt::test
