#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "core/json/Json.h"
#include "services/brokers/auth_api/BrokerApiKey.h"
#include "services/brokers/ccxt/wrapper/CCXTWrapper.h"
#include "services/brokers/ccxt/wrapper/models/CCXTAccountModels.h"
#include "services/brokers/ccxt/wrapper/models/CCXTMarketModels.h"
#include "services/brokers/common/BrokerConnectorBase.h"

class QSettings;

namespace zt {

class TradingIconsService;

class CcxtPeriodicUpdater;

// One row of the exchange table.
struct CcxtBrokerInfo {
    QString name;    // display name and broker id
    QString ccxtId;  // the library's exchange id
    bool withPassphrase = false;
    bool withSandbox = false;
    QString site;    // the default of the exchange's site setting (see siteUrlKey)
};

// An exchange served through the CCXT library, which runs in a Node.js process of its own
// (started at the first connection or the first candle page). It loads the exchange's markets
// as instruments, polls ticker statistics and live bars, reads candle history, offers one
// portfolio, places, cancels and lists orders, lists and closes positions where the exchange
// has them, and lists deposits, withdrawals and trade fees.
class CcxtBrokerConnector final : public BrokerConnectorBase {
public:
    // The exchanges, in registration order: OKX, MyOKX, KuCoin, Kraken, Bitget, Bybit, Bitfinex.
    static const QStringList exchangeNames;
    static const QString unableToConnectMessage;    // "Unable to connect:"
    static const QString noEditionMessage;          // editing is refused
    static const QString tickerNotFoundMessage;     // "Ticker not found for symbol: "
    static const QString feesNotesPrefix;           // "Fees for the trade: "
    static const QString positionNotOpenMessage;    // "No open position of " + the symbol
    // The library's precision modes.
    static constexpr int decimalPlaces = 2;
    static constexpr int significantDigits = 3;
    static constexpr int tickSize = 4;
    // Step of a size the market does not give.
    static constexpr double defaultStep = 1e-8;

    struct Dependencies {
        // The API-key dialog; none: connect answers false.
        AuthApiPrompt* keyPrompt = nullptr;
        // The library bundle, the exchange's API address, the runtime's limits and the clock.
        CCXTBridgeOptions bridge;
        // Ticker icons; none: the exchange's logo stands for every symbol.
        TradingIconsService* icons = nullptr;
        // The exchange's site, where the API-key dialog sends users without an account; empty:
        // the table's default.
        QString siteUrl;
    };

    // The eleven rows of the exchange table, in order.
    static const std::vector<CcxtBrokerInfo>& brokersInfo();
    // The settings key of an exchange's API address ("ccxt_okx_api_url").
    static QString apiUrlKey(const QString& name);
    // The settings key of an exchange's site ("ccxt_okx_site_url").
    static QString siteUrlKey(const QString& name);
    // The exchange's site from its setting; the table's default when unset or not a full URL.
    static QString siteUrl(const QSettings& settings, const QString& name);

    // Raises std::invalid_argument for a name outside the table. Starts nothing.
    explicit CcxtBrokerConnector(QString name);
    CcxtBrokerConnector(QString name, Dependencies dependencies);
    ~CcxtBrokerConnector() override;

    QString getBrokerId() const override { return brokerName_; }
    bool isConnected() const override { return connected_; }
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

    // Record conversions. An order of a symbol outside the instruments converts to none; a
    // position of a market outside them gets an instrument of its own in the list.
    std::optional<OrderPtr> convertCCXTOrderToOrder(const CCXTOrder& order) const;
    PositionPtr convertCCXTPosition(const CCXTPosition& position);
    // A position's id: the exchange's, else its symbol and side.
    static QString positionIdOf(const CCXTPosition& position);
    // A position's size in the base asset (unsigned): its contracts times their size.
    static BigFloat baseQuantityOf(const CCXTPosition& position);
    static std::optional<Transaction> convertCCXTTradeToTransaction(const CCXTTrade& trade);

    const InstrumentListPtr& instruments() const { return instruments_; }
    const Json& exchangeInfo() const { return exchangeInfo_; }
    const RulePtr& brokerRule() const { return brokerRule_; }
    CCXTWrapper& ccxt() { return *ccxt_; }
    bool instrumentsLoaded() const override { return instrumentsLoaded_; }
    CcxtPeriodicUpdater& periodicUpdater() { return *periodicUpdater_; }

    // The broker rule, timeframes and instrument rules read from the exchange's properties.
    void analyzeConnection();
    // The rule of one market under the exchange's precision mode and time-in-force features. A
    // linear contract market's sizes are in the base asset, as the ticket counts.
    RulePtr instrumentRule(const CCXTMarket& market) const;
    // The contract of a swap's or future's symbol, as the loaded markets give it; none for spot.
    const CCXTContract* contractOf(const QString& symbol) const;

private:
    InstrumentList& instrumentList() override { return *instruments_; }
    const CcxtBrokerInfo& info() const;
    Clock& clock() const { return *deps_.bridge.clock; }
    QCoro::Task<std::vector<Transaction>> fetchDeposits();
    QCoro::Task<std::vector<Transaction>> fetchWithdrawals();
    QCoro::Task<std::vector<Transaction>> fetchTradesFees();
    std::optional<double> stepOf(const std::optional<double>& precision) const;
    InstrumentPtr instrumentOfPosition(const CCXTPosition& position);
    // An order's amount or filled amount in the base asset: contracts on a contract market.
    BigFloat orderBaseQuantity(const CCXTOrder& order, double amount) const;

    QString brokerName_;
    Dependencies deps_;
    std::shared_ptr<CCXTWrapper> ccxt_;
    bool connected_ = false;
    bool instrumentsLoaded_ = false;
    bool sandbox_ = false;
    Json exchangeInfo_ = Json::object();
    RulePtr brokerRule_;
    InstrumentListPtr instruments_ = std::make_shared<InstrumentList>();
    std::unique_ptr<CcxtPeriodicUpdater> periodicUpdater_;
    std::optional<Portfolio> portfolio_;
    std::optional<QImage> brokerIcon_;
    // The contract markets' contracts by symbol, from the markets loaded.
    std::unordered_map<QString, CCXTContract> contracts_;
};

}  // namespace zt
