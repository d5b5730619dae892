#pragma once

#include "core/async/AsyncMutex.h"
#include "core/enums/EnumInfo.h"
#include "core/stream/BroadcastStream.h"
#include "models/user_context/UserContext.h"
#include "services/brokers/BrokerConnector.h"
#include "services/brokers/BrokerExperience.h"
#include "services/brokers/BrokersServiceMarket.h"
#include "services/brokers/BrokersServiceTrading.h"
#include "services/brokers/BrokersWorkspace.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace zt {

// onPortfolioChanged: the current broker's selected account is another one now.
ZT_ENUM(BrokersServiceEventType, onConnected, onDisconnected, onPortfolioChanged)

// The single entry to market data and trading. It holds the broker connectors in registration
// order, at most one of which is current (the broker the user is connected to); its market side
// routes by the ticker's broker, its trading side goes to the current connector.
//
// Connecting and disconnecting run one at a time: one asked for while another runs starts
// after it, so two authorisations never interleave and the last call decides.
class BrokersService {
public:
    static const QString connectFirstMessage;       // "Please, connect to a broker before placing an order."
    static const QString notConnectedMessage;       // "You're not connected to a broker"
    static const QString cannotPlaceMessage;        // "The current broker cannot place an order for this instrument"
    static const QString cannotEditMessage;         // "The current broker cannot edit an order for this instrument"
    static const QString noSuchInstrumentMessage;   // "No such instrument available anymore"
    static const QString noOrderEditionMessage;     // "This instrument do not support order edition"
    static const QString initializeFailedMessage;   // "Unable to initialize broker connector:"

    struct Dependencies {
        // Times broker connections for analytics; none: nothing is reported.
        BrokerExperience* experience = nullptr;
        // The workspace, whose broker contexts keep the account chosen at each broker; none
        // (or a null context) before it is loaded.
        const BrokersWorkspace* workspace = nullptr;
        // Where the connectors tell what goes wrong while it lasts; none: only logged.
        std::shared_ptr<NoticeBoard> notices;
    };

    explicit BrokersService(Dependencies dependencies);
    ~BrokersService();
    BrokersService(const BrokersService&) = delete;
    BrokersService& operator=(const BrokersService&) = delete;

    // Appends a connector; connectors are added before setup and never removed.
    void addConnector(std::unique_ptr<BrokerConnector> connector);
    // Binds the market and trading sides to this service.
    void setup();

    const std::vector<std::unique_ptr<BrokerConnector>>& connectors() const { return connectors_; }
    BrokerConnector* currentConnector() const { return currentConnector_; }
    BrokersServiceMarket& market() { return *market_; }
    const BrokersServiceMarket& market() const { return *market_; }
    // The market side to share with what outlives no service but holds it by pointer (the
    // candle series factory); once the service is gone it serves no broker.
    const std::shared_ptr<BrokersServiceMarket>& sharedMarket() const { return market_; }
    BrokersServiceTrading& trading() { return trading_; }
    BroadcastStream<BrokersServiceEventType>& events() { return events_; }

    // Disconnects the current broker, connects the first connector of brokerId, restores the
    // account chosen at an earlier connection, loads the instruments and refreshes trading.
    // Errors of connect reach the caller with no broker current.
    QCoro::Task<> connectBroker(QString brokerId);
    // Disconnects the current broker and emits onDisconnected; nothing without one.
    QCoro::Task<> disconnectBroker();
    // Adds each connector's instrument list, the first time it hands it out, to the market's
    // list; a failing connector is logged and the others go on.
    QCoro::Task<> initializeConnectors();

    QCoro::Task<std::vector<Portfolio>> getPortfolios();
    QCoro::Task<std::optional<Portfolio>> getPortfolio();
    // Selects the account and remembers it in the workspace's broker context. When it is
    // another account than the selected one, the orders and positions are fetched again and
    // onPortfolioChanged follows, so that what listens reads the new account's.
    QCoro::Task<> setPortfolio(Portfolio portfolio);

    // Emits onConnected; the broker selection calls it after a successful connectBroker.
    void notifyConnected();

    // Why no order form may open for the ticker, or none when it may.
    std::optional<QString> canPlaceOrder(const Ticker& ticker) const;
    std::optional<QString> canEditOrder(const Ticker& ticker) const;

    // Waits for a connection in progress, then disconnects the current broker (no events).
    QCoro::Task<> shutdown();

private:
    std::optional<QString> connectionProblem() const;
    UserContextPtr userContext() const;
    QCoro::Task<> restorePortfolio(BrokerConnector& connector);
    // The current connector changed: its selected account is not known yet.
    void forgetSelectedPortfolio();
    // Writes the account into the workspace's broker context of the connector's broker.
    void rememberPortfolio(const BrokerConnector& connector, const QString& portfolioId);

    Dependencies deps_;
    std::vector<std::unique_ptr<BrokerConnector>> connectors_;
    BrokerConnector* currentConnector_ = nullptr;
    std::shared_ptr<BrokersServiceMarket> market_ = std::make_shared<BrokersServiceMarket>();
    BrokersServiceTrading trading_;
    BroadcastStream<BrokersServiceEventType> events_;
    AsyncMutex connection_;
    // The id of the current connector's selected account as last seen here (chosen, restored
    // or answered by getPortfolio); none when not known. selections_ counts the changes of
    // connector and account, so that an answer asked for before one is not taken for news.
    std::optional<QString> selectedPortfolioId_;
    quint64 selections_ = 0;
};

}  // namespace zt
