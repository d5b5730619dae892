#pragma once

#include <QList>
#include <QString>
#include <QUrlQuery>
#include <QWebSocketServer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/json/Json.h"
#include "support/FakeClock.h"
#include "support/LocalHttpServer.h"

class QWebSocket;

namespace zt::test {

// The exchange on 127.0.0.1: the documented spot REST calls, checked as the exchange checks
// them (key header, receive window, timestamp against its clock, HMAC of the query received),
// and the market and user-data streams. Faults are injected per call.
class BinanceStandIn {
public:
    static constexpr const char* apiKey = "stand-in-api-key-7f3a";
    static constexpr const char* apiSecret = "stand-in-secret-91c2";

    explicit BinanceStandIn(const Clock& clock);
    ~BinanceStandIn();

    QString restUrl() const;
    QString wsUrl() const;
    // The WebSocket API (path wsApiPath on the stream server).
    QString wsApiUrl() const;
    static constexpr const char* wsApiPath = "/ws-api/v3";

    // The exchange's clock is the test clock plus this drift (ms).
    qint64 drift = 0;
    // Signed calls answer -1021 whatever their timestamp.
    bool lastingDrift = false;

    Json exchangeInfo = Json{{"symbols", Json::array()}};
    Json account;
    Json openOrders = Json::array();
    // klines: the reply to a klines request, given its query.
    std::function<ScriptedReply(const QUrlQuery&)> klines;

    // New orders and order lists carried out, by their client order id (newClientOrderId,
    // listClientOrderId); GET /api/v3/order and /api/v3/orderList find them by origClientOrderId.
    std::map<QString, Json> orders;
    // Replies given in place of the answers to the next new orders, once they are carried out
    // (a cut connection, a 5xx).
    std::deque<ScriptedReply> afterNewOrder;

    // Request weight, as the exchange counts it per minute of its clock and reports it in the
    // header X-MBX-USED-WEIGHT-1m of every REST reply. Past weightLimit a request is refused with
    // 429, code -1003 and a Retry-After of the seconds left in that minute; a further request in
    // that minute gets the address banned: 418 and a Retry-After to the ban's end.
    std::optional<int> weightLimit;
    int usedWeight() const;
    static constexpr const char* usedWeightHeader = "X-MBX-USED-WEIGHT-1m";

    // The next reply of "METHOD /path" in place of the normal one.
    void inject(const QString& call, ScriptedReply reply);
    static ScriptedReply json(int status, const Json& body, HttpHeaders headers = {});

    struct Call {
        QByteArray method;
        QString path;
        QList<std::pair<QString, QString>> params;  // decoded, in order received
        QString rawQuery;
        HttpHeaders headers;
        qint64 receivedMs = 0;  // the stand-in's clock when it arrived
    };
    // Answers a signed call that passed the checks, before the account and order paths (none: not its path).
    std::function<std::optional<ScriptedReply>(const Call&)> signedRoute;
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> callsTo(const QString& path) const;
    // WebSocket API: user data subscriptions are answered (signature, key and time checked as
    // the exchange checks them) unless refused with this error {"code", "msg"}.
    std::optional<Json> refuseUserData;
    // Subscriptions the WebSocket API accepted.
    int userDataSubscriptions() const { return userDataSubscriptions_; }
    // Sends {"subscriptionId", "event"} on every subscribed WebSocket API connection.
    void pushUserEvent(const Json& event);

    // Streams.
    struct Peer {
        QWebSocket* socket = nullptr;
        QString path;
        QStringList received;
        std::optional<int> closeCode;
        bool closed = false;
        std::optional<int> subscriptionId;  // WebSocket API: the accepted user data subscription
    };
    const std::vector<std::shared_ptr<Peer>>& peers() const { return peers_; }
    std::vector<std::shared_ptr<Peer>> openPeers(const QString& path) const;
    void send(const QString& path, const QString& frame);
    // Drops every open connection of that path without a closing handshake.
    void drop(const QString& path);
    // The REST interface goes down (connections refused) and comes back on the same address.
    void stopAnswering() { http_.stopListening(); }
    bool answerAgain() { return http_.listenAgain(); }
    // The stream server goes down (open streams dropped, connections refused) and comes back on
    // the same address.
    void stopStreaming();
    bool streamAgain();

private:
    ScriptedReply answer(const ReceivedRequest& request);
    ScriptedReply answerCall(const Call& call, const QUrl& url);
    std::optional<ScriptedReply> weigh(const Call& call);
    std::optional<ScriptedReply> checkSigned(const Call& call) const;
    std::optional<ScriptedReply> orderBook(const Call& call);
    Json answerWsApi(Peer& peer, const Json& request);

    const Clock& clock_;
    LocalHttpServer http_;
    QWebSocketServer ws_{QStringLiteral("binance stand-in"), QWebSocketServer::NonSecureMode};
    quint16 streamPort_ = 0;
    std::map<QString, std::deque<ScriptedReply>> injected_;
    qint64 weightMinute_ = -1;
    int weight_ = 0;
    qint64 refusedMinute_ = -1;
    qint64 bannedUntilMs_ = 0;
    std::vector<Call> calls_;
    std::vector<std::shared_ptr<Peer>> peers_;
    int userDataSubscriptions_ = 0;
};

// A spot symbol entry of exchangeInfo, to be adjusted by the test.
Json symbolEntry(const std::string& symbol, const std::string& base, const std::string& quote);
// An order record of the REST interface.
Json orderRecord(const std::string& symbol, qint64 id, const std::string& type, qint64 orderListId = -1);
// An account record with the given balances.
Json accountRecord(const Json& balances);

}  // namespace zt::test
