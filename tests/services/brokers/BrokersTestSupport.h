#pragma once

#include "core/async/Completer.h"
#include "core/result/ServerException.h"
#include "services/brokers/BasicBrokerConnector.h"
#include "services/brokers/BrokerExperience.h"
#include "services/brokers/WebSocketChannel.h"
#include "services/brokers/common/OrderOutcome.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <string>
#include <vector>

namespace zt::test {

template <typename T>
T await(QCoro::Task<T> task) {
    auto outcome = startTask(std::move(task));
    EXPECT_TRUE(pumpUntil([&] { return outcome->done; }));
    return outcome->get();
}

// Runs the task to its end, moving the fake clock over each pause it waits in; the message of
// the ServerException it raised ("" when none).
inline QString failureOnClock(QCoro::Task<> task, FakeClock& clock, int limitMs = 5000) {
    auto outcome = startTask(std::move(task));
    EXPECT_TRUE(pumpUntil([&] {
        if (!outcome->done && clock.hasPendingSleep()) clock.advanceToNextSleep();
        return outcome->done;
    }, limitMs));
    try {
        outcome->get();
    } catch (const ServerException& error) {
        return error.toString();
    }
    return QString();
}

// Delivers what the broadcast streams posted.
inline void deliver() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

inline Ticker tickerOf(const QString& broker, const QString& symbol) {
    Ticker t;
    t.brokerId = broker;
    t.symbol = symbol;
    return t;
}

// A connector driven by the test: what it answers is set in its fields, what it was asked is
// recorded, in order, in a log it may share with other connectors. Its answers are copies:
// QCoro's co_return moves from a non-const lvalue, which would empty the fields.
class FakeConnector final : public BasicBrokerConnector {
public:
    explicit FakeConnector(QString brokerId, std::shared_ptr<std::vector<std::string>> log = nullptr)
        : BasicBrokerConnector(std::move(brokerId)), log(log ? std::move(log) : std::make_shared<std::vector<std::string>>()) {}

    // connect
    bool connectAnswer = true;
    std::optional<QString> connectError;
    std::optional<Completer<bool>> connectGate;  // connect waits for it when set
    // accounts: the connector chooses the first one while connecting
    std::vector<Portfolio> portfolios;
    std::optional<Portfolio> selected;
    std::optional<Completer<bool>> portfolioGate;  // getPortfolio waits for it when set
    std::optional<QString> portfolioError;         // raised by getPortfolio
    // initialize
    std::optional<QString> initializeError;
    int initializeCalls = 0;
    // trading
    std::vector<OrderPtr> ordersToFetch;
    std::vector<PositionPtr> positionsToFetch;
    std::optional<QString> refusal;  // raised by execute and replace
    std::optional<QString> otherError;  // raised by execute and replace as a std::runtime_error
    std::optional<Completer<bool>> executeGate;  // execute and replace wait for it when set
    bool statusUnknown = false;      // execute and replace end as an order of unknown status
    std::vector<OrderRequestPtr> executed;
    std::vector<std::pair<OrderPtr, OrderRequestPtr>> replaced;
    std::vector<OrderPtr> cancelled;
    std::vector<PositionPtr> closed;
    int fetchOrdersCalls = 0;
    int fetchPositionsCalls = 0;
    std::optional<Completer<bool>> fetchGate;  // both fetches wait for it when set
    std::optional<QString> fetchError;         // raised by both fetches
    std::shared_ptr<std::vector<std::string>> log;
    // history; the invalid iterator when none
    std::function<std::shared_ptr<AbstractCandleStickIterator>(const Ticker&, InstrumentTimeframe)> makeIterator;
    // the symbol icon; none when unset
    std::optional<QImage> symbolIcon;
    // the broker logo; a transparent square when unset
    std::optional<QImage> brokerLogo;

    bool connected = false;
    bool handedOut = false;

    bool isConnected() const override { return connected; }
    // Whether it stands for a broker that signs in through the account service (OAuth 2).
    bool throughAccountService = false;
    bool signsInThroughAccountService() const override { return throughAccountService; }

    // An instrument listed by this connector, with the given actions as its own rule.
    InstrumentPtr list(const QString& symbol, std::vector<InstrumentFeaturesAction> actions = {}) {
        auto rule = std::make_shared<InstrumentFeaturesRule>();
        rule->allowedActionsList = std::move(actions);
        auto instrument = std::make_shared<Instrument>(tickerOf(getBrokerId(), symbol),
                                                       std::make_shared<TickerFeatures>(nullptr, rule));
        instruments()->add(instrument);
        return instrument;
    }

    std::shared_ptr<AbstractCandleStickIterator> createCandlesIterator(const Ticker& ticker,
                                                                       InstrumentTimeframe timeframe) override {
        if (makeIterator) return makeIterator(ticker, timeframe);
        return BasicBrokerConnector::createCandlesIterator(ticker, timeframe);
    }
    std::optional<QImage> getSymbolIcon(const Ticker&) override { return symbolIcon; }
    QImage getBrokerIcon(int size = 16) override {
        return brokerLogo ? brokerLogo->scaled(size, size) : BasicBrokerConnector::getBrokerIcon(size);
    }

    QCoro::Task<bool> connect() override {
        record("connect+");
        if (connectGate) co_await connectGate->future();
        record("connect-");
        if (connectError) throw ServerException(*connectError);
        connected = connectAnswer;
        if (connected && !portfolios.empty()) selected = portfolios.front();
        co_return connected;
    }
    QCoro::Task<> disconnect() override {
        record("disconnect");
        connected = false;
        handedOut = false;
        co_return;
    }
    QCoro::Task<InstrumentListPtr> initialize() override {
        ++initializeCalls;
        if (initializeError) throw ServerException(*initializeError);
        if (!connected || handedOut) co_return InstrumentListPtr{};
        handedOut = true;
        co_return instruments();
    }
    QCoro::Task<std::vector<Portfolio>> getPortfolios() override { co_return std::vector<Portfolio>(portfolios); }
    QCoro::Task<std::optional<Portfolio>> getPortfolio() override {
        if (portfolioGate) co_await portfolioGate->future();
        if (portfolioError) throw ServerException(*portfolioError);
        co_return std::optional<Portfolio>(selected);
    }
    QCoro::Task<> setPortfolio(Portfolio portfolio) override {
        record("setPortfolio " + portfolio.id.toStdString());
        selected = portfolio;
        co_return;
    }
    QCoro::Task<> executeOrderRequest(OrderRequestPtr request) override {
        record("execute");
        if (executeGate) co_await executeGate->future();
        if (refusal) throw ServerException(*refusal);
        if (otherError) throw std::runtime_error(otherError->toStdString());
        if (statusUnknown) throw OrderStatusUnknownError();
        executed.push_back(request);
        co_return;
    }
    QCoro::Task<> replaceOrderRequest(OrderPtr order, OrderRequestPtr request) override {
        record("replace");
        if (executeGate) co_await executeGate->future();
        if (refusal) throw ServerException(*refusal);
        if (otherError) throw std::runtime_error(otherError->toStdString());
        if (statusUnknown) throw OrderStatusUnknownError();
        replaced.emplace_back(order, request);
        co_return;
    }
    QCoro::Task<> cancelOrder(OrderPtr order) override {
        record("cancel");
        cancelled.push_back(order);
        co_return;
    }
    QCoro::Task<> closePosition(PositionPtr position) override {
        record("close");
        closed.push_back(position);
        co_return;
    }
    QCoro::Task<std::vector<OrderPtr>> fetchOrdersHistoric() override {
        ++fetchOrdersCalls;
        if (fetchGate) co_await fetchGate->future();
        if (fetchError) throw ServerException(*fetchError);
        co_return std::vector<OrderPtr>(ordersToFetch);
    }
    QCoro::Task<std::vector<PositionPtr>> fetchPositions() override {
        ++fetchPositionsCalls;
        if (fetchGate) co_await fetchGate->future();
        if (fetchError) throw ServerException(*fetchError);
        co_return std::vector<PositionPtr>(positionsToFetch);
    }

    void record(const std::string& what) { log->push_back(what + " " + getBrokerId().toStdString()); }
};

// The experience service as the broker service sees it.
class FakeExperience final : public BrokerExperience {
public:
    std::vector<std::string> calls;
    QCoro::Task<> onBrokerConnected() override {
        calls.push_back("connected");
        co_return;
    }
    QCoro::Task<> onBrokerDisconnected(QString brokerId) override {
        calls.push_back("disconnected " + brokerId.toStdString());
        co_return;
    }
};

// A channel socket that records how it was closed.
class FakeSocket final : public WebSocketChannel {
public:
    std::vector<int> closeCodes;
    void close(int code) override { closeCodes.push_back(code); }
};

inline OrderPtr order(const Ticker& ticker, OrderStatus status, qint64 updatedMs) {
    OrderData data;
    data.ticker = ticker;
    data.orderId = QString::number(updatedMs);
    data.status = status;
    data.updatedTime = QDateTime::fromMSecsSinceEpoch(updatedMs);
    return std::make_shared<const Order>(data);
}

inline PositionPtr position(const Ticker& ticker, const char* price = "0") {
    auto p = std::make_shared<Position>();
    p->id = ticker.symbol;
    p->ticker = ticker;
    p->qty = BigFloat::num(1);
    p->currentPrice = BigFloat::parse(price);
    return p;
}

}  // namespace zt::test
