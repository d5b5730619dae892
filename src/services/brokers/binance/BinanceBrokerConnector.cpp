/*
 * The Binance connector. The constructor fills missing dependencies with defaults and builds the
 * REST client, which goes straight to the exchange or through the relay when account functions are
 * given. It also builds the spot REST API and websocket, which share settings, clock and
 * serverTime_, routes notifier subscriptions to the websocket, and builds the two history engines.
 * connect asks for a key, connectWithKey brings up the API, the stream and the portfolio, and only
 * then is the key stored. initialize loads the tickers once and starts the engines. disconnect
 * stops the engines, the stream and the API in turn, logging each failure. Orders go through
 * placeOrder with a fresh client order id.
 */
#include "services/brokers/binance/BinanceBrokerConnector.h"

#include "core/http/CorsProxyHttpClient.h"
#include "core/http/SmartHttpClient.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "services/brokers/binance/BinanceCandleSticksIterator.h"
#include "services/brokers/icons/TradingIconsService.h"
#include "services/brokers/binance/BinanceOrderParams.h"
#include "services/brokers/binance/background_engine/BinanceBackgroundEngineSpotOrders.h"
#include "services/brokers/binance/background_engine/BinanceBackgroundEngineTransactions.h"
#include "services/brokers/icons/TradingIconsService.h"

namespace zt {

const QString BinanceBrokerConnector::unableToConnectMessage = QStringLiteral("Unable to connect:");
QString BinanceBrokerConnector::relayUnreachableNotice() {
    return QStringLiteral("Binance: the relay is out of reach; retrying");
}

// The board also goes into the shared relayNotices_ slot, which the relay callback reads through a
// weak pointer.
void BinanceBrokerConnector::setNotices(std::shared_ptr<NoticeBoard> notices) {
    BrokerConnector::setNotices(notices);
    spotWs_->setNotices(notices);
    *relayNotices_ = std::move(notices);
}

const QString BinanceBrokerConnector::notConnectedMessage = QStringLiteral("You're not connected to Binance");
const QString BinanceBrokerConnector::unsupportedMessage = QStringLiteral("Binance has no positions and no order edition");

BinanceBrokerConnector::BinanceBrokerConnector() : BinanceBrokerConnector(Dependencies{}) {}

BinanceBrokerConnector::BinanceBrokerConnector(Dependencies dependencies)
    : BrokerConnectorBase(false), deps_(std::move(dependencies)) {
    if (!deps_.settings) deps_.settings = std::make_shared<BinanceBrokerSettings>();
    if (!deps_.clock) deps_.clock = Clock::system();
    SmartHttpClient::Options options;
    options.clock = deps_.clock;
    httpClient_ = deps_.httpClient;
    // An injected client is used as given. Otherwise one is built with this clock.
    if (!httpClient_) httpClient_ = makeRestClient(options);
    // Candle history uses a separate client named "binance_history" on the same clock.
    if (!deps_.historyClient) deps_.historyClient = std::make_shared<SmartHttpClient>(QStringLiteral("binance_history"), nullptr, options);
    // These lambdas read spotWs_ only when a channel subscribes, so they can be set before spotWs_
    // is made below.
    tickerStatsNotifier().onChannelSubscribe = [this](TickerStatsNotifier::Channel& channel, const InstrumentPtr& key) {
        spotWs_->onTickerStatsChannelSubscribe(channel, key);
    };
    candlesNotifier().onChannelSubscribe = [this](CandlesNotifier::Channel& channel, const TickerWithTimeFrame& key) {
        spotWs_->onCandlesSticksChannelSubscribe(channel, key);
    };
    // The API and the websocket are given the same serverTime_ object.
    spotApi_ = std::make_unique<BinanceSpotApi>(deps_.settings, deps_.clock, serverTime_);
    spotWs_ = std::make_unique<BinanceSpotWs>(
        deps_.settings, deps_.clock, serverTime_,
        BinanceSpotWs::Links{*spotApi_, tickerStatsNotifier(), candlesNotifier(), deps_.workspace,
                             deps_.showNotice});
    spotWs_->setStreamHealth(deps_.streamHealth);
    // This comes last, because the links it builds read spotApi_ when called.
    createHistoryEngines();
}

std::shared_ptr<HttpClient> BinanceBrokerConnector::makeRestClient(SmartHttpClient::Options options) {
    options.reporter = deps_.reporter;
    // Without an account service there is no relay: a desktop program is not bound by a
    // browser's cross-origin rule, so the signed calls go straight to the exchange.
    if (!deps_.functions) return std::make_shared<SmartHttpClient>(QStringLiteral("binance"), nullptr, options);
    // The relay's reach goes to the notice board set later; requests may outlive this.
    const auto onRelay = [board = std::weak_ptr<std::shared_ptr<NoticeBoard>>(relayNotices_)](bool answered) {
        const auto held = board.lock();
        // Until setNotices has run, the relay's reach is not reported.
        if (!held || !*held) return;
        if (answered) (*held)->clear(relayNoticeKey());
        else (*held)->raise(relayNoticeKey(), relayUnreachableNotice());
    };
    return std::make_shared<SmartHttpClient>(
        QStringLiteral("binance"), std::make_shared<CorsProxyHttpClient>(deps_.functions, onRelay), options);
}

void BinanceBrokerConnector::createHistoryEngines() {
    BinanceHistoryLinks links;
    links.symbols = [this] {
        QStringList symbols;
        for (const InstrumentPtr& instrument : *spotApi_->instruments()) symbols.append(instrument->ticker().symbol);
        return symbols;
    };
    links.instrument = [this](const QString& symbol) { return spotApi_->findBySymbol(symbol); };
    links.portfolio = [this] { return spotApi_->portfolio(); };
    links.workspace = deps_.workspace;
    // Engines given in the dependencies are kept. Only missing ones are built, with the shared
    // links and pacing.
    if (!deps_.spotOrdersEngine)
        deps_.spotOrdersEngine = std::make_shared<BinanceBackgroundEngineSpotOrders>(links, deps_.historyPacing);
    if (!deps_.transactionsEngine)
        deps_.transactionsEngine = std::make_shared<BinanceBackgroundEngineTransactions>(links, deps_.historyPacing);
}

BinanceBrokerConnector::~BinanceBrokerConnector() {
    // The workers stop before the lists and the portfolio their clients read.
    deps_.spotOrdersEngine.reset();
    deps_.transactionsEngine.reset();
    // The channels' sockets go before the stream object their handlers point into.
    tickerStatsNotifier().disconnectWSAll();
    candlesNotifier().disconnectWSAll();
    // The relay notice is cleared so it does not outlive the connector.
    if (*relayNotices_) (*relayNotices_)->clear(relayNoticeKey());
}

QImage BinanceBrokerConnector::getBrokerIcon(int size) {
    // The logo is built once at logoSize and scaled for each requested size.
    if (!brokerIcon_)
        brokerIcon_ = TradingIconsService::brokerLogo(QString::fromLatin1(logoImage), TradingIconsService::logoSize);
    return TradingIconsService::scaledLogo(*brokerIcon_, size);
}

std::optional<QImage> BinanceBrokerConnector::getSymbolIcon(const Ticker& ticker) {
    // A coin picture that cannot be had shows nothing in its place.
    return TradingIconsService::symbolImage(deps_.icons, ticker, getBrokerIcon(16), false);
}

// settings_ is null until a key has been accepted. Only then are the settings' copies cleared.
void BinanceBrokerConnector::clearKey() {
    apiKey_.clear();
    if (settings_) {
        settings_->apiKey.clear();
        settings_->apiSecret.clear();
    }
}

QCoro::Task<bool> BinanceBrokerConnector::connect() {
    // A key from an earlier session is cleared so that only the dialog can fill it.
    apiKey_.clear();
    if (!deps_.keyPrompt) co_return false;
    const bool remember = co_await deps_.keyPrompt->show(apiKey_);
    // An empty key means the dialog was closed without connecting.
    if (apiKey_.isEmpty()) co_return false;
    // The key is written into the shared settings object that the API, the stream and the engines
    // receive.
    settings_ = deps_.settings;
    settings_->apiKey = apiKey_.key;
    settings_->apiSecret = apiKey_.secret;
    // connectWithKey throws on failure, so the key is stored, and true returned, only after a
    // successful connection.
    co_await connectWithKey();
    co_await rememberKey(remember);
    co_return true;
}

QCoro::Task<> BinanceBrokerConnector::rememberKey(bool remember) {
    // The connection stands whether or not the key could be kept: a keyring that is missing or
    // locked costs the next sign-in its filled fields, not this session. The dialog tells the user.
    try {
        co_await deps_.keyPrompt->secureSaveKeys(remember, apiKey_);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Binance: the API key was not stored"));
    }
}

QCoro::Task<bool> BinanceBrokerConnector::connectWithKey() {
    // The failure is kept and handled after the try, because co_await is not allowed inside a
    // catch handler.
    std::exception_ptr failure;
    try {
        co_await spotApi_->connect(httpClient_, settings_);
        co_await spotWs_->connect(httpClient_, settings_);
        co_await spotApi_->getPortfolio();
        connected_ = true;
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    // connected_ is set only on success, so unless an earlier connection is still marked, this
    // returns at once.
    co_await disconnect();
    clearKey();
    // The stream may have started before a later step failed.
    co_await spotWs_->stopUserDataStream();
    // The message is unableToConnectMessage followed by the failure's text.
    throw ServerException(unableToConnectMessage + errorText(failure));
}

QCoro::Task<InstrumentListPtr> BinanceBrokerConnector::initialize() {
    // Without a connection there is nothing to load, and the list is empty.
    if (!connected_) co_return InstrumentListPtr{};
    // Later calls only start the engines again, and a start while running is ignored. They return
    // no list.
    if (loaded_) {
        co_await startEngines();
        co_return InstrumentListPtr{};
    }
    loaded_ = true;
    std::exception_ptr failure;
    InstrumentListPtr list;
    try {
        // A failed ticker load is held so that the engines still start, and it is rethrown
        // afterwards.
        list = co_await spotApi_->fetchTickers();
    } catch (...) {
        failure = std::current_exception();
    }
    co_await startEngines();
    if (failure) std::rethrow_exception(failure);
    co_return list;
}

QCoro::Task<> BinanceBrokerConnector::startEngines() {
    // The engines start one after the other, on the settings holding the key.
    co_await deps_.spotOrdersEngine->connect(settings_);
    co_await deps_.transactionsEngine->connect(settings_);
}

QCoro::Task<> BinanceBrokerConnector::disconnect() {
    if (!connected_) co_return;
    // step logs a std::exception and goes on, so each later teardown still runs. Other exception
    // types propagate.
    auto step = [](QCoro::Task<> task, const char* what) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (const std::exception& e) {
            LogService::error(e, QStringLiteral("Binance disconnection: ") + QString::fromLatin1(what));
        }
    };
    co_await step(deps_.spotOrdersEngine->disconnect(), "order history");
    co_await step(deps_.transactionsEngine->disconnect(), "transactions");
    co_await step(spotWs_->disconnect(), "user data stream");
    co_await step(spotApi_->disconnect(), "REST client");
    // The key is cleared and the flag dropped even when steps failed.
    clearKey();
    connected_ = false;
    if (*relayNotices_) (*relayNotices_)->clear(relayNoticeKey());
}

QCoro::Task<std::vector<Portfolio>> BinanceBrokerConnector::getPortfolios() {
    // A missing portfolio is treated as not connected.
    if (!spotApi_->portfolio()) throw ServerException(notConnectedMessage);
    co_return std::vector<Portfolio>{*spotApi_->portfolio()};
}

QCoro::Task<std::optional<Portfolio>> BinanceBrokerConnector::getPortfolio() {
    co_return spotApi_->portfolio();
}

QCoro::Task<> BinanceBrokerConnector::setPortfolio(Portfolio) {
    co_return;  // one account: there is nothing to choose
}

std::shared_ptr<AbstractCandleStickIterator> BinanceBrokerConnector::createCandlesIterator(
    const Ticker& ticker, InstrumentTimeframe timeframe) {
    // Each iterator reads candles through the history client at the settings' REST URL.
    return std::make_shared<BinanceCandleSticksIterator>(deps_.historyClient, deps_.settings->restUrl, ticker, timeframe);
}

QCoro::Task<> BinanceBrokerConnector::executeOrderRequest(OrderRequestPtr request) {
    BinanceOrderCall call = BinanceOrderParams::fromOrderRequest(*request);
    // Each request gets a new client order id, attached to the call that send and lookup each
    // copy.
    const QString clientOrderId = newClientOrderId();
    call.setClientOrderId(clientOrderId);
    // Held here: GCC 12 mishandles temporaries in an awaited call.
    std::function<QCoro::Task<>()> send = [this, call]() { return spotApi_->sendOrder(call); };
    std::function<QCoro::Task<bool>(QString)> lookup = [this, call](QString id) {
        return spotApi_->findOrder(call, std::move(id));
    };
    co_await placeOrder(deps_.clock, clientOrderId, std::move(send), std::move(lookup));
    // Balances are refreshed after placeOrder has returned.
    co_await spotApi_->refreshBalancesLogged();
}

QCoro::Task<> BinanceBrokerConnector::replaceOrderRequest(OrderPtr, OrderRequestPtr) {
    // co_return makes this a coroutine, so the exception reaches the caller when it awaits the
    // task.
    throw ServerException(unsupportedMessage);
    co_return;
}

QCoro::Task<> BinanceBrokerConnector::cancelOrder(OrderPtr order) {
    co_await spotApi_->cancelOrder(std::move(order));
}

QCoro::Task<> BinanceBrokerConnector::closePosition(PositionPtr) {
    throw ServerException(unsupportedMessage);
    co_return;
}

QCoro::Task<std::vector<PositionPtr>> BinanceBrokerConnector::fetchPositions() {
    // Spot trading has no positions, so the list is always empty.
    co_return std::vector<PositionPtr>{};
}

UserTradingContext& BinanceBrokerConnector::tradingContext() const {
    UserTradingContext* context = deps_.workspace ? deps_.workspace->tradingContext() : nullptr;
    // There are no records without a workspace or before its trading context is loaded.
    if (!context) throw ServerException(QStringLiteral("The trading records are not loaded"));
    return *context;
}

QCoro::Task<std::vector<OrderPtr>> BinanceBrokerConnector::fetchOrdersHistoric() {
    if (!spotApi_->portfolio()) throw ServerException(notConnectedMessage);
    const std::vector<OrderPtr> open = co_await spotApi_->fetchOpenOrders();
    const Portfolio portfolio = *spotApi_->portfolio();
    UserTradingContext& context = tradingContext();
    // The open orders are merged into the stored ones, and the result is everything the context
    // holds for this broker and portfolio.
    context.orders.upsert(getBrokerId(), portfolio, open);
    // A copy: QCoro moves a returned non-const lvalue, which would empty the stored list.
    std::vector<OrderPtr> stored = *context.findOrders(getBrokerId(), portfolio);
    co_return stored;
}

QCoro::Task<std::vector<Transaction>> BinanceBrokerConnector::getTransactions() {
    // The transactions come from the workspace's trading records, not from a call to the exchange.
    co_return tradingContext().transactions.allItems();
}

}  // namespace zt
