// Small GET requests to a keep-alive HTTP server on 127.0.0.1 (in its own thread), through our
// transport and through QNetworkAccessManager in the same run; prints both times and the ratio.
//   http_bench [requests=5000] [parallel=1]
#include "core/http/HttpTransport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <cstdio>
#include <functional>

#include <qcoro/qcoronetworkreply.h>

namespace {

// Answers every request with the same small JSON reply and keeps the connection.
class KeepAliveServer : public QObject {
public:
    // Listens on port 0 so that the system picks a free port, and returns that port; main calls it
    // on the server thread and waits for it before building the URL.
    quint16 start() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several connections, so the loop takes every
            // pending one.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                // The socket is the lambda's context object, so the connection ends when
                // deleteLater removes the socket after it disconnects.
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return server_.serverPort();
    }

private:
    static void answer(QTcpSocket* socket) {
        static const QByteArray body = R"({"symbol":"BTCUSDT","price":"42000.10000000"})";
        static const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                        QByteArray::number(body.size()) + "\r\n\r\n" + body;
        // What is left of the last read is kept in a dynamic property, because a request can
        // arrive in pieces. A header block cut after its first "\r\n" stays buffered until the
        // next read brings "\r\n\r\n". Two pipelined requests in one read get two replies.
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        qsizetype end;
        while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {  // GET requests carry no body
            buffer.remove(0, end + 4);
            socket->write(reply);
        }
        socket->setProperty("buffer", buffer);
    }

    // Because this object is the parent, moveToThread moves the listening server with it, and
    // deleting this object deletes the server.
    QTcpServer server_{this};
};

QCoro::Task<int> viaTransport(zt::HttpTransport& transport, QUrl url, int count) {
    int ok = 0;
    for (int i = 0; i < count; ++i) {
        zt::HttpRequest request;
        request.url = url;
        const zt::HttpResponse response = co_await transport.send(request);
        // A reply counts as good only when its status is 200 and its body is not empty; the bool
        // adds 0 or 1.
        ok += response.statusCode == 200 && !response.body.isEmpty();
    }
    co_return ok;
}

QCoro::Task<int> viaManager(QNetworkAccessManager& manager, QUrl url, int count) {
    int ok = 0;
    for (int i = 0; i < count; ++i) {
        QNetworkRequest request(url);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        // Waits until the reply has finished, without blocking the event loop.
        co_await reply.get();
        ok += reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 && !reply->readAll().isEmpty();
        // The reply is handed to deleteLater, not deleted by the unique_ptr, so it is removed only
        // once control is back in the event loop.
        reply.release()->deleteLater();
    }
    co_return ok;
}

// Runs parallel streams of count / parallel requests each; gives the milliseconds and the
// number of good replies.
std::pair<double, int> measure(int count, int parallel, const std::function<QCoro::Task<int>(int)>& stream) {
    QElapsedTimer timer;
    timer.start();
    int done = 0, ok = 0;
    for (int p = 0; p < parallel; ++p) {
        // Each stream's result is added to ok and done by reference. Those references stay valid
        // because measure keeps pumping events until done reaches parallel. For example, count
        // 5000 with parallel 3 gives three streams of 1666 requests each.
        [](QCoro::Task<int> task, int& okCount, int& doneCount) -> QCoro::Task<> {
            okCount += co_await task;
            ++doneCount;
        }(stream(count / parallel), ok, done);
    }
    while (done < parallel) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return {double(timer.nsecsElapsed()) / 1e6, ok};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // count is at least 1, and parallel is clamped to the range 1 to 6.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const int parallel = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 6) : 1;

    QThread serverThread;
    auto* server = new KeepAliveServer;
    server->moveToThread(&serverThread);
    serverThread.start();
    quint16 port = 0;
    // The start call runs on the server thread while main waits, so port is set before the next
    // line reads it.
    QMetaObject::invokeMethod(server, [&] { port = server->start(); }, Qt::BlockingQueuedConnection);
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/api/v3/ticker/price?symbol=BTCUSDT").arg(port));

    zt::HttpTransport transport;
    QNetworkAccessManager manager;
    auto ours = [&](int n) { return viaTransport(transport, url, n); };
    auto qts = [&](int n) { return viaManager(manager, url, n); };
    measure(200, parallel, ours);  // warm up connections and caches
    measure(200, parallel, qts);

    // Alternate the two in rounds so that neither gains from when it runs.
    double oursMs = 0, qtMs = 0;
    int oursOk = 0, qtOk = 0;
    for (int round = 0; round < 4; ++round) {
        const auto [a, aOk] = measure(count / 4, parallel, ours);
        const auto [b, bOk] = measure(count / 4, parallel, qts);
        oursMs += a, oursOk += aOk, qtMs += b, qtOk += bOk;
    }
    // This is the number of requests actually sent: for 5000 requests at 3 parallel, 1250 / 3 =
    // 416, times 3 is 1248, times 4 is 4992.
    std::printf("%d GET requests, %d at a time, to 127.0.0.1\n", count / 4 / parallel * parallel * 4, parallel);
    std::printf("HttpTransport:          %9.1f ms (%d good replies)\n", oursMs, oursOk);
    std::printf("QNetworkAccessManager:  %9.1f ms (%d good replies)\n", qtMs, qtOk);
    std::printf("ratio ours / Qt:        %9.2f (target: at most 1.50)\n", oursMs / qtMs);

    // The server is deleted on its own thread, where its sockets live, and this call waits until
    // that is done before the thread is told to quit.
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
