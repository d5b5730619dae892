#pragma once

#include "core/collection/ObservableList.h"
#include "core/notices/NoticeBoard.h"
#include "core/stream/BroadcastStream.h"
#include "models/candles/CandleSticksIterator.h"
#include "models/candles/NotificationEvent.h"
#include "models/instruments/Instrument.h"
#include "models/order_requests/OrderRequest.h"
#include "models/orders/Order.h"
#include "models/orders/Position.h"
#include "models/orders/Transaction.h"
#include "models/portfolios/Portfolio.h"
#include "services/brokers/BrokerSupport.h"

#include <QImage>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace zt {

class HttpClient;

using InstrumentList = ObservableList<InstrumentPtr>;
using InstrumentListPtr = std::shared_ptr<InstrumentList>;
using OrderRequestPtr = std::shared_ptr<const OrderRequest>;

// One broker or exchange as the broker service sees it. Market operations may be asked of any
// connector; trading operations of the connected one. Failures towards the user are raised as
// ServerException; connection failures begin "Unable to connect:".
class BrokerConnector {
public:
    using CandlesCallback = std::function<void(const CandleNotificationEvent&)>;
    using TickerStatsCallback = std::function<void(const TickerStatsNotificationEvent&)>;

    virtual ~BrokerConnector() = default;

    // The broker identifier and routing key ("Binance", "Alpaca", an exchange's display name),
    // compared with Ticker::brokerId by exact text.
    virtual QString getBrokerId() const = 0;
    // True from the end of a successful connect until disconnect.
    virtual bool isConnected() const = 0;
    virtual BrokerSupport& support() = 0;
    // The authorised HTTP client; raises UnsupportedOperationError "No http client" when the
    // connector has none.
    virtual HttpClient& client() = 0;

    // The broker logo in a box of at most size x size logical pixels.
    virtual QImage getBrokerIcon(int size = 16) = 0;
    // The ticker's icon, or none.
    virtual std::optional<QImage> getSymbolIcon(const Ticker& ticker) = 0;

    // On the first call after the connector got connected, loads the instruments and hands out
    // their live list; none when not connected or when the list was already handed out.
    virtual QCoro::Task<InstrumentListPtr> initialize() = 0;
    // Authenticates, opens the streams, loads the accounts and starts polling; false when the
    // user gave no credentials.
    virtual QCoro::Task<bool> connect() = 0;
    // When connected: stops polling, closes the streams, drops the credentials.
    virtual QCoro::Task<> disconnect() = 0;
    // Whether signing in goes through the account service (the backend's OAuth 2 front, which
    // keeps the broker's client secret and the tokens). Without one such a broker cannot connect.
    virtual bool signsInThroughAccountService() const { return false; }

    virtual QCoro::Task<std::vector<Portfolio>> getPortfolios() = 0;
    virtual QCoro::Task<std::optional<Portfolio>> getPortfolio() = 0;
    virtual QCoro::Task<> setPortfolio(Portfolio portfolio) = 0;

    // The connector's one instrument of that ticker, created if missing.
    virtual InstrumentPtr findOrCreateInstrument(const Ticker& ticker) = 0;
    // Historical bars, newest first.
    virtual std::shared_ptr<AbstractCandleStickIterator> createCandlesIterator(const Ticker& ticker,
                                                                               InstrumentTimeframe timeframe) = 0;

    virtual StreamSubscription subscribeToCandlesticksUpdates(const TickerWithTimeFrame& key, CandlesCallback callback) = 0;
    virtual void unsubscribeToCandlesticksUpdates(const TickerWithTimeFrame& key, StreamSubscription& subscription) = 0;
    virtual StreamSubscription subscribeToTickerStatsUpdates(const InstrumentPtr& instrument, TickerStatsCallback callback) = 0;
    virtual void unsubscribeToTickerStatsUpdates(const InstrumentPtr& instrument, StreamSubscription& subscription) = 0;

    // A refusal raises ServerException with the broker's message.
    virtual QCoro::Task<> executeOrderRequest(OrderRequestPtr request) = 0;
    virtual QCoro::Task<> replaceOrderRequest(OrderPtr order, OrderRequestPtr request) = 0;
    virtual QCoro::Task<> cancelOrder(OrderPtr order) = 0;
    virtual QCoro::Task<> closePosition(PositionPtr position) = 0;
    virtual QCoro::Task<std::vector<PositionPtr>> fetchPositions() = 0;
    // Open and past orders of the selected account.
    virtual QCoro::Task<std::vector<OrderPtr>> fetchOrdersHistoric() = 0;
    // Deposits, withdrawals, fees and dividends.
    virtual QCoro::Task<std::vector<Transaction>> getTransactions() = 0;

    // "BrokerConnector(Binance)": the connector as the log names it.
    QString toString() const;

    // Where the connector tells what goes wrong while it lasts (streams lost, polls failing);
    // none: only the log hears of it. Set once, before connecting.
    virtual void setNotices(std::shared_ptr<NoticeBoard> notices) { notices_ = std::move(notices); }
    const std::shared_ptr<NoticeBoard>& notices() const { return notices_; }

private:
    std::shared_ptr<NoticeBoard> notices_;
};

}  // namespace zt
