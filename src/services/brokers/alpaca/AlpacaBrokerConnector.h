#pragma once

#include "core/json/Json.h"
#include "core/system/Clock.h"
#include "services/brokers/BrokersOAuth2Port.h"
#include "services/brokers/BrokersWorkspace.h"
#include "services/brokers/alpaca/AlpacaWS.h"
#include "services/brokers/common/BrokerConnectorBase.h"
#include "services/brokers/settings/BrokersSettings.h"

#include <functional>
#include <memory>
#include <optional>

namespace zt {

class AlpacaPeriodicUpdater;
class AlpacaStream;
class TradingIconsService;
class UserTradingContext;

// The stock and crypto broker Alpaca: OAuth 2, its assets as instruments, bars, live quotes
// over two market-data streams and snapshot polling, and trading on the paper or the live
// account (the trading base in the Alpaca settings follows the chosen account).
class AlpacaBrokerConnector final : public BrokerConnectorBase {
public:
    static constexpr const char* brokerId = "Alpaca";
    static constexpr const char* logoImage = "images/broker_logo_alpaca64.png";
    static constexpr int activitiesPageLimit = 100;

    static const QString unableToConnectMessage;       // "Unable to connect:"
    static const QString failedToListAssetsMessage;    // "Failed to list the assets"
    static const QString failedToCreateOrderMessage;   // "Failed to create the order: "
    static const QString failedToUpdateOrderMessage;   // "Failed to update the order: "
    static const QString failedToDeleteOrderMessage;   // "Failed to delete the order"
    static const QString failedToClosePositionMessage; // "Failed to close the position"
    static const QString failedToListOrdersMessage;    // "Failed to the list of orders"

    struct Dependencies {
        // Shared with the other services: setPortfolio moves the Alpaca trading base in place.
        BrokersSettings settings;
        // The brokers' OAuth 2 front; none: connect answers false.
        BrokersOAuth2Port* oauth2 = nullptr;
        // The workspace whose trading context the orders are kept in; none (or no context yet):
        // orders are answered as fetched.
        const BrokersWorkspace* workspace = nullptr;
        // Ticker icons; none: the broker logo stands for every symbol.
        TradingIconsService* icons = nullptr;
        // The poller's and the streams' timers, and the time of position ids.
        std::shared_ptr<Clock> clock;
        // The client of bar requests made without a connection; default: a plain client.
        std::function<std::shared_ptr<HttpClient>()> plainHttpClient;
        // Shows a stream error to the user (a brief notice); none: the error is only logged.
        std::function<void(const QString& message)> showNotice;
    };

    AlpacaBrokerConnector();
    explicit AlpacaBrokerConnector(Dependencies dependencies);
    ~AlpacaBrokerConnector() override;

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

    const InstrumentListPtr& instruments() const { return instruments_; }
    const std::optional<Portfolio>& portfolio() const { return portfolio_; }
    const std::vector<Portfolio>& portfolios() const { return portfolios_; }
    bool instrumentsLoaded() const override { return instrumentsLoaded_; }
    AlpacaDataStreamState stocksStreamState() const;
    AlpacaDataStreamState cryptosStreamState() const;
    AlpacaPeriodicUpdater& periodicUpdater() { return *periodicUpdater_; }

private:
    InstrumentList& instrumentList() override { return *instruments_; }
    AlpacaBrokerSettings& settings() const { return deps_.settings.alpaca(); }
    HttpClient& restClient() const;
    QString tradingUrl(const QString& path) const;

    // Streams.
    QCoro::Task<> connectStreams();
    void disconnectStreams();
    void handleFrame(AlpacaStream& stream, const QString& frame);
    void handleMessage(AlpacaStream& stream, const Json& message);
    void authenticate(AlpacaStream& stream);
    void fallBackToSnapshots(AlpacaStream& stream);
    void updateChannelsWebsockets();
    void onReceiveWSData(const Json& message);
    void onCandlesticksChannelSubscribe();

    // Trading.
    QCoro::Task<std::vector<OrderPtr>> fetchBrokerOrders();
    // Posts a new order once; a refusal raises ServerException, a lost answer OrderOutcomeUnknown.
    QCoro::Task<> sendOrder(QByteArray body);
    // Patches an order with its replacement once, likewise.
    QCoro::Task<> sendReplacement(QUrl url, QByteArray body);
    // Whether the broker knows an order of that client order id.
    QCoro::Task<bool> findOrder(QString clientOrderId);
    std::optional<InstrumentPtr> matchInstrument(const Json& item) const;

    Dependencies deps_;
    bool connected_ = false;
    QString accessToken_;
    std::optional<QImage> brokerIcon_;
    std::unique_ptr<AlpacaStream> stocksChannel_;
    std::unique_ptr<AlpacaStream> cryptosChannel_;
    std::vector<Portfolio> portfolios_;
    std::optional<Portfolio> portfolio_;
    InstrumentListPtr instruments_ = std::make_shared<InstrumentList>();
    bool instrumentsLoaded_ = false;
    std::unique_ptr<AlpacaPeriodicUpdater> periodicUpdater_;
    // What the candle iterators reach the authorised client through; it answers none once this
    // connector is gone.
    std::shared_ptr<std::function<HttpClient*()>> clientSource_;
};

}  // namespace zt
