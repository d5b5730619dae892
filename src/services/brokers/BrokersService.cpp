/*
 * Implements the broker service. Connectors are registered once, then setup binds the market and
 * trading sides back to the service, which they query for the connector list and the current
 * connector. Connect, disconnect and shutdown run one at a time through the connection_ mutex,
 * while the account reads and writes do not. Instead, those compare selections_ and the current
 * connector before and after each await, so an answer overtaken by a later change never overwrites
 * selectedPortfolioId_.
 */
#include "services/brokers/BrokersService.h"

#include "core/log/LogService.h"

#include <algorithm>

namespace zt {

const QString BrokersService::connectFirstMessage = QStringLiteral("Please, connect to a broker before placing an order.");
const QString BrokersService::notConnectedMessage = QStringLiteral("You're not connected to a broker");
const QString BrokersService::cannotPlaceMessage =
    QStringLiteral("The current broker cannot place an order for this instrument");
const QString BrokersService::cannotEditMessage =
    QStringLiteral("The current broker cannot edit an order for this instrument");
const QString BrokersService::noSuchInstrumentMessage = QStringLiteral("No such instrument available anymore");
const QString BrokersService::noOrderEditionMessage = QStringLiteral("This instrument do not support order edition");
const QString BrokersService::initializeFailedMessage = QStringLiteral("Unable to initialize broker connector:");

BrokersService::BrokersService(Dependencies dependencies) : deps_(std::move(dependencies)) {}

// Unbinds both sides so that the shared market, which can outlive the service through
// sharedMarket, and the trading side stop calling back into a destroyed service.
BrokersService::~BrokersService() {
    market_->setup(nullptr);
    trading_.setup(nullptr);
}

void BrokersService::addConnector(std::unique_ptr<BrokerConnector> connector) {
    // A null connector is dropped, so connectors_ never holds null entries that connectorOf or
    // initializeConnectors would dereference.
    if (!connector) return;
    if (deps_.notices) connector->setNotices(deps_.notices);
    connectors_.push_back(std::move(connector));
}

void BrokersService::setup() {
    market_->setup(this);
    trading_.setup(this);
}

UserContextPtr BrokersService::userContext() const {
    return deps_.workspace ? deps_.workspace->userContext() : nullptr;
}

QCoro::Task<> BrokersService::connectBroker(QString brokerId) {
    // The guard is held until the coroutine ends, so a second connect or disconnect waits here
    // until this one has also restored the account and refreshed trading.
    auto guard = co_await connection_.lock();
    if (currentConnector_) {
        // The old broker is dropped before the new one is looked up, so an unknown brokerId or a
        // failed connect ends with no current connector.
        co_await currentConnector_->disconnect();
        currentConnector_ = nullptr;
        forgetSelectedPortfolio();
    }
    // For an unknown id, or a market not yet bound, this is null and the call returns quietly.
    BrokerConnector* connector = market_->connectorOf(brokerId);
    if (!connector) co_return;
    // A false result leaves no broker current and posts no event; an exception reaches the caller.
    if (!co_await connector->connect()) co_return;
    currentConnector_ = connector;
    // The counter bump makes any getPortfolio answer asked for under the previous connection be
    // ignored.
    forgetSelectedPortfolio();
    if (deps_.experience) co_await deps_.experience->onBrokerConnected();
    // The account is restored before the refresh, which fetches from the connector and so reads
    // the restored account's orders and positions.
    co_await restorePortfolio(*connector);
    co_await initializeConnectors();
    co_await trading_.refreshOrdersAndPositions();
}

QCoro::Task<> BrokersService::restorePortfolio(BrokerConnector& connector) {
    const UserContextPtr context = userContext();
    // No workspace, no user context or no stored entry for this broker means there is nothing to
    // restore.
    const BrokerContextPtr stored = context ? context->findBrokerContext(connector.getBrokerId()) : nullptr;
    if (!stored) co_return;
    // The id is copied before the await, because rememberPortfolio can rewrite the stored entry
    // while the portfolios are fetched.
    const QString portfolioId = stored->portfolioId;
    const std::vector<Portfolio> portfolios = co_await connector.getPortfolios();
    auto found = std::find_if(portfolios.begin(), portfolios.end(),
                              [&](const Portfolio& p) { return p.id == portfolioId; });
    // An account that no longer exists leaves the one the connector chose.
    if (found == portfolios.end()) co_return;
    co_await connector.setPortfolio(*found);
    // The id is recorded as selected only while this connector is still the current one.
    if (currentConnector_ != &connector) co_return;
    forgetSelectedPortfolio();
    selectedPortfolioId_ = found->id;
}

void BrokersService::forgetSelectedPortfolio() {
    // Every change of connector or account passes here, and the counter only grows, which
    // getPortfolio relies on when it compares it across its await.
    selectedPortfolioId_.reset();
    ++selections_;
}

QCoro::Task<> BrokersService::disconnectBroker() {
    auto guard = co_await connection_.lock();
    // currentConnector_ stays set until the disconnect and the analytics report finish, so the
    // broker id is read from the connector that is being disconnected.
    BrokerConnector* connector = currentConnector_;
    if (!connector) co_return;
    co_await connector->disconnect();
    if (deps_.experience) co_await deps_.experience->onBrokerDisconnected(connector->getBrokerId());
    currentConnector_ = nullptr;
    forgetSelectedPortfolio();
    // Only this path posts onDisconnected; switching brokers in connectBroker and shutdown post
    // nothing.
    events_.post(BrokersServiceEventType::onDisconnected);
}

QCoro::Task<> BrokersService::initializeConnectors() {
    std::vector<BrokerConnector*> connectors;
    // The loop walks a snapshot of raw pointers, so a connector added during one of the awaits
    // cannot invalidate its iteration.
    for (const auto& connector : connectors_) connectors.push_back(connector.get());
    for (BrokerConnector* connector : connectors) {
        try {
            // Only a non-null list is added; repeated calls avoid adding a list twice only if the
            // connector hands out null after the first time.
            if (InstrumentListPtr list = co_await connector->initialize()) market_->addInstruments(std::move(list));
        } catch (const std::exception& error) {
            // One failing connector is logged with its description and the loop goes on to the
            // next.
            LogService::error(initializeFailedMessage + connector->toString(), QString::fromUtf8(error.what()));
        }
    }
}

QCoro::Task<std::vector<Portfolio>> BrokersService::getPortfolios() {
    // With no current broker the answer is an empty list, not an error.
    if (!currentConnector_) co_return std::vector<Portfolio>{};
    co_return co_await currentConnector_->getPortfolios();
}

QCoro::Task<std::optional<Portfolio>> BrokersService::getPortfolio() {
    BrokerConnector* connector = currentConnector_;
    if (!connector) co_return std::nullopt;
    // Example: if setPortfolio runs during the await, selections_ goes from 4 to 6 (its own bump
    // plus forgetSelectedPortfolio), asked stays 4, and the answer is returned but not stored.
    const quint64 asked = selections_;
    std::optional<Portfolio> portfolio = co_await connector->getPortfolio();
    // Nothing was chosen meanwhile: the answer is the connector's selected account.
    if (portfolio && asked == selections_ && currentConnector_ == connector) selectedPortfolioId_ = portfolio->id;
    co_return portfolio;
}

QCoro::Task<> BrokersService::setPortfolio(Portfolio portfolio) {
    BrokerConnector* connector = currentConnector_;
    if (!connector) co_return;
    // This is kept to decide afterwards whether the account really changed.
    const std::optional<QString> before = selectedPortfolioId_;
    ++selections_;  // an account answered meanwhile may be this one already
    co_await connector->setPortfolio(portfolio);
    // The choice is remembered even if the connector stopped being current during the await, since
    // it belongs to that broker.
    rememberPortfolio(*connector, portfolio.id);
    if (currentConnector_ != connector) co_return;
    forgetSelectedPortfolio();
    selectedPortfolioId_ = portfolio.id;
    // Choosing the account already known skips the refresh and the event; when none was known, any
    // choice counts as a change.
    if (before == portfolio.id) co_return;
    // The orders and positions on show belong to the account that was selected.
    std::exception_ptr failure;
    try {
        co_await trading_.refreshOrdersAndPositions();
    } catch (...) {
        failure = std::current_exception();
    }
    if (currentConnector_ == connector) events_.post(BrokersServiceEventType::onPortfolioChanged);
    if (failure) std::rethrow_exception(failure);
}

void BrokersService::rememberPortfolio(const BrokerConnector& connector, const QString& portfolioId) {
    const UserContextPtr context = userContext();
    if (!context) return;
    const QString brokerId = connector.getBrokerId();
    BrokerContextPtr stored = context->findBrokerContext(brokerId);
    // The first choice made at this broker appends a new context to the user's list.
    if (!stored) {
        stored = std::make_shared<BrokerContext>();
        context->brokersContexts.push_back(stored);
    }
    stored->brokerId = brokerId;
    stored->portfolioId = portfolioId;
}

void BrokersService::notifyConnected() {
    events_.post(BrokersServiceEventType::onConnected);
}

std::optional<QString> BrokersService::connectionProblem() const {
    // The missing connector is checked before the connection state, so each case gets its own
    // message.
    if (!currentConnector_) return connectFirstMessage;
    if (!currentConnector_->isConnected()) return notConnectedMessage;
    return std::nullopt;
}

std::optional<QString> BrokersService::canPlaceOrder(const Ticker& ticker) const {
    if (auto problem = connectionProblem()) return problem;
    // Orders go only to the current broker, so a ticker of another registered broker is refused.
    if (ticker.brokerId == currentConnector_->getBrokerId()) return std::nullopt;
    return cannotPlaceMessage;
}

std::optional<QString> BrokersService::canEditOrder(const Ticker& ticker) const {
    if (auto problem = connectionProblem()) return problem;
    if (ticker.brokerId != currentConnector_->getBrokerId()) return cannotEditMessage;
    // Editing needs the instrument listed in the market and supporting cancel-replace.
    const InstrumentPtr instrument = market_->findInstrument(ticker);
    if (!instrument) return noSuchInstrumentMessage;
    if (instrument->features().allows(InstrumentFeaturesAction::supportCancelReplace)) return std::nullopt;
    return noOrderEditionMessage;
}

QCoro::Task<> BrokersService::shutdown() {
    auto guard = co_await connection_.lock();
    forgetSelectedPortfolio();
    // std::exchange clears currentConnector_ before the await, so nothing sees a current broker
    // during the disconnect; no event and no analytics report follow.
    if (BrokerConnector* connector = std::exchange(currentConnector_, nullptr)) co_await connector->disconnect();
}

}  // namespace zt
