#include "services/brokers/binance/BinanceSpotWs.h"

#include "core/async/Launch.h"
#include "core/json/Json.h"
#include "core/log/LogService.h"
#include "services/brokers/binance/BinanceJson.h"
#include "services/brokers/binance/BinanceSpotDecoder.h"

namespace zt {

namespace {

Json parseObject(const QString& text) {
    Json event = Json::parse(text.toStdString(), nullptr, false);
    if (!event.is_object()) throw BinanceDecodeError("Binance stream frame is not a JSON object");
    return event;
}

}  // namespace

BinanceSpotWs::BinanceSpotWs(std::shared_ptr<BinanceBrokerSettings> settings, std::shared_ptr<Clock> clock,
                             std::shared_ptr<BinanceServerTime> serverTime, Links links)
    : BinanceRestApi(std::move(settings), std::move(clock), std::move(serverTime)), links_(std::move(links)) {}

BinanceSpotWs::~BinanceSpotWs() {
    *alive_ = false;
    if (userDataSocket_) userDataSocket_->close(WebSocketChannel::normalClosure);
}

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

QString BinanceSpotWs::klineStreamName(const TickerWithTimeFrame& key) {
    return key.instrument->ticker().symbol.toLower() + QStringLiteral("@kline_") +
           BinanceHelper::intervalName(key.timeframe);
}

QString BinanceSpotWs::subscribeMessage(const QString& streamName) {
    const Json message{{"method", "SUBSCRIBE"}, {"params", Json::array({streamName.toStdString()})}, {"id", 1}};
    return QString::fromStdString(message.dump());
}

std::shared_ptr<BrokerStreamSocket> BinanceSpotWs::openStream(const QString& path, std::optional<QString> subscribe,
                                                               std::function<void(const QString&)> onText,
                                                               QString label) {
    auto socket = std::make_shared<BrokerStreamSocket>(BrokerStreamSocket::Options{
        QUrl(settings()->wsUrl + path), std::move(subscribe), std::move(onText), clock(), std::move(label), notices_,
        lostNotice()});
    socket->open();
    return socket;
}

void BinanceSpotWs::onCandlesSticksChannelSubscribe(CandlesNotifier::Channel& channel, const TickerWithTimeFrame& key) {
    const QString name = klineStreamName(key);
    CandlesNotifier* candles = &links_.candles;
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
    channel.webSocket = openStream(QStringLiteral("/ws/") + name, std::nullopt,
                                   [stats, instrument](const QString& text) {
                                       BinanceSpotEventDecoder::decodeTickerStatsFromEvent(parseObject(text),
                                                                                           instrument->stats);
                                       stats->notify(instrument);
                                   },
                                   QStringLiteral("Binance stream ") + name);
}

QCoro::Task<> BinanceSpotWs::createUserDataStream() {
    const HttpResponse response = co_await httpPost(QString::fromLatin1(userDataStreamPath));
    listenKey_ = BinanceJson::text(parseBody(response), "listenKey");
}

void BinanceSpotWs::openUserDataSocket() {
    if (userDataSocket_) userDataSocket_->close(WebSocketChannel::normalClosure);
    userDataSocket_ = openStream(QStringLiteral("/ws/") + *listenKey_, std::nullopt,
                                 [this](const QString& text) { handleUserDataStreamMessage(text); },
                                 QStringLiteral("Binance user data stream"));
}

void BinanceSpotWs::armKeepAlive() {
    std::weak_ptr<bool> alive = alive_;
    keepAliveTimer_ = clock()->startTimer(keepAlivePeriod, [this, alive] {
        if (!alive.lock()) return;
        armKeepAlive();
        launch(alive_, keepAliveUserDataStream(), QStringLiteral("Unable to keep the Binance user data stream alive"));
    });
}

QCoro::Task<> BinanceSpotWs::startUserDataStream() {
    co_await createUserDataStream();
    openUserDataSocket();
    armKeepAlive();
}

QCoro::Task<> BinanceSpotWs::keepAliveUserDataStream() {
    if (!listenKey_) co_return;
    std::weak_ptr<bool> alive = alive_;
    bool refused = false;
    try {
        Params params{{QStringLiteral("listenKey"), *listenKey_}};
        co_await httpPut(std::move(params));
    } catch (const std::exception& e) {
        LogService::error(e, QStringLiteral("The Binance listen key could not be kept alive; asking a new one"));
        refused = true;
    }
    if (!refused || !alive.lock() || !keepAliveTimer_) co_return;
    co_await createUserDataStream();
    if (alive.lock() && keepAliveTimer_) openUserDataSocket();
}

QCoro::Task<> BinanceSpotWs::stopUserDataStream() {
    keepAliveTimer_.reset();
    std::exception_ptr failure;
    if (listenKey_) {
        try {
            Params params{{QStringLiteral("listenKey"), *listenKey_}};
            co_await httpDelete(QString::fromLatin1(userDataStreamPath), std::move(params));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (auto socket = std::exchange(userDataSocket_, nullptr)) socket->close(WebSocketChannel::normalClosure);
    listenKey_.reset();
    if (failure) std::rethrow_exception(failure);
}

void BinanceSpotWs::handleUserDataStreamMessage(const QString& text) {
    const Json event = parseObject(text);
    const std::string type = event.value("e", std::string());
    if (type == "outboundAccountPosition") {
        links_.spotApi.applyBalances(BinanceSpotEventDecoder::decodeAccountPosition(event));
        return;
    }
    if (type == "listenKeyExpired") {
        launch(alive_, keepAliveUserDataStream(), QStringLiteral("Unable to renew the Binance user data stream"));
        return;
    }
    if (type != "executionReport") return;
    const QString symbol = BinanceJson::text(event, "s");
    const InstrumentPtr instrument = links_.spotApi.findBySymbol(symbol);
    if (!instrument) throw BinanceDecodeError("Binance execution report of an unknown symbol");
    const auto& portfolio = links_.spotApi.portfolio();
    UserTradingContext* context = links_.tradingContext ? links_.tradingContext() : nullptr;
    if (!portfolio || !context) throw BinanceDecodeError("Binance execution report without an account to keep it");
    const OrderPtr order = std::make_shared<const Order>(BinanceSpotEventDecoder::decodeOrder(event, *instrument));
    context->orders.upsert(QStringLiteral("Binance"), *portfolio, {order});
}

}  // namespace zt
