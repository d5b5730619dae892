/*
 * Connects the app to crypto exchanges through a ccxt wrapper, one connector per exchange name in
 * brokersInfo. connect asks the user for a key through the prompt, connects the wrapper, stores
 * the exchange's capability JSON in exchangeInfo_, derives the broker-wide rule from it, loads the
 * portfolio and starts the periodic updater. initialize then turns the wrapper's markets into
 * instruments with per-market rules and records each market's contract by symbol. Orders,
 * positions and transactions from the wrapper are converted into the app's models, using
 * contracts_ to turn contract amounts into base-asset quantities. So rules and quantities are only
 * right after connect and initialize have run, in that order.
 */
#include "services/brokers/ccxt/CcxtBrokerConnector.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "core/json/JsonRead.h"
#include "core/log/LogService.h"
#include "core/math/BigFloat.h"
#include "core/result/ServerException.h"
#include "services/brokers/ccxt/CcxtPeriodicUpdater.h"
#include "services/brokers/ccxt/wrapper/BrokerManager.h"
#include "services/brokers/ccxt/wrapper/CCXTCandleSticksIterator.h"
#include "services/brokers/ccxt/wrapper/MarketManager.h"
#include "services/brokers/ccxt/wrapper/OrderManager.h"
#include "services/brokers/ccxt/wrapper/OrderRequestConverter.h"
#include "services/brokers/ccxt/wrapper/PortfolioManager.h"
#include "services/brokers/icons/TradingIconsService.h"
#include "services/brokers/settings/BrokersOAuth2Settings.h"

namespace zt {

const QStringList CcxtBrokerConnector::exchangeNames = {
    QStringLiteral("OKX"),    QStringLiteral("MyOKX"), QStringLiteral("KuCoin"),  QStringLiteral("Kraken"),
    QStringLiteral("Bitget"), QStringLiteral("Bybit"), QStringLiteral("Bitfinex")};
const QString CcxtBrokerConnector::unableToConnectMessage = QStringLiteral("Unable to connect:");
const QString CcxtBrokerConnector::noEditionMessage = QStringLiteral("This exchange does not support order edition");
const QString CcxtBrokerConnector::tickerNotFoundMessage = QStringLiteral("Ticker not found for symbol: ");
const QString CcxtBrokerConnector::feesNotesPrefix = QStringLiteral("Fees for the trade: ");
const QString CcxtBrokerConnector::positionNotOpenMessage = QStringLiteral("No open position of ");

namespace {

// Matching is exact and case-sensitive, so "1m" is one minute and "1M" one month. A key not in the
// table, such as "12h", gives nullopt and is dropped by analyzeConnection.
std::optional<InstrumentTimeframe> timeframeOf(const std::string& key) {
    static const std::vector<std::pair<std::string, InstrumentTimeframe>> table = {
        {"1m", InstrumentTimeframe::m1}, {"3m", InstrumentTimeframe::m3},   {"5m", InstrumentTimeframe::m5},
        {"15m", InstrumentTimeframe::m15}, {"30m", InstrumentTimeframe::m30}, {"1h", InstrumentTimeframe::h1},
        {"2h", InstrumentTimeframe::h2}, {"4h", InstrumentTimeframe::h4},   {"6h", InstrumentTimeframe::h6},
        {"8h", InstrumentTimeframe::h8}, {"1d", InstrumentTimeframe::d1},   {"3d", InstrumentTimeframe::d3},
        {"1w", InstrumentTimeframe::w1}, {"1M", InstrumentTimeframe::M1}};
    for (const auto& [name, timeframe] : table)
        if (name == key) return timeframe;
    return std::nullopt;
}

// True only when the key exists, holds a boolean and equals value. A missing or non-boolean flag
// fails both flagIs(..., true) and flagIs(..., false), so the two are not opposites.
bool flagIs(const Json& info, const char* key, bool value) {
    const auto found = info.find(key);
    return found != info.end() && found->is_boolean() && found->get<bool>() == value;
}

// Returns a shared static null for a non-object or a missing key, so calls can be chained through
// several levels with no checks. The reference points into map or at that static, so it lives as
// long as map does.
const Json& at(const Json& map, const char* key) {
    static const Json none;
    if (!map.is_object()) return none;
    const auto found = map.find(key);
    return found == map.end() ? none : *found;
}

// Looks each time-in-force up by its enum name and appends those whose flag is true, in this fixed
// order. Values already in out are skipped, so calling it for both the linear and inverse
// contracts gives their union with no repeats.
void addTimeInForce(const Json& flags, std::vector<OrderTimeInForce>& out) {
    if (!flags.is_object()) return;
    static const std::vector<OrderTimeInForce> order = {OrderTimeInForce::GTD, OrderTimeInForce::GTC,
                                                       OrderTimeInForce::IOC, OrderTimeInForce::FOK,
                                                       OrderTimeInForce::PO,  OrderTimeInForce::OPG,
                                                       OrderTimeInForce::CLS, OrderTimeInForce::DAY};
    for (OrderTimeInForce tif : order) {
        const Json& flag = at(flags, enumName(tif).c_str());
        if (flag.is_boolean() && flag.get<bool>() && std::find(out.begin(), out.end(), tif) == out.end())
            out.push_back(tif);
    }
}

// Matching is case-sensitive; "held" counts as working, and any status not in the table becomes
// undefined.
OrderStatus statusOf(const QString& status) {
    static const std::vector<std::pair<QString, OrderStatus>> table = {
        {QStringLiteral("open"), OrderStatus::working},
        {QStringLiteral("closed"), OrderStatus::filled},
        {QStringLiteral("canceled"), OrderStatus::canceled},
        {QStringLiteral("expired"), OrderStatus::expired},
        {QStringLiteral("rejected"), OrderStatus::rejected},
        {QStringLiteral("done_for_day"), OrderStatus::done_for_day},
        {QStringLiteral("failed"), OrderStatus::failed},
        {QStringLiteral("replaced"), OrderStatus::replaced},
        {QStringLiteral("held"), OrderStatus::working},
        {QStringLiteral("partially_filled"), OrderStatus::partially_filled}};
    for (const auto& [name, value] : table)
        if (name == status) return value;
    return OrderStatus::undefined;
}

// Any type the list does not know becomes market. A listed name is parsed by the enum and
// dereferenced, which relies on every listed name being an OrderType name.
OrderType orderTypeOf(const QString& type) {
    static const QStringList known = {QStringLiteral("limit"),      QStringLiteral("market"),
                                      QStringLiteral("stop"),       QStringLiteral("stop_limit"),
                                      QStringLiteral("take_profit"), QStringLiteral("take_profit_limit"),
                                      QStringLiteral("trailing_stop")};
    if (!known.contains(type)) return OrderType::market;
    return *enumInfoOf<OrderType>().parse(type.toStdString());
}

}  // namespace

// Rows are found by display name: info() returns the first match and siteUrl takes the last one,
// so names must stay unique. The ccxt id picks the wrapper's exchange.
const std::vector<CcxtBrokerInfo>& CcxtBrokerConnector::brokersInfo() {
    static const std::vector<CcxtBrokerInfo> table = {
        {QStringLiteral("Binance-ccxt"), QStringLiteral("binance"), false, true,
         QStringLiteral("https://www.binance.com/")},
        {QStringLiteral("Coinbase-ccxt"), QStringLiteral("coinbase"), false, false,
         QStringLiteral("https://www.coinbase.com/")},
        {QStringLiteral("OKX"), QStringLiteral("okx"), true, true,
         QStringLiteral("https://www.okx.com/")},
        {QStringLiteral("MyOKX"), QStringLiteral("myokx"), true, true,
         QStringLiteral("https://my.okx.com/")},
        {QStringLiteral("KuCoin"), QStringLiteral("kucoin"), true, false,
         QStringLiteral("https://www.kucoin.com/")},
        {QStringLiteral("Kraken"), QStringLiteral("kraken"), false, false,
         QStringLiteral("https://www.kraken.com/")},
        {QStringLiteral("Bybit"), QStringLiteral("bybit"), false, false,
         QStringLiteral("https://www.bybit.com/")},
        {QStringLiteral("Bitget"), QStringLiteral("bitget"), true, false,
         QStringLiteral("https://www.bitget.com/")},
        {QStringLiteral("Alpaca-ccxt"), QStringLiteral("alpaca"), false, true,
         QStringLiteral("https://alpaca.markets/")},
        {QStringLiteral("Bitfinex"), QStringLiteral("bitfinex"), false, false,
         QStringLiteral("https://www.bitfinex.com/")},
        {QStringLiteral("HTX"), QStringLiteral("huobi"), false, false,
         QStringLiteral("https://www.htx.com/")}};
    return table;
}

QString CcxtBrokerConnector::apiUrlKey(const QString& name) {
    // The name is lower-cased, so "OKX" gives the key "ccxt_okx_api_url".
    return QStringLiteral("ccxt_") + name.toLower() + QStringLiteral("_api_url");
}

QString CcxtBrokerConnector::siteUrlKey(const QString& name) {
    return QStringLiteral("ccxt_") + name.toLower() + QStringLiteral("_site_url");
}

// The fallback is the table's site for that name, or empty when no row has the name.
QString CcxtBrokerConnector::siteUrl(const QSettings& settings, const QString& name) {
    QString fallback;
    for (const CcxtBrokerInfo& row : brokersInfo())
        if (row.name == name) fallback = row.site;
    return BrokerSettingsReader::url(settings, siteUrlKey(name).toLatin1().constData(), fallback);
}

CcxtBrokerConnector::CcxtBrokerConnector(QString name) : CcxtBrokerConnector(std::move(name), Dependencies{}) {}

CcxtBrokerConnector::CcxtBrokerConnector(QString name, Dependencies dependencies)
    : BrokerConnectorBase(false), brokerName_(std::move(name)), deps_(std::move(dependencies)) {
    // The clock is filled in before the wrapper and the updater are made, because both take it
    // from deps_.
    if (!deps_.bridge.clock) deps_.bridge.clock = Clock::system();
    // No timeframes are offered until analyzeConnection reads them from the exchange.
    support_.timeframes.clear();
    support_.defaultTimeframe = InstrumentTimeframe::d1;
    // info() throws for a name not in brokersInfo, so such a connector is never built.
    ccxt_ = std::make_shared<CCXTWrapper>(info().ccxtId, deps_.bridge);
    periodicUpdater_ = std::make_unique<CcxtPeriodicUpdater>(*this, deps_.bridge.clock);
}

CcxtBrokerConnector::~CcxtBrokerConnector() = default;

const CcxtBrokerInfo& CcxtBrokerConnector::info() const {
    for (const CcxtBrokerInfo& row : brokersInfo())
        if (row.name == brokerName_) return row;
    throw std::invalid_argument("No CCXT exchange named " + brokerName_.toStdString());
}

// All of this connector's traffic goes through the ccxt wrapper, so callers that ask for an HTTP
// client get an error.
HttpClient& CcxtBrokerConnector::client() {
    throw UnsupportedOperationError("No http client");
}

QImage CcxtBrokerConnector::getBrokerIcon(int size) {
    if (!brokerIcon_) {
        QString name = brokerName_;
        // The five characters of "-ccxt" are removed, so "Binance-ccxt" loads
        // "broker_logo_binance64.png". The logo is loaded once and cached; later calls only
        // rescale it.
        if (const qsizetype suffix = name.indexOf(QLatin1String("-ccxt")); suffix >= 0) name.remove(suffix, 5);
        brokerIcon_ = TradingIconsService::brokerLogo(
            QStringLiteral("images/broker_logo_") + name.toLower() + QStringLiteral("64.png"), TradingIconsService::logoSize);
    }
    return TradingIconsService::scaledLogo(*brokerIcon_, size);
}

std::optional<QImage> CcxtBrokerConnector::getSymbolIcon(const Ticker& ticker) {
    return TradingIconsService::symbolImage(deps_.icons, ticker, getBrokerIcon(16));
}

// Each call starts from an empty capability map and no cached portfolio. It returns false with no
// prompt or when the user leaves the key empty, returns true once everything has succeeded, and
// throws otherwise.
QCoro::Task<bool> CcxtBrokerConnector::connect() {
    exchangeInfo_ = Json::object();
    portfolio_.reset();
    AuthApiPrompt* prompt = deps_.keyPrompt;
    if (!prompt) co_return false;
    const CcxtBrokerInfo& row = info();
    // A site URL in the dependencies takes the place of the table's.
    const QUrl site(deps_.siteUrl.isEmpty() ? row.site : deps_.siteUrl);
    const AuthAPIRequest request{brokerName_, getBrokerIcon(32), row.withSandbox, row.withPassphrase, site};
    auto key = std::make_shared<BrokerApiKey>();
    const bool remember = co_await prompt->show(request, key);
    if (key->isEmpty()) co_return false;

    std::exception_ptr failure;
    try {
        // Set before the connection so that getPortfolios names and marks the portfolio as sandbox
        // or live.
        sandbox_ = key->isSandbox;
        Json info = co_await ccxt_->connect(key->key, key->secret, key->passphrase, sandbox_);
        for (const auto& item : info.items()) exchangeInfo_[item.key()] = item.value();
        support_.supportPositions = co_await ccxt_->broker().supportPositions();
        // Needs exchangeInfo_ filled above, since the timeframes and the broker rule are read from
        // it.
        analyzeConnection();
        co_await getPortfolios();
        connected_ = true;
        co_await prompt->secureSaveKeys(request, *key, remember);
        // The key is wiped once saved; the failure path below wipes it as well, so it never
        // outlives this call.
        key->clear();
        periodicUpdater_->start();
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    key->clear();
    co_await disconnect();
    // The exception is kept and rethrown here, after the handler, because a catch handler cannot
    // co_await the disconnect.
    throw ServerException(unableToConnectMessage + errorText(failure));
}

QCoro::Task<> CcxtBrokerConnector::disconnect() {
    // Nothing to stop unless a connection got as far as being marked connected.
    if (!connected_) co_return;
    co_await periodicUpdater_->stop();
    connected_ = false;
}

void CcxtBrokerConnector::analyzeConnection() {
    std::vector<InstrumentTimeframe> timeframes;
    const Json& frames = at(exchangeInfo_, "timeframes");
    if (frames.is_object())
        for (const auto& [key, value] : frames.items())
            if (const auto timeframe = timeframeOf(key)) timeframes.push_back(*timeframe);
    support_.timeframes = std::move(timeframes);
    support_.defaultTimeframe = InstrumentTimeframe::d1;

    auto rule = std::make_shared<InstrumentFeaturesRule>();
    if (flagIs(exchangeInfo_, "hasCreateMarketOrder", true)) rule->allowedOrderTypes.push_back(OrderType::market);
    if (flagIs(exchangeInfo_, "hasCreateLimitOrder", true)) rule->allowedOrderTypes.push_back(OrderType::limit);
    if (flagIs(exchangeInfo_, "hasCreateStopOrder", true)) rule->allowedOrderTypes.push_back(OrderType::stop);
    if (flagIs(exchangeInfo_, "hasCreateStopLimitOrder", true))
        rule->allowedOrderTypes.push_back(OrderType::stop_limit);
    const char* legs = "hasCreateOrderWithTakeProfitAndStopLoss";
    if (flagIs(exchangeInfo_, legs, true)) {
        rule->allowedActionsList.push_back(InstrumentFeaturesAction::supportSL);
        rule->allowedActionsList.push_back(InstrumentFeaturesAction::supportTP);
    }
    // Quote quantities are offered only for exchanges that can buy at market by cost and that
    // declare combined take-profit and stop-loss orders absent; a missing flag does not count as
    // absent. Base quantities are always offered.
    if (flagIs(exchangeInfo_, "hasCreateMarketBuyOrderWithCost", true) && flagIs(exchangeInfo_, legs, false))
        rule->allowedActionsList.push_back(InstrumentFeaturesAction::useQuoteQuantity);
    rule->allowedActionsList.push_back(InstrumentFeaturesAction::useBaseQuantity);
    brokerRule_ = std::move(rule);
}

// Turns a market precision into a step size according to the exchange's precision mode, which is
// taken as tickSize when absent. For example, a precision of 2 gives 0.01 in decimal-places mode,
// while in tick-size mode 0.01 is already the step. Significant digits and a missing precision
// give defaultStep.
std::optional<double> CcxtBrokerConnector::stepOf(const std::optional<double>& precision) const {
    if (!precision) return defaultStep;
    const Json& mode = at(exchangeInfo_, "precisionMode");
    const int precisionMode = mode.is_number() ? mode.get<int>() : tickSize;
    if (precisionMode == decimalPlaces) return std::pow(10.0, -*precision);
    if (precisionMode == significantDigits) return defaultStep;
    return *precision;
}

// Time-in-force choices come from the exchange's features: spot markets read the spot entry, and
// futures and swaps merge their linear and inverse entries. Other market types get none. Missing
// minimum sizes fall back to defaultStep.
RulePtr CcxtBrokerConnector::instrumentRule(const CCXTMarket& market) const {
    std::vector<OrderTimeInForce> tifs;
    const Json& features = at(exchangeInfo_, "features");
    if (market.type == QLatin1String("spot")) {
        addTimeInForce(at(at(at(features, "spot"), "createOrder"), "timeInForce"), tifs);
    } else if (market.type == QLatin1String("future") || market.type == QLatin1String("swap")) {
        const Json& contracts = at(features, market.type == QLatin1String("swap") ? "swap" : "future");
        addTimeInForce(at(at(at(contracts, "linear"), "createOrder"), "timeInForce"), tifs);
        addTimeInForce(at(at(at(contracts, "inverse"), "createOrder"), "timeInForce"), tifs);
    }
    auto rule = std::make_shared<InstrumentFeaturesRule>();
    rule->quoteMinSize = market.minCost.value_or(defaultStep);
    rule->baseMinSize = market.minAmount.value_or(defaultStep);
    rule->baseStepSize = stepOf(market.amountPrecision);
    if (market.contract && !market.contract->inverse) {
        // The market counts contracts; the ticket counts the base asset they hold.
        const auto inBase = [&](double contracts) { return (BigFloat::num(contracts) * market.contract->size).toDouble(); };
        if (market.minAmount) rule->baseMinSize = inBase(*market.minAmount);
        // Scales only a step that came from the market's own precision; the defaultStep fallback
        // stays as it is. For example, a step of 1 contract with a contract size of 0.001 becomes
        // 0.001 of the base asset.
        if (market.amountPrecision && rule->baseStepSize) rule->baseStepSize = inBase(*rule->baseStepSize);
    }
    rule->quoteStepSize = stepOf(market.pricePrecision);
    rule->allowedTIFs = std::move(tifs);
    return rule;
}

QCoro::Task<InstrumentListPtr> CcxtBrokerConnector::initialize() {
    // Runs once per connection and only when connected; otherwise it returns an empty pointer. The
    // flag is set before the first await, so a second call made while markets load returns empty
    // too.
    if (!connected_ || instrumentsLoaded_) co_return InstrumentListPtr{};
    instrumentsLoaded_ = true;
    const std::vector<CCXTMarket> markets = co_await ccxt_->markets().fetchMarkets();
    InstrumentList::NotificationsLock lock(*instruments_);
    // Thousands of markets: the instruments made so far are looked up by hash, not one by one.
    std::unordered_map<Ticker, InstrumentPtr> known;
    for (const InstrumentPtr& instrument : *instruments_) known.emplace(instrument->ticker(), instrument);
    for (const CCXTMarket& market : markets) {
        // Only markets marked inactive are skipped.
        if (market.active == false) continue;
        TickerTradingClass tradingClass;
        if (market.marketType == QLatin1String("spot")) tradingClass = TickerTradingClass::spot;
        else if (market.marketType == QLatin1String("margin")) tradingClass = TickerTradingClass::margin;
        // A perpetual swap is a future without expiry: its positions need an instrument too.
        else if (market.marketType == QLatin1String("future") || market.marketType == QLatin1String("swap"))
            tradingClass = TickerTradingClass::future;
        else continue;
        Ticker ticker{brokerName_, market.symbol, market.base, market.quote, brokerName_,
                      TickerMarket::crypto, tradingClass, market.symbol};
        // Indexing inserts an empty slot for a new ticker, which is filled with a new instrument
        // that is added to the list. Markets that map to the same ticker share one instrument, and
        // the last one's rule stays.
        InstrumentPtr& instrument = known[ticker];
        if (!instrument) {
            instrument = std::make_shared<Instrument>(ticker);
            instruments_->add(instrument);
        }
        Ticker renamed = instrument->ticker();
        renamed.symbol = market.symbol;
        renamed.baseAsset = market.base;
        renamed.quoteAsset = market.quote;
        // The same ticker (equality ignores the "/") in the exchange's spelling, which its
        // scripts need. The instrument is shared, so it is renamed in place.
        instrument->respell(std::move(renamed));
        instrument->setFeatures(std::make_shared<TickerFeatures>(brokerRule_, instrumentRule(market)));
        // Kept by the exchange's symbol so that order requests and conversions can find the
        // contract through contractOf.
        if (market.contract) contracts_.insert_or_assign(market.symbol, *market.contract);
    }
    // A copy: QCoro moves a returned member, which would empty it.
    InstrumentListPtr list = instruments_;
    co_return list;
}

// Balances are fetched only when none are cached. The result is always one portfolio, named and
// marked paper by the sandbox flag, with each currency's free and used amounts.
QCoro::Task<std::vector<Portfolio>> CcxtBrokerConnector::getPortfolios() {
    if (!portfolio_) {
        const CCXTAccount account = co_await ccxt_->portfolio().fetchBalances();
        Portfolio portfolio;
        portfolio.name = portfolio.id = sandbox_ ? QStringLiteral("sandbox") : QStringLiteral("live");
        portfolio.isPaper = sandbox_;
        for (const auto& entry : account.balances)
            portfolio.balances.push_back(Balance{entry.first, entry.second.free, entry.second.used, QString()});
        portfolio_ = std::move(portfolio);
    }
    co_return std::vector<Portfolio>{*portfolio_};
}

QCoro::Task<std::optional<Portfolio>> CcxtBrokerConnector::getPortfolio() {
    if (!portfolio_) co_await getPortfolios();
    std::optional<Portfolio> portfolio = portfolio_;
    co_return portfolio;
}

QCoro::Task<> CcxtBrokerConnector::setPortfolio(Portfolio portfolio) {
    // Replaces the cache, so getPortfolio returns this portfolio without asking the exchange until
    // connect resets it.
    portfolio_ = std::move(portfolio);
    co_return;
}

std::shared_ptr<AbstractCandleStickIterator> CcxtBrokerConnector::createCandlesIterator(const Ticker& ticker,
                                                                                        InstrumentTimeframe timeframe) {
    return std::make_shared<CCXTCandleSticksIterator>(brokerName_, ticker, timeframe, ccxt_);
}

// The instrument's contract lets the converter express the quantity the way the market counts it.
// A client order id, where one is set, gives placeOrder a way to find the order by that id. With
// no id, lookup stays empty.
QCoro::Task<> CcxtBrokerConnector::executeOrderRequest(OrderRequestPtr request) {
    const CCXTContract* contract =
        request->instrument() ? contractOf(request->instrument()->ticker().symbol) : nullptr;
    CCXTOrderRequest order = OrderRequestConverter::convertToCCXTOrderRequest(*request, contract);
    // Bitfinex takes only a number, and finds orders by it only with the day: no look-up there.
    QString clientOrderId;
    if (info().ccxtId != QLatin1String("bitfinex")) {
        clientOrderId = newClientOrderId();
        order.params["clientOrderId"] = clientOrderId.toStdString();
    }
    const QString symbol = order.symbol;
    std::function<QCoro::Task<bool>(QString)> lookup;
    if (!clientOrderId.isEmpty())
        lookup = [this, symbol](QString id) { return ccxt_->order().findOrder(symbol, std::move(id)); };
    // Held here: GCC 12 mishandles temporaries in an awaited call.
    std::function<QCoro::Task<>()> send = [this, order]() { return ccxt_->order().executeOrder(order); };
    co_await placeOrder(deps_.bridge.clock, clientOrderId, std::move(send), std::move(lookup));
}

QCoro::Task<> CcxtBrokerConnector::replaceOrderRequest(OrderPtr, OrderRequestPtr) {
    // The co_return makes this a coroutine, so the exception reaches the caller when the task is
    // awaited, not when it is created.
    throw ServerException(noEditionMessage);
    co_return;
}

QCoro::Task<> CcxtBrokerConnector::cancelOrder(OrderPtr order) {
    co_await ccxt_->order().cancelOrder(order->orderId(), order->ticker().symbol);
}

// Matches by positionIdOf, the same rule fetchPositions uses for ids, so a position the exchange
// gives no id is found by its symbol and side.
QCoro::Task<> CcxtBrokerConnector::closePosition(PositionPtr position) {
    // The exchange's record of it as it stands now: its contracts, margin mode and hedging.
    const std::vector<CCXTPosition> held = co_await ccxt_->order().getPositions();
    const auto found = std::find_if(held.begin(), held.end(),
                                    [&](const CCXTPosition& p) { return positionIdOf(p) == position->id; });
    if (found == held.end()) throw ServerException(positionNotOpenMessage + position->ticker.symbol);
    co_await ccxt_->order().closePosition(*found);
}

QCoro::Task<std::vector<PositionPtr>> CcxtBrokerConnector::fetchPositions() {
    std::vector<PositionPtr> out;
    // Exchanges without positions give an empty list and are never asked. A position that fails to
    // convert is logged and skipped, and the rest are still returned.
    if (!support_.supportPositions) co_return out;
    for (const CCXTPosition& position : co_await ccxt_->order().getPositions()) {
        try {
            out.push_back(convertCCXTPosition(position));
        } catch (const std::exception& e) {
            LogService::error(e, QStringLiteral("Skipping a position of ") + brokerName_);
        }
    }
    co_return out;
}

QCoro::Task<std::vector<OrderPtr>> CcxtBrokerConnector::fetchOrdersHistoric() {
    std::vector<OrderPtr> out;
    for (const CCXTOrder& order : co_await ccxt_->order().getOrderHistory())
        if (auto converted = convertCCXTOrderToOrder(order)) out.push_back(std::move(*converted));
    co_return out;
}

// Finds the instrument by exact symbol in a linear scan. Quote quantities are left at zero, time
// in force is always GTC and class simple, and any side other than "buy" is a sell.
std::optional<OrderPtr> CcxtBrokerConnector::convertCCXTOrderToOrder(const CCXTOrder& order) const {
    const auto instrument =
        instruments_->firstWhereOrNull([&](const InstrumentPtr& i) { return i->ticker().symbol == order.symbol; });
    if (!instrument) return std::nullopt;
    const QDateTime now = clock().now();
    OrderData data;
    data.ticker = (*instrument)->ticker();
    data.orderId = order.id;
    data.origBaseQty = orderBaseQuantity(order, order.amount.value_or(0.0));
    data.origQuoteQty = BigFloat::zero();
    data.filledBaseQty = orderBaseQuantity(order, order.filled.value_or(0.0));
    data.filledQuoteQty = BigFloat::zero();
    data.filledAvgPrice = BigFloat::num(order.price);
    data.status = statusOf(order.status);
    data.timeInForce = OrderTimeInForce::GTC;
    data.orderType = orderTypeOf(order.type);
    data.orderClass = OrderClass::simple;
    data.side = order.side == QLatin1String("buy") ? OrderSide::buy : OrderSide::sell;
    // The order's own trigger and limit prices where the library gives them: a working order
    // has no average price yet.
    if (order.type == QLatin1String("stop") || order.type == QLatin1String("stop_limit"))
        data.stopPrice = BigFloat::num(order.triggerPrice.value_or(order.price));
    if (order.type == QLatin1String("limit") || order.type == QLatin1String("stop_limit") ||
        order.type == QLatin1String("take_profit_limit"))
        data.limitPrice = BigFloat::num(order.limitPrice.value_or(order.price));
    data.createdTime = order.timestamp.value_or(now);
    // Missing times fall back to the creation time, then to the clock's now.
    data.updatedTime = order.lastUpdateTimestamp.value_or(order.timestamp.value_or(now));
    return std::make_shared<const Order>(std::move(data));
}

const CCXTContract* CcxtBrokerConnector::contractOf(const QString& symbol) const {
    const auto found = contracts_.find(symbol);
    return found == contracts_.end() ? nullptr : &found->second;
}

// Amounts of non-contract markets are used as they are. For contracts, the price is the order's
// price if positive, else its limit price, else none, and whatever baseFor cannot convert stays in
// contracts.
BigFloat CcxtBrokerConnector::orderBaseQuantity(const CCXTOrder& order, double amount) const {
    const BigFloat quantity = BigFloat::num(amount);
    const CCXTContract* contract = contractOf(order.symbol);
    if (!contract) return quantity;
    // An inverse order without any price yet stays in contracts.
    const double known = order.price > 0 ? order.price : order.limitPrice.value_or(0.0);
    const std::optional<BigFloat> price = known > 0 ? std::optional<BigFloat>(BigFloat::num(known)) : std::nullopt;
    return contract->baseFor(quantity, price).value_or(quantity);
}

QString CcxtBrokerConnector::positionIdOf(const CCXTPosition& position) {
    // The same position keeps its id from one fetch to the next, so its row keeps its selection:
    // the exchange's id, else its symbol and side (a hedged account holds both sides at once).
    if (position.id && !position.id->isEmpty()) return *position.id;
    // For example, a short on "ETH/USDT:USDT" with no exchange id gets the id
    // "ETH/USDT:USDT_short".
    return position.symbol + (position.isShort() ? QStringLiteral("_short") : QStringLiteral("_long"));
}

// The sign of contracts is dropped and set again by the caller. For example, 10 linear contracts
// of size 0.01 are 0.1 of the base asset, and 100 inverse contracts of size 1 at an entry of 50000
// are 0.002. An inverse position with no entry price falls back to contracts times size.
BigFloat CcxtBrokerConnector::baseQuantityOf(const CCXTPosition& position) {
    const BigFloat contracts = BigFloat::num(std::fabs(position.contracts));
    const BigFloat size = BigFloat::num(position.contractSize.value_or(1.0));
    // An inverse contract is worth a fixed amount of the quote currency: in the base asset it
    // is that amount at the entry price.
    if (position.inverse && position.entryPrice > 0) return contracts * size / BigFloat::num(position.entryPrice);
    return contracts * size;
}

InstrumentPtr CcxtBrokerConnector::instrumentOfPosition(const CCXTPosition& position) {
    Ticker asked;
    asked.symbol = position.symbol;
    const QString wanted = asked.comparableSymbol();
    const auto instrument = instruments_->firstWhereOrNull([&](const InstrumentPtr& i) {
        // A symbol matches when it is equal or compares equal in its comparable spelling.
        return i->ticker().symbol == position.symbol || i->ticker().comparableSymbol() == wanted;
    });
    if (instrument) return *instrument;
    // A market the list does not hold (listed since, or of a kind not loaded): the exchange
    // reports the position, so it gets an instrument from what the library gives.
    if (position.symbol.isEmpty()) throw ServerException(tickerNotFoundMessage + position.symbol);
    const qsizetype slash = position.symbol.indexOf(QLatin1Char('/'));
    const qsizetype colon = position.symbol.indexOf(QLatin1Char(':'));
    const QString base = slash < 0 ? position.symbol : position.symbol.left(slash);
    // For "BTC/USDT:USDT" the slash is at index 3 and the colon at 8, so the quote is the four
    // characters "USDT". With no slash the whole symbol is the base and the quote is empty.
    const QString quote = slash < 0 ? QString() : position.symbol.mid(slash + 1, colon < 0 ? -1 : colon - slash - 1);
    // A settle suffix after the colon marks a future; without one the position is taken as margin.
    const TickerTradingClass tradingClass = colon < 0 ? TickerTradingClass::margin : TickerTradingClass::future;
    auto made = std::make_shared<Instrument>(Ticker{brokerName_, position.symbol, base, quote, brokerName_,
                                                    TickerMarket::crypto, tradingClass, position.symbol});
    // Added to the shared list, so the next position on this symbol finds it and does not build
    // another.
    instruments_->add(made);
    return made;
}

PositionPtr CcxtBrokerConnector::convertCCXTPosition(const CCXTPosition& position) {
    const InstrumentPtr instrument = instrumentOfPosition(position);
    auto out = std::make_shared<Position>();
    // A short carries a negative quantity, on which its profit and loss rely.
    const bool isShort = position.isShort();
    out->id = positionIdOf(position);
    out->ticker = instrument->ticker();
    out->side = isShort ? PositionSide::short_ : PositionSide::long_;
    // In the base asset, as values and P&L are: contracts of contractSize each.
    const BigFloat quantity = baseQuantityOf(position);
    out->qty = isShort ? -quantity : quantity;
    out->avgEntryPrice = BigFloat::num(position.entryPrice);
    // Until the ticker's first price the exchange's own mark price and P&L stand; without
    // them the position shows no P&L. An inverse position's P&L is in the base asset, not
    // the quote currency the panel shows.
    if (position.markPrice && *position.markPrice > 0) out->currentPrice = BigFloat::num(*position.markPrice);
    if (position.unrealizedPnl && !position.inverse) out->reportedPnL = BigFloat::num(*position.unrealizedPnl);
    return out;
}

std::optional<Transaction> CcxtBrokerConnector::convertCCXTTradeToTransaction(const CCXTTrade& trade) {
    // A trade with no fee or a zero fee gives no transaction. A fee with no currency throws, and
    // fetchTradesFees logs and skips that trade.
    if (!trade.feeCost || *trade.feeCost == 0) return std::nullopt;
    if (!trade.feeCurrency) throw ServerException(QStringLiteral("A fee without currency in the trade ") + trade.id);
    // The fee is negated so that it lowers the balance; a trade with no time is dated at the
    // smallest datetime.
    return Transaction{.type = TransactionType::feeOrCommission,
                       .datetime = trade.timestamp.value_or(JsonRead::smallestDateTime()),
                       .symbol = trade.symbol,
                       .amount = BigFloat::num(-*trade.feeCost),
                       .amountCurrency = *trade.feeCurrency,
                       .notes = feesNotesPrefix + trade.id,
                       .quantity = BigFloat::zero(),
                       .sourceId = std::nullopt};
}

namespace {

// The amount keeps the sign the wrapper gives, and the currency serves as both symbol and amount
// currency.
Transaction transferOf(TransactionType type, const CCXTTransaction& t) {
    return Transaction{.type = type,
                       .datetime = t.timestamp,
                       .symbol = t.currency,
                       .amount = BigFloat::num(t.amount),
                       .amountCurrency = t.currency,
                       .notes = QString(),
                       .quantity = BigFloat::zero(),
                       .sourceId = std::nullopt};
}

}  // namespace

QCoro::Task<std::vector<Transaction>> CcxtBrokerConnector::fetchDeposits() {
    std::vector<Transaction> out;
    // No per-item handling here: any failure of the wrapper's fetch throws out of this method.
    for (const CCXTTransaction& t : co_await ccxt_->portfolio().fetchDeposits())
        out.push_back(transferOf(TransactionType::deposit, t));
    co_return out;
}

QCoro::Task<std::vector<Transaction>> CcxtBrokerConnector::fetchWithdrawals() {
    std::vector<Transaction> out;
    for (const CCXTTransaction& t : co_await ccxt_->portfolio().fetchWithdrawals())
        out.push_back(transferOf(TransactionType::withdrawal, t));
    co_return out;
}

QCoro::Task<std::vector<Transaction>> CcxtBrokerConnector::fetchTradesFees() {
    std::vector<Transaction> out;
    for (const CCXTTrade& trade : co_await ccxt_->portfolio().fetchTrades()) {
        try {
            if (auto fee = convertCCXTTradeToTransaction(trade)) out.push_back(std::move(*fee));
        } catch (const std::exception& e) {
            LogService::error(e, QStringLiteral("Skipping a trade fee of ") + brokerName_);
        }
    }
    co_return out;
}

// Runs the three fetches one after another. A failure in deposits or withdrawals fails the whole
// call, while a bad trade fee only loses that one trade.
QCoro::Task<std::vector<Transaction>> CcxtBrokerConnector::getTransactions() {
    std::vector<Transaction> out = co_await fetchDeposits();
    for (Transaction& t : co_await fetchWithdrawals()) out.push_back(std::move(t));
    for (Transaction& t : co_await fetchTradesFees()) out.push_back(std::move(t));
    co_return out;
}

}  // namespace zt
