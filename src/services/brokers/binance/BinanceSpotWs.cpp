/*
 * Connects the exchange's WebSocket streams to the app's notifiers and trading context. Each
 * market channel gets its own socket, whose text handler parses a frame, decodes it and notifies
 * that channel's subscribers. The account side is handed to a BinanceUserDataStream. Its callbacks
 * send events into handleUserDataEvent and, while it is down, call pollAccount. Both paths share
 * openOrders_, which lets a poll tell which orders closed between looks. Starting or stopping the
 * user stream ends the previous stream and its polls first, so no poll of an old stream keeps
 * running against a new one.
 */
#include "services/brokers/binance/BinanceSpotWs.h"

#include "core/async/Cancellation.h"
#include "core/async/Launch.h"
#include "core/http/HttpErrors.h"
#include "core/json/Json.h"
#include "core/log/LogService.h"
#include "core/json/JsonRead.h"
#include "services/brokers/binance/BinanceSpotDecoder.h"

namespace zt {

namespace {

// Counts a poll while it runs.
struct PollCount {
    // Shared, so the counter outlives this object while a suspended poll still holds a PollCount.
    std::shared_ptr<int> count;
    explicit PollCount(std::shared_ptr<int> shared) : count(std::move(shared)) { ++*count; }
    ~PollCount() { --*count; }
    PollCount(const PollCount&) = delete;
    PollCount& operator=(const PollCount&) = delete;
};

// With exceptions off, bad text parses to a discarded value that is not an object, so malformed
// and non-object frames raise the same JsonFieldError.
Json parseObject(const QString& text) {
    Json event = Json::parse(text.toStdString(), nullptr, false);
    if (!event.is_object()) throw JsonFieldError("Binance stream frame is not a JSON object");
    return event;
}

}  // namespace

BinanceSpotWs::BinanceSpotWs(std::shared_ptr<BinanceBrokerSettings> settings, std::shared_ptr<Clock> clock,
                             std::shared_ptr<BinanceServerTime> serverTime, Links links)
    : BinanceRestApi(std::move(settings), std::move(clock), std::move(serverTime)), links_(std::move(links)),
      polls_(std::make_shared<Cancellation>()) {}

// Stops the stream first so its timers stop scheduling polls, then ends the polls in flight.
BinanceSpotWs::~BinanceSpotWs() {
    *alive_ = false;
    if (userData_) userData_->stop();
    endPolls();
    userData_.reset();
}

// Swapping before cancelling means polls started afterwards take the fresh token, while only those
// holding the old one are cancelled.
void BinanceSpotWs::endPolls() {
    // The polls resume with the cancellation and finish before cancel() returns.
    std::exchange(polls_, std::make_shared<Cancellation>())->cancel();
}

// The user data stream reads settings() for its URL and keys, so the REST side must be connected
// first.
QCoro::Task<> BinanceSpotWs::connect(std::shared_ptr<HttpClient> httpClient,
                                     std::shared_ptr<BinanceBrokerSettings> settings) {
    co_await BinanceRestApi::connect(std::move(httpClient), std::move(settings));
    co_await startUserDataStream();
}

QCoro::Task<> BinanceSpotWs::disconnect() {
    co_await BinanceRestApi::disconnect();
    co_await stopUserDataStream();
}

QString BinanceSpotWs::lostNotice() { return QStringLiteral("Binance: live data lost; reconnecting"); }

// The lowercased symbol, "@kline_" and the interval name; the same text also labels the socket in
// logs.
QString BinanceSpotWs::klineStreamName(const TickerWithTimeFrame& key) {
    return key.instrument->ticker().symbol.toLower() + QStringLiteral("@kline_") +
           BinanceHelper::intervalName(key.timeframe);
}

// The request id is always 1, so replies cannot be told apart by id; the kline handler instead
// drops any frame without "k".
QString BinanceSpotWs::subscribeMessage(const QString& streamName) {
    const Json message{{"method", "SUBSCRIBE"}, {"params", Json::array({streamName.toStdString()})}, {"id", 1}};
    return QString::fromStdString(message.dump());
}

// The socket reports drops to the notices_ and health_ set when it opens, with lostNotice() as the
// text.
std::shared_ptr<BrokerStreamSocket> BinanceSpotWs::openStream(const QString& path, std::optional<QString> subscribe,
                                                               std::function<void(const QString&)> onText,
                                                               QString label) {
    auto socket = std::make_shared<BrokerStreamSocket>(BrokerStreamSocket::Options{
        QUrl(settings()->wsUrl + path), std::move(subscribe), std::move(onText), clock(), std::move(label), notices_,
        lostNotice(), health_});
    socket->open();
    return socket;
}

void BinanceSpotWs::onCandlesSticksChannelSubscribe(CandlesNotifier::Channel& channel, const TickerWithTimeFrame& key) {
    const QString name = klineStreamName(key);
    CandlesNotifier* candles = &links_.candles;
    // The handler captures the notifier by pointer and the key by value, and the socket lives in
    // the channel.
    channel.webSocket = openStream(QStringLiteral("/ws"), subscribeMessage(name),
                                   [candles, key](const QString& text) {
                                       const Json event = parseObject(text);
                                       if (!event.contains("k")) return;  // the subscription's reply
                                       CandlesNotifier::NotifyOptions options;
                                       options.info = BinanceSpotEventDecoder::decodeCandleStickFromEvent(event["k"]);
                                       candles->notify(key, options);
                                   },
                                   QStringLiteral("Binance stream ") + name);
}

void BinanceSpotWs::onTickerStatsChannelSubscribe(TickerStatsNotifier::Channel& channel,
                                                  const InstrumentPtr& instrument) {
    const QString name = instrument->ticker().symbol.toLower() + QStringLiteral("@ticker");
    TickerStatsNotifier* stats = &links_.tickerStats;
    // Here the stream name is in the path, so no subscribe message is sent and each frame is a
    // ticker event. Stats are decoded into the instrument's own object before subscribers are
    // told.
    channel.webSocket = openStream(QStringLiteral("/ws/") + name, std::nullopt,
                                   [stats, instrument](const QString& text) {
                                       BinanceSpotEventDecoder::decodeTickerStatsFromEvent(parseObject(text),
                                                                                           instrument->stats);
                                       stats->notify(instrument);
                                   },
                                   QStringLiteral("Binance stream ") + name);
}

// Finishes without suspending. Callbacks capture this; the destructor stops and drops userData_,
// so they cannot run after it.
QCoro::Task<> BinanceSpotWs::startUserDataStream() {
    if (userData_) userData_->stop();
    endPolls();
    BinanceUserDataStream::Links links;
    links.url = QUrl(settings()->wsApiUrl);
    links.clock = clock();
    links.apiKey = settings()->apiKey;
    links.apiSecret = settings()->apiSecret;
    links.timestamp = [this] { return timestampNow(); };
    links.resyncClock = [this] { return syncWithServerTime(true); };
    links.onEvent = [this](const Json& event) { handleUserDataEvent(event); };
    links.poll = [this] { return pollAccount(); };
    links.showNotice = links_.showNotice;
    userData_ = std::make_unique<BinanceUserDataStream>(std::move(links));
    userData_->start();
    co_return;
}

QCoro::Task<> BinanceSpotWs::stopUserDataStream() {
    // userData_ is already null while the old stream stops. Clearing openOrders_ means the first
    // poll after a restart treats no order as closed.
    const std::unique_ptr<BinanceUserDataStream> stream = std::exchange(userData_, nullptr);
    if (stream) stream->stop();
    endPolls();
    openOrders_.clear();
    co_return;
}

// Throws when the spot API has no portfolio or no workspace context is linked; otherwise upserts
// under "Binance" into that portfolio.
void BinanceSpotWs::storeOrders(const std::vector<OrderPtr>& orders) {
    const auto& portfolio = links_.spotApi.portfolio();
    UserTradingContext* context = links_.workspace ? links_.workspace->tradingContext() : nullptr;
    if (!portfolio || !context) throw JsonFieldError("Binance orders without an account to keep them");
    context->orders.upsert(QStringLiteral("Binance"), *portfolio, orders);
}

// Only working and partially filled orders stay watched; any other status drops the id, so polls
// will not look it up.
void BinanceSpotWs::watchOrder(const Order& order) {
    const OrderStatus status = order.status();
    if (status == OrderStatus::working || status == OrderStatus::partially_filled)
        openOrders_[order.orderId()] = order.ticker().symbol;
    else
        openOrders_.erase(order.orderId());
}

// Keeps a weak pointer to alive_ and its own cancellation token. After each await it returns if
// the object is gone, and endPolls cancels only requests of polls started before it.
QCoro::Task<> BinanceSpotWs::pollAccount() {
    std::weak_ptr<bool> alive = alive_;
    const std::shared_ptr<Cancellation> cancellation = polls_;
    const PollCount counted{pollsInFlight_};
    BinanceSpotApi& api = links_.spotApi;
    const std::vector<OrderPtr> open = co_await api.fetchOpenOrders(cancellation);
    if (!alive.lock()) co_return;
    co_await api.refreshBalances(cancellation);
    if (!alive.lock()) co_return;
    // Nothing is stored until both the open orders and the balances were read.
    storeOrders(open);
    // Example: watched {A, B} and open list {B, C} leave gone as {A} and openOrders_ as {B, C}.
    std::map<QString, QString> gone = std::exchange(openOrders_, {});
    for (const OrderPtr& order : open) {
        gone.erase(order->orderId());
        watchOrder(*order);
    }
    // Orders that left the open list meanwhile (filled, cancelled, expired): their final state.
    int looked = 0;
    const QString path = QString::fromLatin1(orderPath);
    for (auto entry = gone.cbegin(); entry != gone.cend(); ++entry) {
        const QString id = entry->first;
        // At most maxOrderLookups orders are read per poll; entries past that are skipped.
        if (++looked > maxOrderLookups) break;
        const InstrumentPtr instrument = api.findBySymbol(entry->second);
        if (!instrument) continue;
        try {
            Params params{{QStringLiteral("symbol"), entry->second}, {QStringLiteral("orderId"), id}};
            auto reading = httpGet(path, std::move(params), true, cancellation);
            const HttpResponse response = co_await std::move(reading);
            if (!alive.lock()) co_return;
            const Order order = BinanceSpotDecoder::decodeOrder(parseBody(response), *instrument);
            storeOrders({std::make_shared<const Order>(order)});
        } catch (const HttpCancelledError&) {
            throw;
        } catch (const std::exception& e) {
            LogService::error(e, QStringLiteral("Binance order %1 could not be read").arg(id));
        }
        if (!alive.lock()) co_return;
    }
}

void BinanceSpotWs::handleUserDataStreamMessage(const QString& text) {
    const Json frame = parseObject(text);
    // Unwraps a {"subscriptionId", "event"} frame; a bare frame passes as is.
    handleUserDataEvent(frame.contains("event") && frame["event"].is_object() ? frame["event"] : frame);
}

void BinanceSpotWs::handleUserDataEvent(const Json& event) {
    const std::string type = event.value("e", std::string());
    // Balance events go straight to the spot API; types other than these two are ignored.
    if (type == "outboundAccountPosition") {
        links_.spotApi.applyBalances(BinanceSpotEventDecoder::decodeAccountPosition(event));
        return;
    }
    if (type != "executionReport") return;
    const QString symbol = JsonReply(event).text("s");
    const InstrumentPtr instrument = links_.spotApi.findBySymbol(symbol);
    if (!instrument) throw JsonFieldError("Binance execution report of an unknown symbol");
    const OrderPtr order = std::make_shared<const Order>(BinanceSpotEventDecoder::decodeOrder(event, *instrument));
    // The watch list is updated before storing, so it stays current even when storeOrders throws
    // for lack of an account.
    watchOrder(*order);
    storeOrders({order});
}

}  // namespace zt
