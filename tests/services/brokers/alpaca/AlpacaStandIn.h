#pragma once

#include "core/http/DefaultHttpClient.h"
#include "core/http/HttpClient.h"
#include "core/json/Json.h"
#include "services/brokers/BrokersOAuth2Port.h"
#include "services/brokers/settings/BrokersSettings.h"
#include "support/LocalHttpServer.h"

#include <QWebSocketServer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QWebSocket;

namespace zt::test {

// Alpaca's trading and market-data REST interfaces on 127.0.0.1, as the public documentation
// describes them: the paper trading base under "/paper/", the live one under "/live/", market
// data under "/data/". Every call without "Authorization: Bearer <token>" is refused with 401,
// unless the test lets bars through without credentials.
class AlpacaRestStandIn {
public:
    AlpacaRestStandIn();

    QString base(const char* name) const;  // "paper", "live", "data": "http://127.0.0.1:<port>/<name>/"
    // Replies by "<METHOD> <path and query>" (exact); unknown routes answer 404 with a message.
    void route(const QString& methodAndTarget, int status, QByteArray body);
    void route(const QString& methodAndTarget, int status, const Json& body) {
        route(methodAndTarget, status, QByteArray::fromStdString(body.dump()));
    }
    // Requests received, "<METHOD> <target>", in order.
    QStringList targets() const;
    const QList<ReceivedRequest>& received() const { return server.received(); }
    void clearReceived();

    QString token = QStringLiteral("alpaca-token-1");
    bool barsNeedToken = true;
    LocalHttpServer server;

    // New orders of either account that no route answers, kept by client_order_id (unique, as
    // Alpaca requires), replacements (PATCH v2/orders/<id>) included; GET
    // v2/orders:by_client_order_id finds them, 404 otherwise.
    std::map<QString, Json> orders;
    // Replies given in place of the answers to the next new orders or replacements, once they
    // are kept (a cut connection, a 5xx).
    std::deque<ScriptedReply> afterNewOrder;

private:
    std::optional<ScriptedReply> orderBook(const ReceivedRequest& request);
    std::optional<ScriptedReply> replace(const ReceivedRequest& request, const QString& path);

    std::map<QString, ScriptedReply> routes_;
    qsizetype skipped_ = 0;
};

// One of Alpaca's market-data streams on 127.0.0.1: the welcome message on connection, the
// exact authentication text checked, "connection limit exceeded" for a second authenticated
// session, subscriptions answered and recorded.
class AlpacaStreamStandIn {
public:
    explicit AlpacaStreamStandIn(QString expectedAuthentication);
    ~AlpacaStreamStandIn();

    QString url() const;
    // Text frames received from the terminal, all connections, in order.
    QStringList received;
    int connections = 0;
    // Sends a frame to the newest connection.
    void send(const QByteArray& frame);
    // Closes the newest connection from the server's side.
    void closeNewest();
    int openConnections() const;
    bool welcome = true;
    // The one sign-in accepted; any other is answered 402 "auth failed", as Alpaca does.
    void expectAuthentication(QString text) { expectedAuthentication_ = std::move(text); }

private:
    void onMessage(QWebSocket* socket, const QString& text);

    QWebSocketServer server_;
    QString expectedAuthentication_;
    QList<QWebSocket*> sockets_;
    QWebSocket* authenticated_ = nullptr;
};

// The brokers' OAuth 2 front as the connector sees it: a fixed token, and a client that sends
// it as "Authorization: Bearer <token>" with every request.
class FakeOAuth2 final : public BrokersOAuth2Port {
public:
    explicit FakeOAuth2(QString token);

    QCoro::Task<QString> connect(QString provider, const BrokersOAuth2Settings& settings, bool useCorsProxy) override;
    HttpClient& client() override { return *client_; }
    QCoro::Task<> disconnect() override;

    QString token;
    std::optional<QString> connectError;
    QStringList calls;

private:
    std::unique_ptr<HttpClient> client_;
};

// Settings whose every Alpaca address points at the stand-ins.
BrokersSettings standInSettings(const AlpacaRestStandIn& rest, const AlpacaStreamStandIn& stocks,
                                const AlpacaStreamStandIn& crypto);

}  // namespace zt::test
