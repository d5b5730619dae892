#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/http/HttpHealthReporter.h"
#include "core/http/SmartHttpClient.h"
#include "core/http/ServerFunctions.h"
#include "models/trading_context/UserTradingContext.h"
#include "services/brokers/BrokersWorkspace.h"
#include "services/brokers/binance/BinanceApiKeyPrompt.h"
#include "services/brokers/binance/BinanceBackgroundEngine.h"
#include "services/brokers/binance/BinanceSpotApi.h"
#include "services/brokers/binance/BinanceSpotWs.h"
#include "services/brokers/binance/background_engine/BinanceHistoryEngine.h"
#include "services/brokers/common/BrokerConnectorBase.h"

namespace zt {

class TradingIconsService;

// The Binance spot exchange. It signs in with an API key and secret from the API-key dialog,
// speaks to the exchange through its REST client (relayed by the backend on this thread when
// there is one, else straight to the exchange) and its streams, and owns the Binance instrument
// list. It has one account and no positions.
class BinanceBrokerConnector final : public BrokerConnectorBase {
public:
    static constexpr const char* brokerId = "Binance";
    static constexpr const char* logoImage = "images/broker_logo_binance64.png";
    static const QString unableToConnectMessage;   // "Unable to connect:"
    static const QString notConnectedMessage;      // before the first connection
    static const QString unsupportedMessage;       // positions and replacements
    // "Binance: the relay is out of reach; retrying", while relayed requests fail.
    static QString relayUnreachableNotice();
    static QString relayNoticeKey() { return QStringLiteral("Binance/relay"); }

    struct Dependencies {
        // Default: the built-in addresses.
        std::shared_ptr<BinanceBrokerSettings> settings;
        // Default: the system clock.
        std::shared_ptr<Clock> clock;
        // The REST client of this thread; default: SmartHttpClient "binance" over the relay of
        // functions, or straight to the exchange when there are none.
        std::shared_ptr<HttpClient> httpClient;
        // The backend's server functions the relay calls; none (no account service): no relay.
        std::shared_ptr<ServerFunctions> functions;
        // Of the default REST client: the network's health reporter, as the direct clients have.
        HttpHealthReporterLookup reporter;
        // The candle history's client, straight to the exchange; default: the platform's.
        std::shared_ptr<HttpClient> historyClient;
        // None: connect yields false (no dialog to ask with).
        std::shared_ptr<BinanceApiKeyPrompt> keyPrompt;
        // The workspace whose trading context the orders are kept in; none before it exists.
        const BrokersWorkspace* workspace = nullptr;
        // Shows a stream notice to the user (a brief notice); none: it is only logged.
        std::function<void(const QString& message)> showNotice;
        // Where the market streams tell whether they reach the exchange; none: only their notices.
        std::shared_ptr<StreamHealth> streamHealth;
        // Default: the engines that keep the order history and the transfers and fees in step
        // in background workers, paced by historyPacing.
        std::shared_ptr<BinanceBackgroundEngine> spotOrdersEngine;
        std::shared_ptr<BinanceBackgroundEngine> transactionsEngine;
        BinanceHistoryPacing historyPacing;
        // Ticker icons; none: no symbol icon but the broker's transparent logo.
        TradingIconsService* icons = nullptr;
    };

    BinanceBrokerConnector();
    explicit BinanceBrokerConnector(Dependencies dependencies);
    ~BinanceBrokerConnector() override;

    QString getBrokerId() const override { return QString::fromLatin1(brokerId); }
    bool isConnected() const override { return connected_; }
    HttpClient& client() override { return *httpClient_; }

    QImage getBrokerIcon(int size = 16) override;
    std::optional<QImage> getSymbolIcon(const Ticker& ticker) override;

    QCoro::Task<InstrumentListPtr> initialize() override;
    QCoro::Task<bool> connect() override;
    QCoro::Task<bool> connectWithKey();
    QCoro::Task<> disconnect() override;
    void setNotices(std::shared_ptr<NoticeBoard> notices) override;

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

    bool isLoaded() const { return loaded_; }
    bool instrumentsLoaded() const override { return loaded_; }
    const BrokerApiKey& apiKey() const { return apiKey_; }
    BinanceSpotApi& spotApi() { return *spotApi_; }
    BinanceSpotWs& spotWs() { return *spotWs_; }

private:
    InstrumentList& instrumentList() override { return *spotApi_->instruments(); }
    std::shared_ptr<HttpClient> makeRestClient(SmartHttpClient::Options options);
    QCoro::Task<> startEngines();
    QCoro::Task<> rememberKey(bool remember);
    void createHistoryEngines();
    UserTradingContext& tradingContext() const;
    void clearKey();

    Dependencies deps_;
    // The board the relay tells of its reach, shared with the requests in flight.
    std::shared_ptr<std::shared_ptr<NoticeBoard>> relayNotices_ = std::make_shared<std::shared_ptr<NoticeBoard>>();
    BrokerApiKey apiKey_;
    bool loaded_ = false;
    bool connected_ = false;
    std::shared_ptr<BinanceBrokerSettings> settings_;
    std::shared_ptr<HttpClient> httpClient_;
    std::optional<QImage> brokerIcon_;
    std::shared_ptr<BinanceServerTime> serverTime_ = std::make_shared<BinanceServerTime>();
    std::unique_ptr<BinanceSpotApi> spotApi_;
    std::unique_ptr<BinanceSpotWs> spotWs_;
};

}  // namespace zt
