#pragma once

#include "core/async/Completer.h"
#include "core/http/HttpMessages.h"
#include "core/json/Json.h"
#include "core/system/Clock.h"
#include "services/brokers/BrokersOAuth2Port.h"
#include "services/brokers/BrokersWorkspace.h"
#include "services/brokers/common/BrokerConnectorBase.h"
#include "services/brokers/settings/BrokersSettings.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zt {

class BrokerStreamSocket;
class CoinbasePeriodicUpdater;
class TradingIconsService;
class UserTradingContext;

// The Coinbase exchange through its Advanced Trade REST interface (version 3) and, for
// deposits and withdrawals, version 2; OAuth 2 through the backend relay. Products as
// instruments, portfolios with their balances, one WebSocket for live candles and tickers, a
// poller for the 24-hour reference prices, candle history, orders and transfers.
class CoinbaseBrokerConnector final : public BrokerConnectorBase {
public:
    static constexpr const char* brokerId = "Coinbase";
    static constexpr const char* logoImage = "images/broker_logo_coinbase64.png";
    // Pages read of one cursor-paged list or one account's transfers at most.
    static constexpr int maxPages = 100;

    static const QString failedToListAssetsMessage;      // "Failed to list the assets"
    static const QString failedToListPortfoliosMessage;  // "Failed to list the portfolios"
    static const QString failedToListBalancesMessage;    // "Failed to list the balances"
    static const QString noTokenResponseMessage;         // "Unable to connect - no token response."
    static const QString unableToConnectMessage;         // "Unable to connect:"
    static const QString failedToCreateOrderMessage;     // "Failed to create the order"
    static const QString failedToCancelOrderMessage;     // "Failed to cancel the order"
    static const QString failedToListOrdersMessage;      // "Failed to list the orders"
    static const QString failedToListTransactionsMessage;  // "Failed to list the transactions"
    static const QString streamClosedMessage;            // "Coinbase - Stream closed"

    struct Dependencies {
        // The REST base and the stream address are those of settings.coinbase().
        BrokersSettings settings;
        // The brokers' OAuth 2 front; none: connect answers false.
        BrokersOAuth2Port* oauth2 = nullptr;
        // The workspace whose trading context the orders are kept in; none (or no context yet):
        // orders are answered as fetched.
        const BrokersWorkspace* workspace = nullptr;
        // Ticker icons; none: the broker logo stands for every symbol.
        TradingIconsService* icons = nullptr;
        // The poller's and the stream's timers, "now" of candle pages and version-2 dates.
        std::shared_ptr<Clock> clock;
        // The client of candle pages read without a connection; default: a plain client.
        std::function<std::shared_ptr<HttpClient>()> plainHttpClient;
    };

    CoinbaseBrokerConnector();
    explicit CoinbaseBrokerConnector(Dependencies dependencies);
    ~CoinbaseBrokerConnector() override;

    QString getBrokerId() const override { return QString::fromLatin1(brokerId); }
    bool isConnected() const override { return connected_; }
    // OAuth 2 through the account service.
    bool signsInThroughAccountService() const override { return true; }
    HttpClient& client() override;

    QImage getBrokerIcon(int size = 16) override;
    std::optional<QImage> getSymbolIcon(const Ticker& ticker) override;

    QCoro::Task<InstrumentListPtr> initialize() override;
    QCoro::Task<bool> connect() override;
    QCoro::Task<> disconnect() override;

    QCoro::Task<std::vector<Portfolio>> getPortfolios() override;
    QCoro::Task<std::optional<Portfolio>> getPortfolio() override;
    QCoro::Task<> setPortfolio(Portfolio portfolio) override;

    std::shared_ptr<AbstractCandleStickIterator> createCandlesIterator(const Ticker& ticker,
                                                                       InstrumentTimeframe timeframe) override;

    QCoro::Task<> executeOrderRequest(OrderRequestPtr request) override;
    QCoro::Task<> replaceOrderRequest(OrderPtr order, OrderRequestPtr request) override;
    QCoro::Task<> cancelOrder(OrderPtr order) override;
    QCoro::Task<> closePosition(PositionPtr position) override;
    QCoro::Task<std::vector<PositionPtr>> fetchPositions() override;
    QCoro::Task<std::vector<OrderPtr>> fetchOrdersHistoric() override;
    QCoro::Task<std::vector<Transaction>> getTransactions() override;

    const InstrumentListPtr& instruments() const { return instruments_; }
    const std::optional<Portfolio>& portfolio() const { return portfolio_; }
    bool instrumentsLoaded() const override { return instrumentsLoaded_; }
    bool streamOpen() const;
    CoinbasePeriodicUpdater& periodicUpdater() { return *periodicUpdater_; }

    // The address of a path (or of a "next_uri") at the REST base. A complete address must
    // name the REST base's scheme, host and port, else ServerException: the bearer token goes
    // to the exchange only.
    QUrl restUrl(const QString& pathOrAddress) const;
    // A reply's body as a JSON object, else ServerException.
    static Json replyObject(const QByteArray& body);
    // The 5-minute stream candle as the bar of a timeframe: timed at its period start; none
    // for a timeframe that is not a whole number of 5-minute steps within a day.
    static std::optional<CandleStick> streamCandleFor(const CandleStick& candle, InstrumentTimeframe timeframe);

private:
    InstrumentList& instrumentList() override { return *instruments_; }
    // Coinbase rules without sizes until the product's arrive.
    InstrumentPtr newInstrument(const Ticker& ticker) override;
    CoinbaseBrokerSettings& settings() const { return deps_.settings.coinbase(); }
    HttpClient& restClient() const;
    QCoro::Task<Json> getObject(QUrl url, QString failure, HttpHeaders headers = {});
    // The items of every page of a cursor-paged list (first page: path without cursor).
    QCoro::Task<std::vector<Json>> getCursorPages(QString path, const char* listKey, QString failure);
    QCoro::Task<> updatePortfolioBalances(std::vector<Portfolio>& portfolios);
    QCoro::Task<> fetchTransfers(QString accountId, bool deposits);
    // Posts a new order once; a refusal raises ServerException, a lost answer OrderOutcomeUnknown.
    QCoro::Task<> sendOrder(QByteArray payload);
    // Whether the product's newest orders hold one of that client order id.
    QCoro::Task<bool> findOrder(QString productId, QString clientOrderId);

    // Stream.
    QCoro::Task<> connectStreams();
    void disconnectStreams();
    void updateChannelsWebsockets();
    void onChannelSubscribe();
    void handleChannelWS(const QString& message);
    void handleCandlesChannelWS(const Json& message);
    void handleTickersChannelWS(const Json& message);

    Dependencies deps_;
    bool connected_ = false;
    bool instrumentsLoaded_ = false;
    std::optional<QImage> brokerIcon_;
    InstrumentListPtr instruments_ = std::make_shared<InstrumentList>();
    std::optional<Portfolio> portfolio_;
    std::vector<Transaction> feeTransactions_;
    std::vector<Transaction> transferTransactions_;
    std::shared_ptr<BrokerStreamSocket> stream_;
    std::optional<Completer<bool>> streamOpening_;
    std::unique_ptr<CoinbasePeriodicUpdater> periodicUpdater_;
    // Per product, the 5-minute stream candle being formed: its start and the volume last seen.
    std::map<QString, std::pair<qint64, double>> formingCandles_;
    // What the candle iterators reach the authorised client through; none once this connector
    // is gone or while it is not connected.
    std::shared_ptr<std::function<HttpClient*()>> clientSource_;
};

}  // namespace zt
