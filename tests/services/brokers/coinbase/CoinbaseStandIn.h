#pragma once

#include "core/http/DefaultHttpClient.h"
#include "core/http/HttpClient.h"
#include "core/json/Json.h"
#include "services/brokers/BrokersOAuth2Port.h"
#include "support/LocalHttpServer.h"

#include <QWebSocketServer>
#include <deque>
#include <vector>
#include <map>
#include <memory>
#include <optional>

class QWebSocket;

namespace zt::test {

// Coinbase's REST interfaces on 127.0.0.1: routes by "<METHOD> <path and query>" (exact),
// 404 for the others. Every call without "Authorization: Bearer <token>" is refused with 401,
// but the public market data ("/api/v3/brokerage/market/..."), and so are the next expireNext
// calls that carry it (a token that expired early).
class CoinbaseRestStandIn {
public:
    CoinbaseRestStandIn();

    // "http://127.0.0.1:<port>", no trailing "/".
    QString base() const;
    void route(const QString& methodAndTarget, int status, QByteArray body);
    void route(const QString& methodAndTarget, int status, const Json& body) {
        route(methodAndTarget, status, QByteArray::fromStdString(body.dump()));
    }
    // "<METHOD> <target>" of the requests received since the last clearReceived.
    QStringList targets() const;
    QList<ReceivedRequest> requests() const;
    void clearReceived();

    QString token = QStringLiteral("T");
    int expireNext = 0;
    LocalHttpServer server;

    // Candles by product id, each {"start", "open", ...}: a candles request without a route gets
    // those whose start lies between its start and end, both included, newest first.
    std::map<std::string, std::vector<Json>> candleHistory;

    // New orders that no route answers, kept by client_order_id (a known id answers the order
    // it names, as Coinbase does, without a second one); the historical batch list without a
    // route answers them, newest first, by product_ids.
    std::vector<Json> orders;
    // Replies given in place of the answers to the next new orders, once they are kept (a cut
    // connection, a 5xx).
    std::deque<ScriptedReply> afterNewOrder;

private:
    std::optional<ScriptedReply> orderBook(const ReceivedRequest& request);
    std::optional<ScriptedReply> candles(const ReceivedRequest& request) const;

    std::map<QString, ScriptedReply> routes_;
    qsizetype skipped_ = 0;
};

// The Advanced Trade WebSocket feed on 127.0.0.1: records what it receives, answers
// subscriptions, and can send frames, drop connections or close the idle ones.
class CoinbaseStreamStandIn {
public:
    CoinbaseStreamStandIn();
    ~CoinbaseStreamStandIn();

    QString url() const;
    QStringList received;  // every connection, in order
    int connections = 0;
    int openConnections() const;
    // Sends a frame to the newest connection.
    void send(const QByteArray& frame);
    void sendHeartbeat();
    // Closes the newest connection from the server's side.
    void closeNewest();
    // Closes every connection that subscribed to no market channel, as the exchange does after a while.
    void closeIdle();

private:
    void onMessage(QWebSocket* socket, const QString& text);

    QWebSocketServer server_;
    QList<QWebSocket*> sockets_;
    QList<QWebSocket*> subscribed_;
};

// The brokers' OAuth 2 front as the connector sees it: a token reply set by the test, and a
// client that sends "Authorization: Bearer <token>" and, as the OAuth 2 client does, asks once
// more with a renewed token after a 401.
class CoinbaseOAuth2Double final : public BrokersOAuth2Port {
public:
    CoinbaseOAuth2Double();

    QCoro::Task<QString> connect(QString provider, const BrokersOAuth2Settings& settings, bool useCorsProxy) override;
    QCoro::Task<std::optional<AccessTokenResponse>> connectForTokenResponse(QString provider,
                                                                            const BrokersOAuth2Settings& settings,
                                                                            bool useCorsProxy) override;
    HttpClient& client() override { return *client_; }
    QCoro::Task<> disconnect() override;

    // The reply connect hands out; none: no token response.
    std::optional<Json> reply = Json{{"access_token", "T"}, {"token_type", "Bearer"}};
    QString token = QStringLiteral("T");
    QStringList calls;
    int renewals = 0;

private:
    std::unique_ptr<HttpClient> client_;
};

}  // namespace zt::test
