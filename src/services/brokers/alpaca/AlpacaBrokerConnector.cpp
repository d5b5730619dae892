/*
 * Connects to Alpaca through the OAuth 2 front, then opens the stock and crypto streams, reads the
 * chosen account and starts the poller, in that order; disconnecting undoes them in reverse. Both
 * streams pass their frames to handleFrame, and the first candle listener of a key calls
 * onCandlesticksChannelSubscribe. Account reads, asset loading and bar iterators all go through
 * the OAuth 2 client, so they need oauth2 set. Asset loading updates instruments already in the
 * list and adds new ones. The trading base URL in the shared Alpaca settings follows the chosen
 * paper or live account.
 */
#include "services/brokers/alpaca/AlpacaBrokerConnector.h"

#include "core/http/HttpClient.h"
#include "core/http/SmartHttpClient.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "services/brokers/alpaca/AlpacaCandleSticksIterator.h"
#include "core/json/JsonRead.h"
#include "services/brokers/alpaca/AlpacaPeriodicUpdater.h"
#include "services/brokers/alpaca/AlpacaRESTApi.h"
#include "services/brokers/alpaca/AlpacaStream.h"
#include "services/brokers/icons/TradingIconsService.h"

#include <unordered_map>

namespace zt {

const QString AlpacaBrokerConnector::unableToConnectMessage = QStringLiteral("Unable to connect:");
const QString AlpacaBrokerConnector::failedToListAssetsMessage = QStringLiteral("Failed to list the assets");
const QString AlpacaBrokerConnector::failedToCreateOrderMessage = QStringLiteral("Failed to create the order: ");
const QString AlpacaBrokerConnector::failedToUpdateOrderMessage = QStringLiteral("Failed to update the order: ");
const QString AlpacaBrokerConnector::failedToDeleteOrderMessage = QStringLiteral("Failed to delete the order");
const QString AlpacaBrokerConnector::failedToClosePositionMessage = QStringLiteral("Failed to close the position");
const QString AlpacaBrokerConnector::failedToListOrdersMessage = QStringLiteral("Failed to the list of orders");

AlpacaBrokerConnector::AlpacaBrokerConnector() : AlpacaBrokerConnector(Dependencies{}) {}

AlpacaBrokerConnector::AlpacaBrokerConnector(Dependencies dependencies)
    : BrokerConnectorBase(true), deps_(std::move(dependencies)) {
    // Missing clock and plain-client factory are filled in, so later code never checks them for
    // none.
    if (!deps_.clock) deps_.clock = Clock::system();
    if (!deps_.plainHttpClient)
        deps_.plainHttpClient = [] { return std::make_shared<SmartHttpClient>(QStringLiteral("alpaca")); };
    stocksChannel_ = std::make_unique<AlpacaStream>(QStringLiteral("stocks"), deps_.clock);
    cryptosChannel_ = std::make_unique<AlpacaStream>(QStringLiteral("crypto"), deps_.clock);
    stocksChannel_->setOnFrame([this](const QString& frame) { handleFrame(*stocksChannel_, frame); });
    cryptosChannel_->setOnFrame([this](const QString& frame) { handleFrame(*cryptosChannel_, frame); });
    // The channel and key are ignored: any new candle channel triggers the same subscribe step.
    candlesNotifier().onChannelSubscribe = [this](CandlesNotifier::Channel&, const TickerWithTimeFrame&) {
        onCandlesticksChannelSubscribe();
    };
    periodicUpdater_ = std::make_unique<AlpacaPeriodicUpdater>(*this, tickerStatsNotifier(), candlesNotifier(),
                                                               instruments_, deps_.settings, deps_.clock);
    // Candle iterators share this function and get a client only while connected with an OAuth 2
    // front; otherwise they get none.
    clientSource_ = std::make_shared<std::function<HttpClient*()>>(
        [this]() -> HttpClient* { return connected_ && deps_.oauth2 ? &deps_.oauth2->client() : nullptr; });
}

void AlpacaBrokerConnector::setNotices(std::shared_ptr<NoticeBoard> notices) {
    BrokerConnector::setNotices(notices);
    stocksChannel_->setNotices(notices, QStringLiteral("Alpaca: live stock data lost; reconnecting"));
    cryptosChannel_->setNotices(notices, QStringLiteral("Alpaca: live crypto data lost; reconnecting"));
}

AlpacaBrokerConnector::~AlpacaBrokerConnector() {
    *clientSource_ = nullptr;
    // The poller goes first, so no cycle reaches this connector while its streams are torn down.
    periodicUpdater_.reset();
    stocksChannel_.reset();
    cryptosChannel_.reset();
}

HttpClient& AlpacaBrokerConnector::client() {
    // Needs only the OAuth 2 front, not a live connection; unlike restClient it raises
    // UnsupportedOperationError.
    if (!deps_.oauth2) throw UnsupportedOperationError("No http client");
    return deps_.oauth2->client();
}

HttpClient& AlpacaBrokerConnector::restClient() const {
    if (!deps_.oauth2) throw ServerException(QStringLiteral("You're not connected to a broker"));
    return deps_.oauth2->client();
}

QString AlpacaBrokerConnector::tradingUrl(const QString& path) const {
    return settings().tradingUrl + path;
}

QImage AlpacaBrokerConnector::getBrokerIcon(int size) {
    // The logo is loaded once at logo size and rescaled for each requested size.
    if (!brokerIcon_)
        brokerIcon_ = TradingIconsService::brokerLogo(QString::fromLatin1(logoImage), TradingIconsService::logoSize);
    return TradingIconsService::scaledLogo(*brokerIcon_, size);
}

std::optional<QImage> AlpacaBrokerConnector::getSymbolIcon(const Ticker& ticker) {
    // A ticker without its own icon falls back to the 16-pixel broker logo.
    return TradingIconsService::symbolImage(deps_.icons, ticker, getBrokerIcon(16));
}

QCoro::Task<bool> AlpacaBrokerConnector::connect() {
    // Each step must succeed before the next; connected_ is set only after the account is read, so
    // the poller never starts on a half-open connection.
    if (!deps_.oauth2) co_return false;
    std::exception_ptr failure;
    try {
        accessToken_ = co_await deps_.oauth2->connect(QString::fromLatin1(brokerId), settings(), false);
        co_await connectStreams();
        co_await getPortfolio();
        connected_ = true;
        periodicUpdater_->start();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return true;
    // What the failed attempt opened is closed again; the stored token stays for the next try.
    disconnectStreams();
    accessToken_.clear();
    connected_ = false;
    // The cause's text follows the fixed prefix, e.g. "Unable to connect:" plus the OAuth 2 error.
    throw ServerException(unableToConnectMessage + errorText(failure));
}

QCoro::Task<> AlpacaBrokerConnector::disconnect() {
    if (!connected_) co_return;
    // Awaited first, so no poll runs while the streams close; a failing OAuth 2 disconnect is
    // raised only after the local state is reset.
    co_await periodicUpdater_->stop();
    disconnectStreams();
    std::exception_ptr failure;
    try {
        co_await deps_.oauth2->disconnect();
    } catch (...) {
        failure = std::current_exception();
    }
    accessToken_.clear();
    connected_ = false;
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<std::vector<Portfolio>> AlpacaBrokerConnector::getPortfolios() {
    // Cleared first: a failed request leaves an empty list, not the previous one.
    portfolios_.clear();
    HttpClient& client = restClient();
    // Both accounts are read from their own base URLs, whichever one is selected.
    Portfolio paper = co_await AlpacaRESTApi::getUserAccount(client, settings().paperTradingUrl);
    Portfolio live = co_await AlpacaRESTApi::getUserAccount(client, settings().liveTradingUrl);
    portfolios_ = {paper, live};
    co_return std::vector<Portfolio>(portfolios_);
}

QCoro::Task<std::optional<Portfolio>> AlpacaBrokerConnector::getPortfolio() {
    // Reads whichever account the trading URL currently selects, and keeps it.
    portfolio_ = co_await AlpacaRESTApi::getUserAccount(restClient(), settings().tradingUrl);
    co_return std::optional<Portfolio>(portfolio_);
}

QCoro::Task<> AlpacaBrokerConnector::setPortfolio(Portfolio portfolio) {
    // Ids starting with "PA" count as paper. With an account chosen, only a switch between paper
    // and live goes on; with none chosen, it always does.
    const auto isPaper = [](const Portfolio& p) { return p.id.startsWith(QLatin1String("PA")); };
    if (portfolio_ && isPaper(*portfolio_) == isPaper(portfolio)) co_return;
    // Streams close before the trading base moves and reopen on the new one.
    if (connected_) disconnectStreams();
    settings().selectTradingUrl(portfolio.id);
    portfolio_ = portfolio;
    if (connected_) co_await connectStreams();
}

QCoro::Task<InstrumentListPtr> AlpacaBrokerConnector::initialize() {
    // Runs once after connecting; before that, and on any later call, it answers an empty pointer.
    if (!connected_ || instrumentsLoaded_) co_return InstrumentListPtr{};
    instrumentsLoaded_ = true;
    const HttpResponse response = co_await restClient().get(QUrl(tradingUrl(QStringLiteral("v2/assets"))));
    if (response.statusCode != 200) throw ServerException(failedToListAssetsMessage);
    const Json assets = JsonReply::parseList(response.body, QStringLiteral("Alpaca"));
    // Existing instruments are keyed by ticker so the assets refresh them in place instead of
    // adding duplicates.
    std::unordered_map<Ticker, InstrumentPtr> known;
    for (const InstrumentPtr& instrument : *instruments_) known.emplace(instrument->ticker(), instrument);
    InstrumentList::NotificationsLock hold(*instruments_);
    for (const Json& asset : assets) {
        try {
            const std::optional<Ticker> ticker = AlpacaRESTApi::decodeTicker(asset);
            if (!ticker) continue;
            if (const auto found = known.find(*ticker); found != known.end()) {
                AlpacaRESTApi::analyzeInstrument(*found->second, asset);
                continue;
            }
            auto instrument = std::make_shared<Instrument>(*ticker);
            // A new asset is added only when its analysis accepts it.
            if (!AlpacaRESTApi::analyzeInstrument(*instrument, asset)) continue;
            known.emplace(*ticker, instrument);
            instruments_->add(instrument);
        } catch (const std::exception& error) {
            // One malformed asset is left out; the others load.
            LogService::error(error, QStringLiteral("Alpaca asset skipped: ") +
                                         JsonReply(asset).textOrNone("id").value_or(QStringLiteral("(no id)")));
        }
    }
    co_return InstrumentListPtr(instruments_);  // a copy: co_return moves from a member
}

std::shared_ptr<AbstractCandleStickIterator> AlpacaBrokerConnector::createCandlesIterator(const Ticker& ticker,
                                                                                          InstrumentTimeframe timeframe) {
    // The iterator gets the shared client source and the plain-client factory, so it can fetch
    // bars with or without a connection.
    return std::make_shared<AlpacaCandleSticksIterator>(clientSource_, deps_.plainHttpClient, deps_.settings, ticker,
                                                        timeframe);
}

}  // namespace zt
