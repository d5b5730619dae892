/*
 * Provides the scripted Coinbase servers for the connector tests. CoinbaseRestStandIn answers each
 * REST request in a fixed order: token check, explicit routes, a small order book, stored candle
 * histories, then 404. CoinbaseStreamStandIn is a local WebSocket server that acknowledges
 * subscriptions and pushes frames to its newest connection. CoinbaseOAuth2Double records connect
 * and disconnect calls and hands out a client that sends its current token, retrying once on a
 * 401.
 */
#include "CoinbaseStandIn.h"

#include "core/result/ServerException.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>

namespace zt::test {

namespace {

// Sends each request with the owner's token; on a 401 it counts a renewal and sends the unmodified
// request once more with the token read again, so a test that changes the token or expires one
// reply sees the retry pass.
class BearerRetryClient final : public HttpClient {
public:
    explicit BearerRetryClient(CoinbaseOAuth2Double& owner) : owner_(owner) {}
    QCoro::Task<HttpResponse> send(HttpRequest request) override {
        HttpRequest first = request;
        first.headers.append({"Authorization", "Bearer " + owner_.token.toUtf8()});
        HttpResponse response = co_await inner_.send(std::move(first));
        // Any status but 401, including other errors, is returned as is.
        if (response.statusCode != 401) co_return response;
        ++owner_.renewals;
        request.headers.append({"Authorization", "Bearer " + owner_.token.toUtf8()});
        co_return co_await inner_.send(std::move(request));
    }

private:
    CoinbaseOAuth2Double& owner_;
    DefaultHttpClient inner_;
};

// Every scripted reply is labelled as JSON, whatever its status.
ScriptedReply reply(int status, QByteArray body) {
    ScriptedReply r;
    r.status = status;
    r.body = std::move(body);
    r.headers = {{"Content-Type", "application/json"}};
    return r;
}

}  // namespace

CoinbaseRestStandIn::CoinbaseRestStandIn() {
    // Paths under /market/ are public and need no token; all others need exactly "Bearer " plus
    // token. While expireNext is above zero, each authorised request takes one from it and gets a
    // token-expired 401, so a test can force that many renewals.
    server.respond = [this](const ReceivedRequest& request) -> std::optional<ScriptedReply> {
        const bool publicData = request.target.startsWith("/api/v3/brokerage/market/");
        const auto authorization = findHttpHeader(request.headers, "Authorization");
        const bool authorised = authorization == "Bearer " + token.toUtf8();
        if (!publicData && !authorised) return reply(401, R"({"error":"unauthorized"})");
        if (authorised && expireNext > 0) {
            --expireNext;
            return reply(401, R"({"error":"invalid_token","message":"token expired"})");
        }
        // An explicit route, keyed by "METHOD target" with its query, overrides the built-in order
        // and candle answers.
        const auto it = routes_.find(QString::fromLatin1(request.method + ' ' + request.target));
        if (it != routes_.end()) return it->second;
        if (auto answer = orderBook(request)) return answer;
        if (auto answer = candles(request)) return answer;
        return reply(404, R"({"error":"NOT_FOUND","message":"Not Found"})");
    };
}

std::optional<ScriptedReply> CoinbaseRestStandIn::candles(const ReceivedRequest& request) const {
    // The target is only path and query, so a dummy scheme and host are prefixed to parse it as a
    // URL.
    const QUrl url(QStringLiteral("http://x") + QString::fromLatin1(request.target));
    // Matches both the signed-in and the public candles paths and captures the product id.
    static const QRegularExpression path(QStringLiteral("^/api/v3/brokerage/(?:market/)?products/([^/]+)/candles$"));
    const QRegularExpressionMatch match = path.match(url.path());
    if (request.method != "GET" || !match.hasMatch()) return std::nullopt;
    const auto history = candleHistory.find(match.captured(1).toStdString());
    // A product with no stored history falls through to the 404 reply.
    if (history == candleHistory.end()) return std::nullopt;
    const QUrlQuery query(url);
    const qint64 start = query.queryItemValue(QStringLiteral("start")).toLongLong();
    const qint64 end = query.queryItemValue(QStringLiteral("end")).toLongLong();
    std::vector<Json> within;
    for (const Json& candle : history->second) {
        const qint64 at = std::stoll(candle["start"].get<std::string>());
        // Both window ends are inclusive, so a candle on a boundary is served to both adjacent
        // windows.
        if (at >= start && at <= end) within.push_back(candle);
    }
    // Candles are returned newest first, compared as numbers from their start texts.
    std::sort(within.begin(), within.end(), [](const Json& a, const Json& b) {
        return std::stoll(a["start"].get<std::string>()) > std::stoll(b["start"].get<std::string>());
    });
    return reply(200, QByteArray::fromStdString(Json{{"candles", within}}.dump()));
}

std::optional<ScriptedReply> CoinbaseRestStandIn::orderBook(const ReceivedRequest& request) {
    const QUrl url(QStringLiteral("http://x") + QString::fromLatin1(request.target));
    if (request.method == "POST" && url.path() == QLatin1String("/api/v3/brokerage/orders")) {
        // The body is parsed without throwing; malformed JSON gives a non-object and so the 400
        // below.
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        if (!body.is_object() || !body.contains("client_order_id"))
            return reply(400, R"({"error":"INVALID_ARGUMENT","error_details":"client_order_id is required"})");
        const auto known = std::find_if(orders.begin(), orders.end(), [&](const Json& order) {
            return order["client_order_id"] == body["client_order_id"];
        });
        // A repeated client_order_id returns the order already stored instead of adding one; a new
        // order gets id "o-" plus the new count, so the first is "o-1".
        Json order = known != orders.end() ? *known
                                           : Json{{"order_id", "o-" + std::to_string(orders.size() + 1)},
                                                  {"client_order_id", body["client_order_id"]},
                                                  {"product_id", body.value("product_id", "")},
                                                  {"side", body.value("side", "")},
                                                  {"status", "OPEN"}};
        if (known == orders.end()) orders.push_back(order);
        // Queued replies are used one per new order, after the order is recorded, so a test can
        // script a failure that still leaves the order in history.
        if (!afterNewOrder.empty()) {
            ScriptedReply answer = afterNewOrder.front();
            afterNewOrder.pop_front();
            return answer;
        }
        const Json success{{"success", true},
                           {"success_response", {{"order_id", order["order_id"]}, {"product_id", order["product_id"]},
                                                 {"side", order["side"]}, {"client_order_id", order["client_order_id"]}}}};
        return reply(200, QByteArray::fromStdString(success.dump()));
    }
    if (request.method == "GET" && url.path() == QLatin1String("/api/v3/brokerage/orders/historical/batch")) {
        const std::string product = QUrlQuery(url).queryItemValue(QStringLiteral("product_ids")).toStdString();
        Json listed = Json::array();
        // History lists orders newest first, filtered by product_ids when given, always as one
        // page with no next cursor.
        for (auto order = orders.rbegin(); order != orders.rend(); ++order)
            if (product.empty() || (*order)["product_id"] == product) listed.push_back(*order);
        const Json page{{"orders", listed}, {"has_next", false}, {"cursor", ""}};
        return reply(200, QByteArray::fromStdString(page.dump()));
    }
    return std::nullopt;
}

QString CoinbaseRestStandIn::base() const {
    // The trailing slash is chopped so REST paths, which begin with "/", can be appended directly.
    QString url = server.url(QStringLiteral("/")).toString();
    url.chop(1);
    return url;
}

void CoinbaseRestStandIn::route(const QString& methodAndTarget, int status, QByteArray body) {
    routes_[methodAndTarget] = reply(status, std::move(body));
}

QStringList CoinbaseRestStandIn::targets() const {
    QStringList out;
    for (const ReceivedRequest& request : requests()) out << QString::fromLatin1(request.method + ' ' + request.target);
    return out;
}

// The server keeps every request; only those after the mark set by clearReceived are returned.
QList<ReceivedRequest> CoinbaseRestStandIn::requests() const { return server.received().mid(skipped_); }

void CoinbaseRestStandIn::clearReceived() { skipped_ = server.received().size(); }

CoinbaseStreamStandIn::CoinbaseStreamStandIn()
    : server_(QStringLiteral("coinbase stand-in"), QWebSocketServer::NonSecureMode) {
    // Port 0 lets the system pick a free port; url() reads the one chosen.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QWebSocketServer::newConnection, [this] {
        while (QWebSocket* socket = server_.nextPendingConnection()) {
            ++connections;
            sockets_.append(socket);
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                             [this, socket](const QString& text) { onMessage(socket, text); });
            // A closed socket leaves both lists and is deleted later, from the event loop, not
            // inside its own signal.
            QObject::connect(socket, &QWebSocket::disconnected, socket, [this, socket] {
                sockets_.removeAll(socket);
                subscribed_.removeAll(socket);
                socket->deleteLater();
            });
        }
    });
}

CoinbaseStreamStandIn::~CoinbaseStreamStandIn() {
    for (QWebSocket* socket : sockets_) {
        // Signals are cut first so the disconnected handler cannot edit sockets_ while it is being
        // walked.
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        delete socket;
    }
}

QString CoinbaseStreamStandIn::url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(server_.serverPort()); }

int CoinbaseStreamStandIn::openConnections() const { return static_cast<int>(sockets_.size()); }

void CoinbaseStreamStandIn::send(const QByteArray& frame) {
    // Frames go only to the newest connection; with none open they are dropped.
    if (!sockets_.isEmpty()) sockets_.last()->sendTextMessage(QString::fromUtf8(frame));
}

void CoinbaseStreamStandIn::sendHeartbeat() {
    send(R"({"channel":"heartbeats","client_id":"","timestamp":"2024-05-10T14:00:00Z","sequence_num":1,)"
         R"("events":[{"current_time":"2024-05-10 14:00:00.0 +0000 UTC","heartbeat_counter":1}]})");
}

void CoinbaseStreamStandIn::closeNewest() {
    if (!sockets_.isEmpty()) sockets_.last()->close(QWebSocketProtocol::CloseCodeGoingAway);
}

void CoinbaseStreamStandIn::closeIdle() {
    // Closing may run the disconnected handler, which edits sockets_, so the loop walks a copy.
    const auto sockets = sockets_;
    for (QWebSocket* socket : sockets)
        if (!subscribed_.contains(socket)) socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
}

void CoinbaseStreamStandIn::onMessage(QWebSocket* socket, const QString& text) {
    received << text;
    const Json message = Json::parse(text.toStdString(), nullptr, false);
    // Anything but a JSON subscribe message naming a channel is answered with an error frame and
    // is not recorded as a subscription.
    if (!message.is_object() || message.value("type", "") != "subscribe" || !message.contains("channel")) {
        socket->sendTextMessage(QStringLiteral(R"({"type":"error","message":"Failure to subscribe"})"));
        return;
    }
    const std::string channel = message.value("channel", "");
    // A heartbeats subscription alone leaves the socket idle, so closeIdle still closes it.
    if (channel != "heartbeats" && !subscribed_.contains(socket)) subscribed_.append(socket);
    // The acknowledgement lists the channel with the product ids asked, or an empty array when
    // none were given.
    const Json answer{{"channel", "subscriptions"},
                      {"events", Json::array({Json{{"subscriptions", Json{{channel, message.value("product_ids", Json::array())}}}}})}};
    socket->sendTextMessage(QString::fromStdString(answer.dump()));
}

// The client keeps a reference to this object, so it reads token and renewals live.
CoinbaseOAuth2Double::CoinbaseOAuth2Double() : client_(std::make_unique<BearerRetryClient>(*this)) {}

QCoro::Task<QString> CoinbaseOAuth2Double::connect(QString provider, const BrokersOAuth2Settings& settings,
                                                   bool useCorsProxy) {
    const auto response = co_await connectForTokenResponse(provider, settings, useCorsProxy);
    // No reply or no access token gives an empty text.
    co_return response ? response->accessToken().value_or(QString()) : QString();
}

QCoro::Task<std::optional<AccessTokenResponse>> CoinbaseOAuth2Double::connectForTokenResponse(
    QString provider, const BrokersOAuth2Settings&, bool useCorsProxy) {
    // Each call is logged with whether the CORS relay was asked; with no scripted reply the
    // connect fails with no token response.
    calls << QStringLiteral("connect %1 %2").arg(provider, useCorsProxy ? QStringLiteral("relay") : QStringLiteral("direct"));
    if (!reply) co_return std::nullopt;
    co_return std::optional<AccessTokenResponse>(AccessTokenResponse(*reply));
}

QCoro::Task<> CoinbaseOAuth2Double::disconnect() {
    calls << QStringLiteral("disconnect");
    co_return;
}

}  // namespace zt::test
