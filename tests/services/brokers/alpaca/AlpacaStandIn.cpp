#include "AlpacaStandIn.h"

#include "core/result/ServerException.h"

#include <QUrlQuery>
#include <algorithm>
#include <QWebSocket>

namespace zt::test {

namespace {

// Adds the Bearer header, as the OAuth 2 client does.
class BearerClient final : public HttpClient {
public:
    // Keeps a reference to the owner's token, not a copy, so a test that changes FakeOAuth2::token
    // changes the header of every later request; the owner must outlive this client.
    explicit BearerClient(const QString& token) : token_(token) {}
    QCoro::Task<HttpResponse> send(HttpRequest request) override {
        // The header is appended to whatever the caller set, then the request goes out through the
        // real default client.
        request.headers.append({"Authorization", "Bearer " + token_.toUtf8()});
        co_return co_await inner_.send(std::move(request));
    }

private:
    const QString& token_;
    DefaultHttpClient inner_;
};

// Every scripted answer is JSON, so each one carries the JSON content type along with its status
// and body.
ScriptedReply reply(int status, QByteArray body) {
    ScriptedReply r;
    r.status = status;
    r.body = std::move(body);
    r.headers = {{"Content-Type", "application/json"}};
    return r;
}

}  // namespace

AlpacaRestStandIn::AlpacaRestStandIn() {
    server.respond = [this](const ReceivedRequest& request) -> std::optional<ScriptedReply> {
        // A bars request is any market-data target under "/data/" whose path or query contains
        // "/bars", e.g. "GET /data/v2/stocks/AAPL/bars?timeframe=1Hour".
        const bool bars = request.target.startsWith("/data/") && request.target.contains("/bars");
        const auto authorization = findHttpHeader(request.headers, "Authorization");
        // The token check runs before any route, so even a routed target answers 401 without the
        // right header; only bars skip it, and only when barsNeedToken is false.
        if ((!bars || barsNeedToken) && authorization != "Bearer " + token.toUtf8())
            return reply(401, R"({"code":40110000,"message":"request is not authorized"})");
        // The key keeps the query, so a route must match it exactly: "GET
        // /data/v2/stocks/snapshots?symbols=AAPL" does not answer "...?symbols=AAPL,MSFT".
        const QString key = QString::fromLatin1(request.method + ' ' + request.target);
        const auto it = routes_.find(key);
        // Routes win over the order book, so a test can route "POST /paper/v2/orders" to force an
        // answer without storing an order.
        if (it != routes_.end()) return it->second;
        if (auto answer = orderBook(request)) return answer;
        return reply(404, R"({"code":40410000,"message":"endpoint not found"})");
    };
}

std::optional<ScriptedReply> AlpacaRestStandIn::orderBook(const ReceivedRequest& request) {
    // The host is a placeholder; it only lets QUrl split the target into path and query.
    const QUrl url(QStringLiteral("http://x") + QString::fromLatin1(request.target));
    const QString path = url.path();
    // Paper and live orders both end in "/v2/orders" and share one map, so a client_order_id must
    // be unique across both accounts.
    if (request.method == "POST" && path.endsWith(QLatin1String("/v2/orders"))) {
        // The body is parsed without throwing; anything that is not a JSON object is refused with
        // 422 below.
        Json order = Json::parse(request.body.toStdString(), nullptr, false);
        if (!order.is_object()) return reply(422, R"({"code":40010000,"message":"invalid body"})");
        // A missing client_order_id is made from the current count: with two stored orders the new
        // one gets "generated-2".
        if (!order.contains("client_order_id")) order["client_order_id"] = "generated-" + std::to_string(orders.size());
        const QString id = QString::fromStdString(order["client_order_id"].get<std::string>());
        if (orders.count(id)) return reply(422, R"({"code":40010001,"message":"client_order_id must be unique"})");
        // Ids count from one, so the first stored order is "o-1" and the third "o-3".
        order["id"] = "o-" + std::to_string(orders.size() + 1);
        order["status"] = "accepted";
        // The order is stored before any scripted reply is taken, so a test can answer with a cut
        // connection or a 5xx while the order still exists and can be found by its
        // client_order_id.
        orders[id] = order;
        if (afterNewOrder.empty()) return reply(200, QByteArray::fromStdString(order.dump()));
        ScriptedReply answer = afterNewOrder.front();
        afterNewOrder.pop_front();
        return answer;
    }
    // "/v2/orders/" with a trailing slash matches only a target that names an order id, never the
    // list or the by_client_order_id lookup.
    if (request.method == "PATCH" && path.contains(QLatin1String("/v2/orders/"))) return replace(request, path);
    if (request.method == "GET" && path.endsWith(QLatin1String("/v2/orders:by_client_order_id"))) {
        // The client_order_id comes from the query string; a missing parameter looks up an empty
        // key and gets 404.
        const auto found = orders.find(QUrlQuery(url).queryItemValue(QStringLiteral("client_order_id")));
        if (found == orders.end()) return reply(404, R"({"code":40410000,"message":"order not found"})");
        return reply(200, QByteArray::fromStdString(found->second.dump()));
    }
    return std::nullopt;
}

// As Alpaca replaces an order: the replacement is a new order (new id, its own client_order_id,
// "replaces" the old one), the old one becomes "replaced"; only an open order is replaced.
std::optional<ScriptedReply> AlpacaRestStandIn::replace(const ReceivedRequest& request, const QString& path) {
    // The old order's id is the last path segment, e.g. "o-1" from "/paper/v2/orders/o-1".
    const std::string oldId = path.section(QLatin1Char('/'), -1).toStdString();
    // Orders are keyed by client_order_id, not by id, so the old one is found by scanning each
    // stored order's "id" field.
    const auto old = std::find_if(orders.begin(), orders.end(), [&](const auto& o) { return o.second["id"] == oldId; });
    if (old == orders.end()) return reply(404, R"({"code":40410000,"message":"order not found"})");
    // A replaced order has status "replaced", so replacing the same order twice gets 422 the
    // second time.
    if (old->second["status"] != "accepted") return reply(422, R"({"code":42210000,"message":"order is not open"})");
    const Json changes = Json::parse(request.body.toStdString(), nullptr, false);
    if (!changes.is_object()) return reply(422, R"({"code":40010000,"message":"invalid body"})");
    // The replacement starts as a copy of the old order with the body's fields laid over it, so
    // unchanged fields such as the symbol carry over.
    Json order = old->second;
    for (const auto& [key, value] : changes.items()) order[key] = value;
    // The copy still holds the old client_order_id, so without a new one in the body a fresh
    // "generated-N" is made; otherwise the uniqueness check below would always refuse it.
    if (!changes.contains("client_order_id")) order["client_order_id"] = "generated-" + std::to_string(orders.size());
    const QString id = QString::fromStdString(order["client_order_id"].get<std::string>());
    // This check runs before the old order is touched, so a refused replacement leaves the old
    // order open.
    if (orders.count(id)) return reply(422, R"({"code":40010001,"message":"client_order_id must be unique"})");
    // Example: with "o-1" stored under "a", PATCH ".../v2/orders/o-1" with {"qty":"2"} stores
    // "generated-1" as "o-2" replacing "o-1", and "o-1" becomes "replaced" with replaced_by "o-2".
    order["id"] = "o-" + std::to_string(orders.size() + 1);
    order["replaces"] = oldId;
    old->second["status"] = "replaced";
    old->second["replaced_by"] = order["id"];
    orders[id] = order;
    if (afterNewOrder.empty()) return reply(200, QByteArray::fromStdString(order.dump()));
    ScriptedReply answer = afterNewOrder.front();
    afterNewOrder.pop_front();
    return answer;
}

// The URL includes the port the local server actually listens on, so it is valid only while the
// server runs.
QString AlpacaRestStandIn::base(const char* name) const {
    return server.url(QStringLiteral("/%1/").arg(QLatin1String(name))).toString();
}

void AlpacaRestStandIn::route(const QString& methodAndTarget, int status, QByteArray body) {
    routes_[methodAndTarget] = reply(status, std::move(body));
}

QStringList AlpacaRestStandIn::targets() const {
    QStringList out;
    // Requests before the last clearReceived are skipped here, while received() still returns them
    // all.
    for (qsizetype i = skipped_; i < server.received().size(); ++i)
        out << QString::fromLatin1(server.received()[i].method + ' ' + server.received()[i].target);
    return out;
}

// Nothing is erased; later calls to targets() start from the count recorded here.
void AlpacaRestStandIn::clearReceived() { skipped_ = server.received().size(); }

AlpacaStreamStandIn::AlpacaStreamStandIn(QString expectedAuthentication)
    : server_(QStringLiteral("alpaca stand-in"), QWebSocketServer::NonSecureMode),
      expectedAuthentication_(std::move(expectedAuthentication)) {
    // Port 0 lets the system pick a free port; url() reads it back.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QWebSocketServer::newConnection, [this] {
        // Drains every pending connection, since one signal can stand for several.
        while (QWebSocket* socket = server_.nextPendingConnection()) {
            // Counts every connection ever accepted and is never lowered, unlike
            // openConnections().
            ++connections;
            sockets_.append(socket);
            // The socket is the context object, so this handler goes away with the socket.
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                             [this, socket](const QString& text) { onMessage(socket, text); });
            QObject::connect(socket, &QWebSocket::disconnected, socket, [this, socket] {
                sockets_.removeAll(socket);
                // Forgetting the authenticated socket lets a new connection sign in without
                // getting 406.
                if (authenticated_ == socket) authenticated_ = nullptr;
                socket->deleteLater();
            });
            // With welcome off, a test can check that the client copes without the "connected"
            // message.
            if (welcome) socket->sendTextMessage(QStringLiteral(R"([{"T":"success","msg":"connected"}])"));
        }
    });
}

AlpacaStreamStandIn::~AlpacaStreamStandIn() {
    for (QWebSocket* socket : sockets_) {
        // Disconnecting first keeps the handlers set up in the constructor, which edit sockets_
        // and schedule deletion, from running while this loop deletes the sockets.
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        delete socket;
    }
}

QString AlpacaStreamStandIn::url() const {
    return QStringLiteral("ws://127.0.0.1:%1/v2/iex").arg(server_.serverPort());
}

int AlpacaStreamStandIn::openConnections() const { return static_cast<int>(sockets_.size()); }

void AlpacaStreamStandIn::send(const QByteArray& frame) {
    // The newest connection is the last one appended; with no open connection the frame is
    // dropped.
    if (!sockets_.isEmpty()) sockets_.last()->sendTextMessage(QString::fromUtf8(frame));
}

void AlpacaStreamStandIn::closeNewest() {
    if (!sockets_.isEmpty()) sockets_.last()->close(QWebSocketProtocol::CloseCodeGoingAway);
}

void AlpacaStreamStandIn::onMessage(QWebSocket* socket, const QString& text) {
    // Every frame is recorded before it is checked, including malformed and refused ones.
    received << text;
    const Json message = Json::parse(text.toStdString(), nullptr, false);
    // Text that is not a JSON object, or has no action, falls through to the 400 answer.
    const std::string action = message.is_object() ? message.value("action", "") : "";
    if (action == "auth") {
        // The whole frame text is compared, not its parsed fields, so a difference in spacing or
        // key order fails with 402.
        if (text != expectedAuthentication_) {
            socket->sendTextMessage(QStringLiteral(R"([{"T":"error","code":402,"msg":"auth failed"}])"));
        } else if (authenticated_ && authenticated_ != socket) {
            socket->sendTextMessage(QStringLiteral(R"([{"T":"error","code":406,"msg":"connection limit exceeded"}])"));
        } else {
            authenticated_ = socket;
            socket->sendTextMessage(QStringLiteral(R"([{"T":"success","msg":"authenticated"}])"));
        }
    } else if (action == "subscribe") {
        // Subscriptions are only answered on the socket that is authenticated now.
        if (authenticated_ != socket) {
            socket->sendTextMessage(QStringLiteral(R"([{"T":"error","code":401,"msg":"not authenticated"}])"));
            return;
        }
        // The answer echoes the requested quotes and bars and always lists no trades.
        Json answer{{"T", "subscription"}, {"trades", Json::array()}, {"quotes", message["quotes"]},
                    {"bars", message["bars"]}};
        socket->sendTextMessage(QString::fromStdString(Json::array({answer}).dump()));
    } else {
        socket->sendTextMessage(QStringLiteral(R"([{"T":"error","code":400,"msg":"invalid syntax"}])"));
    }
}

// token is declared before client_, so it is set first and the client refers to the member, not to
// the moved-from argument.
FakeOAuth2::FakeOAuth2(QString accessToken) : token(std::move(accessToken)), client_(std::make_unique<BearerClient>(token)) {}

// Each call is recorded as e.g. "connect alpaca relay" or "connect alpaca direct", so tests can
// check the provider and the proxy choice.
QCoro::Task<QString> FakeOAuth2::connect(QString provider, const BrokersOAuth2Settings&, bool useCorsProxy) {
    calls << QStringLiteral("connect %1 %2").arg(provider, useCorsProxy ? QStringLiteral("relay") : QStringLiteral("direct"));
    // The exception comes out of the task, so the connector sees a failed sign-in when it awaits
    // connect.
    if (connectError) throw ServerException(*connectError);
    // A copy is returned so the caller does not hold a reference into the fake.
    co_return QString(token);
}

QCoro::Task<> FakeOAuth2::disconnect() {
    calls << QStringLiteral("disconnect");
    co_return;
}

BrokersSettings standInSettings(const AlpacaRestStandIn& rest, const AlpacaStreamStandIn& stocks,
                                const AlpacaStreamStandIn& crypto) {
    BrokersSettings settings;
    AlpacaBrokerSettings& alpaca = settings.alpaca();
    alpaca.dataUrl = rest.base("data");
    alpaca.paperTradingUrl = rest.base("paper");
    alpaca.liveTradingUrl = rest.base("live");
    // The active trading address starts on the paper account, so order and asset requests go under
    // "/paper/".
    alpaca.tradingUrl = alpaca.paperTradingUrl;
    alpaca.stocksStreamUrl = stocks.url();
    alpaca.cryptoStreamUrl = crypto.url();
    return settings;
}

}  // namespace zt::test
