#pragma once

#include "services/brokers/common/BrokerConnectorBase.h"

namespace zt {

// A connector that keeps one instrument per ticker and its two subscription hubs, but cannot
// connect yet: connect answers false, initialize hands out nothing, history is the invalid
// iterator, and trading requests are refused. Stored watch lists and charts of its broker
// keep reading. Connectors of their own replace it broker by broker.
class BasicBrokerConnector : public BrokerConnectorBase {
public:
    // "You're not connected to a broker": the refusal of a trading request.
    static const QString notConnectedMessage;
    // "No http client"
    static const QString noHttpClientMessage;

    explicit BasicBrokerConnector(QString brokerId, bool supportPositions = true);

    QString getBrokerId() const override { return brokerId_; }
    bool isConnected() const override { return false; }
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

    // Never loaded: every ticker asked for joins the list.
    bool instrumentsLoaded() const override { return false; }
    const InstrumentListPtr& instruments() const { return instruments_; }
    TickerStatsNotifier& tickerStats() { return tickerStatsNotifier(); }
    CandlesNotifier& candles() { return candlesNotifier(); }

protected:
    InstrumentList& instrumentList() override { return *instruments_; }
    InstrumentPtr newInstrument(const Ticker& ticker) override;

private:
    QString brokerId_;
    InstrumentListPtr instruments_ = std::make_shared<InstrumentList>();
};

}  // namespace zt
