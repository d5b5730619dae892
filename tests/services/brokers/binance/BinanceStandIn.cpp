/*
 * Simulates the exchange's REST and WebSocket endpoints on localhost for tests. Each HTTP request
 * goes through answer, which logs it as a Call and charges its request weight. It then returns an
 * injected reply, or checks the signature and routes the call to built-in handlers and a small
 * in-memory order book. WebSocket connections become Peers: SUBSCRIBE frames are acknowledged, and
 * frames on the WebSocket API path are answered by answerWsApi. Tests push frames with send or
 * pushUserEvent, break connections with drop or stopStreaming, and shape replies through fields
 * such as account, drift, weightLimit and the hooks, which are read at request time.
 */
#include "BinanceStandIn.h"

#include <QMessageAuthenticationCode>
#include <QWebSocket>

namespace zt::test {

BinanceStandIn::BinanceStandIn(const Clock& clock) : clock_(clock) {
    // Default balances are 1.5 free BTC and nothing in USDT; tests may replace account before
    // making calls.
    account = accountRecord(Json::array({{{"asset", "BTC"}, {"free", "1.50000000"}, {"locked", "0.00000000"}},
                                         {{"asset", "USDT"}, {"free", "0.00000000"}, {"locked", "0.00000000"}}}));
    // The optional is always engaged, so answer decides the reply to every HTTP request.
    http_.respond = [this](const ReceivedRequest& request) { return std::optional<ScriptedReply>(answer(request)); };
    // Port 0 lets the system choose a free port, which wsUrl reads back through serverPort.
    ws_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&ws_, &QWebSocketServer::newConnection, &ws_, [this] {
        while (QWebSocket* socket = ws_.nextPendingConnection()) {
            auto peer = std::make_shared<Peer>();
            peer->socket = socket;
            peer->path = socket->requestUrl().path();
            // peers_ holds the owning shared_ptr, and the lambdas below capture only a weak_ptr,
            // so they never keep a Peer alive and return early once it is gone.
            peers_.push_back(peer);
            std::weak_ptr<Peer> weak = peer;
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this, weak](const QString& text) {
                auto p = weak.lock();
                if (!p) return;
                // Every frame is recorded before any reply, so tests can inspect frames that get
                // no answer.
                p->received.append(text);
                // Parsing with exceptions disabled turns malformed text into a discarded value,
                // which fails is_object and gets no reply.
                const Json message = Json::parse(text.toStdString(), nullptr, false);
                // A SUBSCRIBE on any path is acknowledged with a fixed id of 1, whatever id the
                // client sent.
                if (message.is_object() && message.value("method", "") == "SUBSCRIBE")
                    p->socket->sendTextMessage(QStringLiteral("{\"result\":null,\"id\":1}"));
                else if (message.is_object() && p->path == QLatin1String(wsApiPath))
                    p->socket->sendTextMessage(QString::fromStdString(answerWsApi(*p, message).dump()));
            });
            QObject::connect(socket, &QWebSocket::disconnected, socket, [weak] {
                auto p = weak.lock();
                if (!p) return;
                p->closed = true;
                // The close code is kept so tests can check how the connection ended.
                p->closeCode = p->socket->closeCode();
            });
        }
    });
}

BinanceStandIn::~BinanceStandIn() {
    for (const auto& peer : peers_) delete peer->socket;
}

QString BinanceStandIn::restUrl() const {
    QString url = http_.url(QString()).toString();
    // The trailing slash is dropped so callers can append paths that begin with "/".
    if (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}

QString BinanceStandIn::wsUrl() const {
    // After stopStreaming the server is not listening, so the port saved then is reported, and the
    // URL stays the same for a client that reconnects after streamAgain.
    return QStringLiteral("ws://127.0.0.1:%1").arg(ws_.isListening() ? ws_.serverPort() : streamPort_);
}

QString BinanceStandIn::wsApiUrl() const { return wsUrl() + QLatin1String(wsApiPath); }

// A request of the WebSocket API: {"id", "method", "params"}; the answer {"id", "status",
// "result"} or {"id", "status", "error": {"code", "msg"}}. A signed request's signature is the
// HMAC-SHA256 of its other params sorted by name, written name=value and joined with "&".
Json BinanceStandIn::answerWsApi(Peer& peer, const Json& request) {
    // The id is echoed as given, or null when absent, in every answer, refusals included.
    const Json id = request.value("id", Json());
    auto refuse = [&id](int status, int code, const std::string& msg) {
        return Json{{"id", id}, {"status", status}, {"error", {{"code", code}, {"msg", msg}}}};
    };
    const std::string method = request.value("method", std::string());
    // Unsubscribe succeeds even without a prior subscription, and it stops pushUserEvent from
    // reaching this peer.
    if (method == "userDataStream.unsubscribe") {
        peer.subscriptionId.reset();
        return Json{{"id", id}, {"status", 200}, {"result", Json::object()}};
    }
    if (method != "userDataStream.subscribe.signature") return refuse(400, -1100, "Unknown method.");
    const Json params = request.value("params", Json::object());
    // The key is checked before the signature, so a wrong key yields -2015 even when the signature
    // is also wrong.
    if (params.value("apiKey", std::string()) != apiKey)
        return refuse(401, -2015, "Invalid API-key, IP, or permissions for action.");
    std::map<std::string, std::string> sorted;
    // Non-string params are signed in their JSON form, and std::map orders the names, so params
    // {"timestamp":1700,"apiKey":"k"} sign the text apiKey=k&timestamp=1700.
    for (const auto& [name, value] : params.items())
        if (name != "signature") sorted[name] = value.is_string() ? value.get<std::string>() : value.dump();
    QStringList parts;
    for (const auto& [name, value] : sorted) parts << QString::fromStdString(name + "=" + value);
    const QByteArray expected = QMessageAuthenticationCode::hash(parts.join(QLatin1Char('&')).toUtf8(),
                                                                 QByteArray(apiSecret), QCryptographicHash::Sha256).toHex();
    if (params.value("signature", std::string()) != expected.toStdString())
        return refuse(400, -1022, "Signature for this request is not valid.");
    const qint64 timestamp = params.value("timestamp", qint64(0));
    const qint64 serverNow = clock_.nowMs() + drift;
    // The window is 5000 ms back and 1000 ms ahead of the drifted clock: with serverNow 10000,
    // timestamps 5000 through 11000 pass. A missing timestamp reads as 0. lastingDrift refuses
    // every timestamp, however the client corrects it.
    if (lastingDrift || timestamp > serverNow + 1000 || serverNow - timestamp > 5000)
        return refuse(400, -1021, "Timestamp for this request is outside of the recvWindow.");
    // A scripted refusal applies only after all checks pass, and it refuses every later subscribe
    // for as long as it stays set.
    if (refuseUserData) return refuse(400, refuseUserData->value("code", 0), refuseUserData->value("msg", std::string()));
    // Each successful subscribe takes a fresh id from a counter shared by all peers, replacing any
    // id this peer already held.
    peer.subscriptionId = userDataSubscriptions_++;
    return Json{{"id", id}, {"status", 200}, {"result", {{"subscriptionId", *peer.subscriptionId}}}};
}

void BinanceStandIn::pushUserEvent(const Json& event) {
    // The event reaches only open peers on the WebSocket API path that hold a subscription,
    // wrapped with each peer's own id.
    for (const auto& peer : openPeers(QLatin1String(wsApiPath)))
        if (peer->subscriptionId)
            peer->socket->sendTextMessage(
                QString::fromStdString(Json{{"subscriptionId", *peer->subscriptionId}, {"event", event}}.dump()));
}

void BinanceStandIn::inject(const QString& call, ScriptedReply reply) {
    // Replies queue per "METHOD path" key, e.g. "GET /api/v3/account", and answerCall hands them
    // out first in, first out, one per matching request.
    injected_[call].push_back(std::move(reply));
}

ScriptedReply BinanceStandIn::json(int status, const Json& body, HttpHeaders headers) {
    ScriptedReply reply;
    reply.status = status;
    reply.headers = std::move(headers);
    reply.headers.append(HttpHeader{"Content-Type", "application/json"});
    reply.body = QByteArray::fromStdString(body.dump());
    return reply;
}

std::vector<BinanceStandIn::Call> BinanceStandIn::callsTo(const QString& path) const {
    std::vector<Call> out;
    for (const Call& call : calls_)
        if (call.path == path) out.push_back(call);
    return out;
}

// Reports zero once the clock has moved into a minute with no counted calls, because weigh resets
// its count only on the next call.
int BinanceStandIn::usedWeight() const { return clock_.nowMs() / 60000 == weightMinute_ ? weight_ : 0; }

// The weights of the exchange's documentation for the calls the stand-in knows; 1 for the rest.
static int binanceRequestWeight(const BinanceStandIn::Call& call) {
    if (call.path == QLatin1String("/api/v3/exchangeInfo") || call.path == QLatin1String("/api/v3/account")) return 20;
    if (call.path == QLatin1String("/api/v3/openOrders")) {
        for (const auto& [name, value] : call.params)
            if (name == QLatin1String("symbol")) return 6;
        return 80;
    }
    if (call.path == QLatin1String("/api/v3/klines")) return 2;
    return 1;
}

// Counts the call's weight in the current minute; past the limit, the exchange's refusal.
std::optional<ScriptedReply> BinanceStandIn::weigh(const Call& call) {
    const qint64 now = clock_.nowMs();
    // Minutes come from integer division of the clock, so 59999 ms falls in minute 0 and 60000 ms
    // in minute 1.
    if (now / 60000 != weightMinute_) {
        weightMinute_ = now / 60000;
        weight_ = 0;
    }
    // The weight is added before any check, so refused calls still count toward the minute.
    weight_ += binanceRequestWeight(call);
    const bool banned = now < bannedUntilMs_;
    // With no weightLimit and no ban running, every call passes.
    if (!banned && (!weightLimit || weight_ <= *weightLimit)) return std::nullopt;
    // These are the seconds left in the minute, rounded up: at now 125500, which is 5500 ms in,
    // (54500 + 999) / 1000 gives 55.
    const qint64 secondsLeft = (60000 - now % 60000 + 999) / 1000;
    // A client that does not back off after a 429 is banned, as the exchange bans its address.
    if (banned || refusedMinute_ == weightMinute_) {
        // A ban lasts to the end of the minute plus 120 s and can only be extended: at now 125500
        // it ends at 300500, and Retry-After says 175.
        bannedUntilMs_ = std::max(bannedUntilMs_, now + (secondsLeft + 120) * 1000);
        const qint64 banSeconds = (bannedUntilMs_ - now + 999) / 1000;
        return json(418,
                    Json{{"code", -1003},
                         {"msg", "Way too much request weight used; IP banned until " + std::to_string(bannedUntilMs_) +
                                     ". Please use WebSocket Streams for live updates to avoid bans."}},
                    {{"Retry-After", QByteArray::number(banSeconds)}});
    }
    // Remembering the minute of a 429 turns the next over-limit call in that minute into a ban.
    refusedMinute_ = weightMinute_;
    return json(429,
                Json{{"code", -1003},
                     {"msg", "Too much request weight used; current limit is " + std::to_string(*weightLimit) +
                                 " request weight per 1 MINUTE. Please use WebSocket Streams for live updates to "
                                 "avoid polling the API."}},
                {{"Retry-After", QByteArray::number(secondsLeft)}});
}

std::optional<ScriptedReply> BinanceStandIn::checkSigned(const Call& call) const {
    auto refuse = [](int code, const char* msg) { return json(400, Json{{"code", code}, {"msg", msg}}); };
    // An absent header counts as empty and gets -2014, distinct from the -2015 for a wrong key.
    const QByteArray key = findHttpHeader(call.headers, "X-MBX-APIKEY").value_or(QByteArray());
    if (key.isEmpty()) return json(401, Json{{"code", -2014}, {"msg", "API-key format invalid."}});
    if (key != QByteArray(apiKey))
        return json(401, Json{{"code", -2015}, {"msg", "Invalid API-key, IP, or permissions for action."}});
    // The last "&signature=" marks the split, so the signature must be the final param, and the
    // signed text is everything before it exactly as encoded; 11 is the length of that marker. A
    // signature sent as the first param has no "&" before it and is reported missing.
    const qsizetype at = call.rawQuery.lastIndexOf(QStringLiteral("&signature="));
    if (at < 0) return refuse(-1102, "Mandatory parameter 'signature' was not sent.");
    const QString signedText = call.rawQuery.left(at);
    const QString signature = call.rawQuery.mid(at + 11);
    const QByteArray expected =
        QMessageAuthenticationCode::hash(signedText.toUtf8(), QByteArray(apiSecret), QCryptographicHash::Sha256).toHex();
    if (signature.toLatin1() != expected) return refuse(-1022, "Signature for this request is not valid.");
    // A missing timestamp stays -1 and then fails the age check.
    qint64 timestamp = -1;
    qint64 window = 5000;
    for (const auto& [name, value] : call.params) {
        if (name == QLatin1String("timestamp")) timestamp = value.toLongLong();
        if (name == QLatin1String("recvWindow")) window = value.toLongLong();
    }
    // recvWindow defaults to 5000 ms, and values above 60000 are refused before the time check.
    if (window > 60000) return refuse(-1131, "recvWindow must be less than 60000");
    const qint64 serverNow = clock_.nowMs() + drift;
    // Unlike on the WebSocket API, the allowed age here follows recvWindow, while the 1000 ms lead
    // stays fixed.
    if (lastingDrift || timestamp > serverNow + 1000 || serverNow - timestamp > window)
        return refuse(-1021, "Timestamp for this request is outside of the recvWindow.");
    return std::nullopt;
}

ScriptedReply BinanceStandIn::answer(const ReceivedRequest& request) {
    // The target holds only a path and a query, so a placeholder scheme and host let QUrl parse
    // it; the host is never used.
    const QUrl url(QString::fromLatin1("http://x") + QString::fromLatin1(request.target));
    Call call;
    call.method = request.method;
    call.path = url.path();
    call.rawQuery = url.query(QUrl::FullyEncoded);
    call.headers = request.headers;
    call.receivedMs = clock_.nowMs();
    // params keeps decoded values in arrival order, duplicates included, while rawQuery keeps the
    // encoded text that the signature covers.
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) call.params.append({name, value});
    // Calls are logged before they are weighed, so callsTo also sees refused calls.
    calls_.push_back(call);
    // Every reply tells the weight used, a refusal past the limit included.
    std::optional<ScriptedReply> refused = weigh(call);
    ScriptedReply reply = refused ? *refused : answerCall(call, url);
    // Only replies of kind response get the weight header; replies of other kinds are returned
    // without it.
    if (reply.kind == ScriptedReply::Kind::response)
        reply.headers.append(HttpHeader{usedWeightHeader, QByteArray::number(weight_)});
    return reply;
}

ScriptedReply BinanceStandIn::answerCall(const Call& call, const QUrl& url) {
    const QString key = QString::fromLatin1(call.method) + QLatin1Char(' ') + call.path;
    // Injected replies take precedence over signature checks and routing, but answer has already
    // logged and weighed the call.
    if (auto found = injected_.find(key); found != injected_.end() && !found->second.empty()) {
        ScriptedReply reply = found->second.front();
        found->second.pop_front();
        return reply;
    }
    // A call counts as signed if "signature=" appears anywhere in its query, and a bad signature
    // is refused before any route, public ones included.
    const bool isSigned = call.rawQuery.contains(QStringLiteral("signature="));
    if (isSigned)
        if (auto refusal = checkSigned(call)) return *refusal;
    const QString& path = call.path;
    // Server time includes drift, so a client that syncs to it can correct its clock unless
    // lastingDrift is set.
    if (path == QLatin1String("/api/v3/time")) return json(200, Json{{"serverTime", clock_.nowMs() + drift}});
    if (path == QLatin1String("/api/v3/exchangeInfo")) return json(200, exchangeInfo);
    if (path == QLatin1String("/api/v3/klines"))
        return klines ? klines(QUrlQuery(url)) : json(200, Json::array());
    if (path == QLatin1String("/api/v3/userDataStream")) {
        // Listen keys are retired: user data is subscribed on the WebSocket API.
        ScriptedReply gone;
        gone.status = 410;
        gone.body = "Gone";
        return gone;
    }
    // Routes below this line require a signature; public routes above never reach it.
    if (!isSigned) return json(400, Json{{"code", -1102}, {"msg", "Mandatory parameter 'signature' was not sent."}});
    // signedRoute can take over any validated signed call; returning nullopt falls through to the
    // defaults.
    if (signedRoute)
        if (auto reply = signedRoute(call)) return *reply;
    if (path == QLatin1String("/api/v3/account")) return json(200, account);
    if (path == QLatin1String("/api/v3/openOrders")) return json(200, openOrders);
    // An order POST that sends timeInForce with type MARKET, STOP_LOSS or TAKE_PROFIT is refused
    // with -1106; any other order goes on to orderBook.
    if (path == QLatin1String("/api/v3/order") && call.method == "POST") {
        QString type;
        bool tif = false;
        for (const auto& [name, value] : call.params) {
            if (name == QLatin1String("type")) type = value;
            if (name == QLatin1String("timeInForce")) tif = true;
        }
        if (tif && (type == QLatin1String("MARKET") || type == QLatin1String("STOP_LOSS") ||
                    type == QLatin1String("TAKE_PROFIT")))
            return json(400, Json{{"code", -1106}, {"msg", "Parameter 'timeInForce' sent when not required."}});
    }
    if (auto reply = orderBook(call)) return *reply;
    // Order calls that orderBook leaves unhandled, such as those without a client id, get a fixed
    // orderId of 1.
    if (path.startsWith(QLatin1String("/api/v3/order"))) return json(200, Json{{"orderId", 1}});
    return json(404, Json{{"code", -1000}, {"msg", "Unknown path"}});
}

std::optional<ScriptedReply> BinanceStandIn::orderBook(const Call& call) {
    const auto valueOf = [&](const char* name) {
        for (const auto& [key, value] : call.params)
            if (key == QLatin1String(name)) return value;
        return QString();
    };
    const bool single = call.path == QLatin1String("/api/v3/order");
    if (call.method == "POST" && (single || call.path.startsWith(QLatin1String("/api/v3/orderList/")))) {
        // Orders are keyed by client id alone, so single orders and lists share one namespace and
        // may not reuse each other's ids.
        const QString id = valueOf(single ? "newClientOrderId" : "listClientOrderId");
        // Without a client id nothing is recorded, and answerCall's default reply follows.
        if (id.isEmpty()) return std::nullopt;
        if (orders.count(id)) return json(400, Json{{"code", -2010}, {"msg", "Duplicate order sent."}});
        const Json record{{"symbol", valueOf("symbol").toStdString()},
                          {single ? "orderId" : "orderListId", static_cast<qint64>(orders.size()) + 1},
                          {single ? "clientOrderId" : "listClientOrderId", id.toStdString()},
                          {"transactTime", clock_.nowMs()}};
        orders[id] = record;
        // The order is recorded even when a scripted afterNewOrder reply replaces the default, so
        // a later query still finds it.
        if (afterNewOrder.empty()) return json(200, record);
        ScriptedReply reply = afterNewOrder.front();
        afterNewOrder.pop_front();
        return reply;
    }
    if (call.method == "GET" && (single || call.path == QLatin1String("/api/v3/orderList"))) {
        const QString id = valueOf("origClientOrderId");
        if (id.isEmpty()) return std::nullopt;
        // Only single-order queries need a symbol, and that check precedes the lookup, so a
        // missing symbol is reported before an unknown id.
        if (single && valueOf("symbol").isEmpty())
            return json(400, Json{{"code", -1102}, {"msg", "Mandatory parameter 'symbol' was not sent."}});
        const auto found = orders.find(id);
        if (found == orders.end()) return json(400, Json{{"code", -2013}, {"msg", "Order does not exist."}});
        return json(200, found->second);
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<BinanceStandIn::Peer>> BinanceStandIn::openPeers(const QString& path) const {
    std::vector<std::shared_ptr<Peer>> out;
    for (const auto& peer : peers_)
        if (!peer->closed && peer->path == path) out.push_back(peer);
    return out;
}

void BinanceStandIn::send(const QString& path, const QString& frame) {
    for (const auto& peer : openPeers(path)) peer->socket->sendTextMessage(frame);
}

void BinanceStandIn::stopStreaming() {
    // The port is saved before closing so that wsUrl and streamAgain keep using it.
    streamPort_ = ws_.serverPort();
    ws_.close();
    for (const auto& peer : peers_) {
        // Peers are marked closed before abort so that openPeers excludes them at once.
        if (peer->closed) continue;
        peer->closed = true;
        peer->socket->abort();
    }
}

// Listening again on the saved port lets clients reconnect to the URL they had; the result is
// false if listening fails.
bool BinanceStandIn::streamAgain() { return ws_.listen(QHostAddress::LocalHost, streamPort_); }

void BinanceStandIn::drop(const QString& path) {
    // Only peers on the given path are cut; the server keeps listening, so clients can reconnect.
    for (const auto& peer : openPeers(path)) {
        peer->closed = true;
        peer->socket->abort();
    }
}

// Builds a trading exchangeInfo entry with fixed order types and permissions, a 0.01 price tick
// and a 0.00001 quantity step.
Json symbolEntry(const std::string& symbol, const std::string& base, const std::string& quote) {
    return Json{{"symbol", symbol},
                {"status", "TRADING"},
                {"baseAsset", base},
                {"quoteAsset", quote},
                {"orderTypes", Json::array({"LIMIT", "LIMIT_MAKER", "MARKET", "STOP_LOSS", "STOP_LOSS_LIMIT"})},
                {"ocoAllowed", true},
                {"quoteOrderQtyMarketAllowed", true},
                {"allowTrailingStop", true},
                {"isMarginTradingAllowed", true},
                {"permissions", Json::array({"SPOT", "MARGIN"})},
                {"filters", Json::array({{{"filterType", "PRICE_FILTER"},
                                          {"minPrice", "0.01000000"},
                                          {"maxPrice", "1000000.00000000"},
                                          {"tickSize", "0.01000000"}},
                                         {{"filterType", "LOT_SIZE"},
                                          {"minQty", "0.00001000"},
                                          {"maxQty", "9000.00000000"},
                                          {"stepSize", "0.00001000"}}})}};
}

// Builds an order record with fixed price, quantities, status and times; the symbol, ids and type
// vary, and the client id follows from id, e.g. 7 gives "client-7".
Json orderRecord(const std::string& symbol, qint64 id, const std::string& type, qint64 orderListId) {
    return Json{{"symbol", symbol},           {"orderId", id},
                {"orderListId", orderListId}, {"clientOrderId", "client-" + std::to_string(id)},
                {"price", "100.00000000"},    {"origQty", "2.00000000"},
                {"executedQty", "2.00000000"}, {"cummulativeQuoteQty", "50.00000000"},
                {"status", "NEW"},            {"timeInForce", "GTC"},
                {"type", type},               {"side", "BUY"},
                {"stopPrice", "0.00000000"},  {"time", 1700000000000},
                {"updateTime", 1700000001000}, {"origQuoteOrderQty", "0.00000000"}};
}

// Wraps the given balances in a spot account record with fixed commissions and every trade,
// withdraw and deposit flag set to true.
Json accountRecord(const Json& balances) {
    return Json{{"makerCommission", 10}, {"takerCommission", 10}, {"buyerCommission", 0},
                {"sellerCommission", 0}, {"canTrade", true},       {"canWithdraw", true},
                {"canDeposit", true},    {"updateTime", 123456789}, {"accountType", "SPOT"},
                {"balances", balances},  {"permissions", Json::array({"SPOT"})}};
}

}  // namespace zt::test
