/*
 * Connects to Coinbase over OAuth 2, reads products, portfolios and account balances over REST,
 * and hands candle history to iterators. connect obtains a token, opens the stream and lists
 * portfolios. Only then does it mark the connector connected and start the periodic updater;
 * disconnect undoes these steps in reverse. REST calls build their addresses through restUrl,
 * which keeps the authorised client on the REST base's origin. getObject turns any status but 200
 * into ServerException. getCursorPages gathers cursor-paged lists, portfolios take their balances
 * from the accounts list, and portfolio_ keeps the selected portfolio across listings.
 */
#include "services/brokers/coinbase/CoinbaseBrokerConnector.h"

#include "core/http/HttpClient.h"
#include "core/http/SmartHttpClient.h"
#include "core/json/JSonSupport.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "core/json/JsonRead.h"
#include "services/brokers/common/BrokerStreamSocket.h"
#include "services/brokers/coinbase/CoinbaseCandleSticksIterator.h"
#include "services/brokers/coinbase/CoinbaseDecoder.h"
#include "services/brokers/coinbase/CoinbasePeriodicUpdater.h"
#include "services/brokers/icons/TradingIconsService.h"

#include <algorithm>
#include <set>

namespace zt {

const QString CoinbaseBrokerConnector::failedToListAssetsMessage = QStringLiteral("Failed to list the assets");
const QString CoinbaseBrokerConnector::failedToListPortfoliosMessage = QStringLiteral("Failed to list the portfolios");
const QString CoinbaseBrokerConnector::failedToListBalancesMessage = QStringLiteral("Failed to list the balances");
const QString CoinbaseBrokerConnector::noTokenResponseMessage = QStringLiteral("Unable to connect - no token response.");
const QString CoinbaseBrokerConnector::unableToConnectMessage = QStringLiteral("Unable to connect:");
const QString CoinbaseBrokerConnector::failedToCreateOrderMessage = QStringLiteral("Failed to create the order");
const QString CoinbaseBrokerConnector::failedToCancelOrderMessage = QStringLiteral("Failed to cancel the order");
const QString CoinbaseBrokerConnector::failedToListOrdersMessage = QStringLiteral("Failed to list the orders");
const QString CoinbaseBrokerConnector::failedToListTransactionsMessage =
    QStringLiteral("Failed to list the transactions");
const QString CoinbaseBrokerConnector::streamClosedMessage = QStringLiteral("Coinbase - Stream closed");

// With default dependencies there is no OAuth front, so connect answers false.
CoinbaseBrokerConnector::CoinbaseBrokerConnector() : CoinbaseBrokerConnector(Dependencies{}) {}

CoinbaseBrokerConnector::CoinbaseBrokerConnector(Dependencies dependencies)
    : BrokerConnectorBase(false), deps_(std::move(dependencies)) {
    // Fallbacks here make sure the updater and the candle iterators built below always get a clock
    // and a plain client factory.
    if (!deps_.clock) deps_.clock = Clock::system();
    if (!deps_.plainHttpClient)
        deps_.plainHttpClient = [] { return std::make_shared<SmartHttpClient>(QStringLiteral("coinbase")); };
    support_.timeframes = {InstrumentTimeframe::m1, InstrumentTimeframe::m5, InstrumentTimeframe::m15,
                           InstrumentTimeframe::m30, InstrumentTimeframe::h1, InstrumentTimeframe::h2,
                           InstrumentTimeframe::h6, InstrumentTimeframe::d1};
    support_.defaultTimeframe = InstrumentTimeframe::d1;
    // A new candle or ticker subscription sends the stream subscriptions again. onChannelSubscribe
    // does so only once connected; before that, the stream's own on-connected handler subscribes
    // everything.
    candlesNotifier().onChannelSubscribe = [this](CandlesNotifier::Channel&, const TickerWithTimeFrame&) {
        onChannelSubscribe();
    };
    tickerStatsNotifier().onChannelSubscribe = [this](TickerStatsNotifier::Channel&, const InstrumentPtr&) {
        onChannelSubscribe();
    };
    // Built after the clock fallback. connect starts it, disconnect stops it, and the destructor
    // drops it before closing the streams.
    periodicUpdater_ = std::make_unique<CoinbasePeriodicUpdater>(*this, tickerStatsNotifier(), candlesNotifier(),
                                                                 deps_.settings, deps_.clock);
    // Shared with every candle iterator, which may outlive this connector. It yields the
    // authorised client only while connected with an OAuth front, and null otherwise.
    clientSource_ = std::make_shared<std::function<HttpClient*()>>(
        [this]() -> HttpClient* { return connected_ && deps_.oauth2 ? &deps_.oauth2->client() : nullptr; });
}

CoinbaseBrokerConnector::~CoinbaseBrokerConnector() {
    *clientSource_ = nullptr;
    periodicUpdater_.reset();
    disconnectStreams();
}

HttpClient& CoinbaseBrokerConnector::client() {
    // Unlike restClient, which raises a ServerException with a user-facing message, this raises
    // UnsupportedOperationError.
    if (!deps_.oauth2) throw UnsupportedOperationError("No http client");
    return deps_.oauth2->client();
}

HttpClient& CoinbaseBrokerConnector::restClient() const {
    if (!deps_.oauth2) throw ServerException(QStringLiteral("You're not connected to a broker"));
    return deps_.oauth2->client();
}

QUrl CoinbaseBrokerConnector::restUrl(const QString& pathOrAddress) const {
    // A relative path goes onto the REST base. A full address must match the base's origin, or the
    // call is refused.
    const QUrl base(settings().restUrl);
    const QUrl given(pathOrAddress);
    if (given.isRelative()) {
        // A path without a leading slash gets one, so "api/v3/x" becomes "/api/v3/x".
        const QString path =
            pathOrAddress.startsWith(QLatin1Char('/')) ? pathOrAddress : QStringLiteral("/") + pathOrAddress;
        // A base with a path of its own (a relay) keeps it; a page address that already holds it is not doubled.
        const QString prefix = base.path(QUrl::FullyEncoded);
        // With a base path of "/cb", "/cb/api/v3/x" goes onto the base origin without being
        // doubled. The trailing "/" in the test keeps "/cbx/..." from matching. An empty or "/"
        // base path never takes this route.
        if (!prefix.isEmpty() && prefix != QLatin1String("/") && path.startsWith(prefix + QStringLiteral("/")))
            return QUrl(base.toString(QUrl::RemovePath | QUrl::RemoveQuery) + path);
        return QUrl(settings().restUrl + path);
    }
    // Scheme compares exactly and host compares without case. Ports default to 443 for https and
    // 80 otherwise, so an explicit ":443" matches an implicit one.
    const bool sameOrigin = given.scheme() == base.scheme() && given.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
                            given.port(given.scheme() == QLatin1String("https") ? 443 : 80) ==
                                base.port(base.scheme() == QLatin1String("https") ? 443 : 80);
    if (!sameOrigin)
        throw ServerException(QStringLiteral("Refused a page address outside Coinbase: ") + given.host());
    // A same-origin address is kept whole, with its query, which carries the next page's cursor.
    return given;
}

Json CoinbaseBrokerConnector::replyObject(const QByteArray& body) {
    // Parse failures name the broker id in their message.
    return JsonReply::parseObject(body, QString::fromLatin1(CoinbaseDecoder::brokerId));
}

QCoro::Task<Json> CoinbaseBrokerConnector::getObject(QUrl url, QString failure, HttpHeaders headers) {
    const HttpResponse response = co_await restClient().get(std::move(url), std::move(headers));
    // Any status other than 200, including other 2xx codes, raises the caller's failure text, and
    // the body is dropped.
    if (response.statusCode != 200) throw ServerException(failure);
    co_return replyObject(response.body);
}

QCoro::Task<std::vector<Json>> CoinbaseBrokerConnector::getCursorPages(QString path, const char* listKey,
                                                                     QString failure) {
    std::vector<Json> items;
    std::set<std::string> seen;
    QString target = path;
    // At most maxPages (100) requests are made, even when the reply keeps answering has_next.
    for (int page = 0; page < maxPages; ++page) {
        const Json reply = co_await getObject(restUrl(target), failure);
        for (const JsonReply& item : JsonReply(reply).optionalList(listKey)) items.push_back(item.json());
        // Only an explicit true goes on; a missing or false has_next ends the listing.
        if (JsonReply(reply).flag("has_next") != true) break;
        const std::string cursor = JsonReply(reply).optionalText("cursor").value_or(QString()).toStdString();
        // A cursor seen before would only bring the same pages again.
        if (cursor.empty() || !seen.insert(cursor).second) break;
        // Each page's address is rebuilt from the bare path, so one percent-encoded cursor
        // replaces the previous one.
        target = path + QStringLiteral("?cursor=") +
                 QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(cursor)));
    }
    co_return items;
}

QImage CoinbaseBrokerConnector::getBrokerIcon(int size) {
    // The logo is loaded once at logoSize and cached; each call scales the cached image to the
    // size asked.
    if (!brokerIcon_)
        brokerIcon_ = TradingIconsService::brokerLogo(QString::fromLatin1(logoImage), TradingIconsService::logoSize);
    return TradingIconsService::scaledLogo(*brokerIcon_, size);
}

std::optional<QImage> CoinbaseBrokerConnector::getSymbolIcon(const Ticker& ticker) {
    // The 16-pixel broker logo is what the icons service falls back to for this ticker.
    return TradingIconsService::symbolImage(deps_.icons, ticker, getBrokerIcon(16));
}

QCoro::Task<bool> CoinbaseBrokerConnector::connect() {
    // Without an OAuth front the answer is false and nothing is raised; when already connected,
    // the answer is true and nothing is reopened.
    if (!deps_.oauth2) co_return false;
    if (connected_) co_return true;
    std::exception_ptr failure;
    try {
        const std::optional<AccessTokenResponse> token =
            co_await deps_.oauth2->connectForTokenResponse(getBrokerId(), settings(), true);
        if (!token) throw ServerException(noTokenResponseMessage);
        const Json& map = token->responseMap();
        // An "error" text in the token reply counts as a refusal, even when a token came with it.
        if (const auto error = JsonReply(map).textOrNone("error"))
            throw ServerException(unableToConnectMessage + *error);
        const std::optional<QString> access = token->accessToken();
        if (!access || access->isEmpty()) throw ServerException(QStringLiteral("The broker gave no access token"));
        // Streams open and portfolios load before connected_ is set, so onChannelSubscribe stays
        // idle during the attempt. A failure in either step undoes the attempt below.
        co_await connectStreams();
        co_await getPortfolios();
        // From here clientSource_ hands out the authorised client, and channel subscriptions reach
        // the stream.
        connected_ = true;
        periodicUpdater_->start();
    } catch (...) {
        // The failure is kept so that clean-up and the rethrow happen after the handler has
        // finished.
        failure = std::current_exception();
    }
    if (!failure) co_return true;
    // What the failed attempt opened is closed again; the stored token stays for the next try.
    disconnectStreams();
    connected_ = false;
    // Every failure is rewrapped with the same prefix and no space: a missing token gives "Unable
    // to connect:Unable to connect - no token response." plus whatever errorText adds.
    throw ServerException(unableToConnectMessage + errorText(failure));
}

QCoro::Task<> CoinbaseBrokerConnector::disconnect() {
    if (!connected_) co_return;
    // The updater stops first, then the streams close, then the OAuth front disconnects.
    co_await periodicUpdater_->stop();
    disconnectStreams();
    std::exception_ptr failure;
    try {
        co_await deps_.oauth2->disconnect();
    } catch (...) {
        failure = std::current_exception();
    }
    // connected_ is cleared even when the OAuth disconnect raises; the failure is rethrown after.
    connected_ = false;
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<std::vector<Portfolio>> CoinbaseBrokerConnector::getPortfolios() {
    const Json reply =
        co_await getObject(restUrl(QStringLiteral("/api/v3/brokerage/portfolios")), failedToListPortfoliosMessage);
    std::vector<Portfolio> portfolios;
    std::optional<QString> defaultId;
    for (const JsonReply& read : JsonReply(reply).optionalList("portfolios")) {
        const Json& item = read.json();
        try {
            // Portfolios flagged deleted are left out of the list.
            if (read.flag("deleted") == true) continue;
            Portfolio portfolio;
            portfolio.id = read.text("uuid");
            portfolio.name = read.text("name");
            portfolio.isPaper = false;
            // The first portfolio of type DEFAULT is remembered as the choice when none is
            // selected yet.
            if (!defaultId && read.optionalText("type") == QStringLiteral("DEFAULT")) defaultId = portfolio.id;
            portfolios.push_back(std::move(portfolio));
        } catch (const std::exception& error) {
            // A portfolio without a text uuid or name is logged by its id only and skipped; the
            // others still load.
            LogService::error(error, QStringLiteral("Coinbase portfolio skipped: ") + CoinbaseDecoder::recordId(item, "uuid"));
        }
    }
    // Balances are filled in before the selection step, so the copy stored in portfolio_ carries
    // them.
    co_await updatePortfolioBalances(portfolios);
    for (const Portfolio& portfolio : portfolios) {
        // The selected portfolio stays selected; a newer listing of it brings its balances.
        if (portfolio_ ? portfolio.id == portfolio_->id : defaultId && portfolio.id == *defaultId) {
            portfolio_ = portfolio;
            break;
        }
    }
    co_return portfolios;
}

QCoro::Task<> CoinbaseBrokerConnector::updatePortfolioBalances(std::vector<Portfolio>& portfolios) {
    const std::vector<Json> accounts = co_await getCursorPages(QStringLiteral("/api/v3/brokerage/accounts"), "accounts",
                                                               failedToListBalancesMessage);
    for (const Json& account : accounts) {
        try {
            const JsonReply read(account);
            // An account with no portfolio id matches no portfolio unless some portfolio has an
            // empty id.
            const QString portfolioId = read.optionalText("retail_portfolio_id").value_or(QString());
            const auto owner = std::find_if(portfolios.begin(), portfolios.end(),
                                            [&](const Portfolio& p) { return p.id == portfolioId; });
            // Accounts that are not both active and ready, or that lack either amount, are skipped
            // without logging.
            if (owner == portfolios.end() || read.flag("active") != true || read.flag("ready") != true ||
                !read.has("hold") || !read.has("available_balance"))
                continue;
            Balance balance;
            // The log names the amount's own key ("value"), as the account's id names the account.
            const JsonReply hold(read.object("hold").json());
            const JsonReply available(read.object("available_balance").json());
            balance.asset = hold.text("currency");
            // The free amount comes from the available balance and the locked amount from the
            // hold, both read as decimals and stored as doubles.
            balance.free = available.decimal("value").toDouble();
            balance.locked = hold.decimal("value").toDouble();
            balance.uuid = read.text("uuid");
            // The vector is not resized while accounts are placed, so owner keeps pointing at the
            // right portfolio.
            owner->balances.push_back(std::move(balance));
        } catch (const std::exception& error) {
            LogService::error(error, QStringLiteral("Coinbase account skipped: ") + CoinbaseDecoder::recordId(account, "uuid"));
        }
    }
}

QCoro::Task<std::optional<Portfolio>> CoinbaseBrokerConnector::getPortfolio() {
    // The portfolios are listed lazily on first ask. The answer can still be none when nothing
    // matched a DEFAULT type.
    if (!portfolio_) co_await getPortfolios();
    co_return std::optional<Portfolio>(portfolio_);
}

QCoro::Task<> CoinbaseBrokerConnector::setPortfolio(Portfolio portfolio) {
    // The portfolio is stored without checking it against a listing; the next getPortfolios
    // refreshes it by id.
    portfolio_ = std::move(portfolio);
    co_return;
}

QCoro::Task<InstrumentListPtr> CoinbaseBrokerConnector::initialize() {
    // Answers an empty pointer when not connected or when a load has already been attempted.
    if (!connected_ || instrumentsLoaded_) co_return InstrumentListPtr{};
    instrumentsLoaded_ = true;  // a failed load is not tried again
    const Json reply = co_await getObject(restUrl(QStringLiteral("/api/v3/brokerage/products")), failedToListAssetsMessage);
    InstrumentList::NotificationsLock hold(*instruments_);
    for (const JsonReply& read : JsonReply(reply).optionalList("products")) {
        const Json& product = read.json();
        try {
            const InstrumentPtr instrument = CoinbaseDecoder::decodeProduct(product);
            // Products the decoder answers with null are skipped without logging.
            if (!instrument) continue;
            const auto known = instruments_->firstWhereOrNull(
                [&](const InstrumentPtr& i) { return i->ticker() == instrument->ticker(); });
            // An instrument made before the load (a restored chart) keeps its object and takes the product's rules.
            if (known) (*known)->setFeatures(instrument->featuresPtr());
            else instruments_->add(instrument);
        } catch (const std::exception& error) {
            // One malformed product is left out; the others load.
            LogService::error(error, QStringLiteral("Coinbase product skipped: ") + CoinbaseDecoder::recordId(product, "product_id"));
        }
    }
    // Answers the connector's own shared list, not a copy of it.
    co_return InstrumentListPtr(instruments_);
}

InstrumentPtr CoinbaseBrokerConnector::newInstrument(const Ticker& ticker) {
    return std::make_shared<Instrument>(ticker, TickerFeaturesFactory::create(getBrokerId(), nullptr, nullptr));
}

std::shared_ptr<AbstractCandleStickIterator> CoinbaseBrokerConnector::createCandlesIterator(
    const Ticker& ticker, InstrumentTimeframe timeframe) {
    // Iterators read through clientSource_, so they use the authorised client while connected and
    // the plain client factory otherwise.
    return std::make_shared<CoinbaseCandleSticksIterator>(clientSource_, deps_.plainHttpClient, deps_.settings,
                                                          deps_.clock, ticker, timeframe);
}

QCoro::Task<> CoinbaseBrokerConnector::closePosition(PositionPtr) {
    co_return;  // spot only: no positions
}

QCoro::Task<std::vector<PositionPtr>> CoinbaseBrokerConnector::fetchPositions() {
    co_return std::vector<PositionPtr>{};
}

}  // namespace zt
