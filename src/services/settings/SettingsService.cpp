/*
 * Seeds a workspace with first-run defaults built from three fixed Binance spot instruments. The
 * instrument documents are built once per process; defaultInstruments parses them through the
 * InstrumentProvider on first use and keeps them for the service. setupDefaultSettings needs the
 * repository's workspace to hold a chart page with a charting section. It replaces only watch
 * lists that look like defaults, gives charts without a valid instrument the first instrument,
 * clears the optional metrics cache, and gives the metrics section a ticker when it lacks one.
 */
#include "services/settings/SettingsService.h"

#include <stdexcept>

#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/MetricsSectionContext.h"
#include "services/repository/RepositoryService.h"
#include "services/settings/MetricsCache.h"

namespace zt {

namespace {

// Each pair quotes in USDT with quote minimum, quote step and tick all 0.01. Only the quote
// maximum and the base limits vary per instrument. The order class and TIF lists are empty, and
// brokerRules is written as null.
Json instrumentDocument(const char* symbol, const char* base, const char* fullName, double quoteMaxSize,
                        double baseMinSize, double baseMaxSize, double baseStepSize) {
    Json ticker = Json::object();
    ticker["symbol"] = symbol;
    ticker["brokerId"] = "Binance";
    ticker["baseAsset"] = base;
    ticker["quoteAsset"] = "USDT";
    ticker["exchange"] = "BINANCE";
    ticker["market"] = "crypto";
    ticker["tradingClass"] = "spot";
    ticker["fullName"] = fullName;
    Json rule = Json::object();
    rule["quoteMinSize"] = 0.01;
    rule["quoteMaxSize"] = quoteMaxSize;
    rule["quoteStepSize"] = 0.01;
    rule["baseMinSize"] = baseMinSize;
    rule["baseMaxSize"] = baseMaxSize;
    rule["baseStepSize"] = baseStepSize;
    rule["tickSize"] = 0.01;
    rule["allowedOrderTypes"] = Json::array({"market", "limit", "stop", "stop_limit", "trailing_stop"});
    rule["allowedOrderClasses"] = Json::array();
    rule["allowedTIFs"] = Json::array();
    rule["allowedActions"] = Json::array({"supportMarginTrading", "supportSL", "supportTP", "supportOfflineMarketData",
                                          "supportTicks", "supportFractionable", "useBaseQuantity",
                                          "useQuoteQuantity"});
    Json features = Json::object();
    features["brokerRules"] = nullptr;
    features["instrumentRule"] = std::move(rule);
    Json document = Json::object();
    document["ticker"] = std::move(ticker);
    document["features"] = std::move(features);
    return document;
}

// Nothing of the user's own: no watch list, or only empty "Default" lists.
bool isDefaultWatchLists(const std::vector<WatchListContextPtr>& watchLists) {
    // An empty vector gives true, so a workspace without any watch list is seeded. Any list named
    // other than "Default", or any list with a symbol, counts as the user's own.
    for (const auto& list : watchLists)
        if (list->name != QStringLiteral("Default") || !list->symbols.empty()) return false;
    return true;
}

}  // namespace

SettingsService::SettingsService(RepositoryService& repository, InstrumentProvider& instruments, MetricsCache* metrics)
    : repository_(repository), instruments_(instruments), metrics_(metrics) {}

const std::vector<Json>& SettingsService::defaultInstrumentDocuments() {
    // A function-local static: built on the first call and shared by every service afterwards.
    static const std::vector<Json> documents{
        instrumentDocument("BTCUSDT", "BTC", "Bitcoin", 1000000.0, 0.00001, 9000.0, 0.00001),
        instrumentDocument("ETHUSDT", "ETH", "Ethereum", 1000000.0, 0.0001, 9000.0, 0.0001),
        instrumentDocument("SOLUSDT", "SOL", "Solana", 10000.0, 0.001, 90000.0, 0.001),
    };
    return documents;
}

const std::vector<InstrumentPtr>& SettingsService::defaultInstruments() {
    // Filled only on the first call; later calls return the same instances.
    if (defaultInstruments_.empty())
        for (const Json& document : defaultInstrumentDocuments())
            defaultInstruments_.push_back(Instrument::fromJson(document, instruments_));
    return defaultInstruments_;
}

void SettingsService::setupDefaultSettings() {
    auto page = repository_.userContext().findPageContext<ChartPageContext>();
    auto charting = page ? page->findSectionContext<ChartingSectionContext>() : nullptr;
    // Throws before anything is changed, so a workspace without a charting section stays as it
    // was.
    if (!charting) throw std::runtime_error("The workspace has no charting section");
    const std::vector<InstrumentPtr>& instruments = defaultInstruments();

    // The seeded list replaces all existing lists, and index 0 selects it.
    if (isDefaultWatchLists(charting->watchLists)) {
        auto topCrypto = std::make_shared<WatchListContext>();
        topCrypto->name = QString::fromLatin1(defaultWatchListName);
        topCrypto->symbols = instruments;
        charting->watchLists = {topCrypto};
        charting->currentWatchlistIndex = 0;
    }

    // A chart without an instrument opens on the list's first ticker, at its own timeframe:
    // Binance's public market data needs no sign-in.
    for (const ChartingViewPtr& view : charting->chartingViews)
        for (const ChartingContextPtr& chart : view ? view->chartingContexts() : std::vector<ChartingContextPtr>{})
            if (chart && !chart->isValid()) chart->setCurrentInstrument(instruments.front());

    // metrics_ is optional and may be null.
    if (metrics_) metrics_->clearCache();

    // page is not null here, because charting was found through it.
    auto metrics = page->findSectionContext<MetricsSectionContext>();
    if (!metrics) {
        metrics = std::make_shared<MetricsSectionContext>();
        page->sectionsContexts.push_back(metrics);
    }
    const std::optional<Ticker>& ticker = metrics->ticker.value();
    // The ticker is replaced only when it is unset or equals the invalid marker ticker; a real
    // ticker is kept.
    if (!ticker || *ticker == Ticker::invalidTicker()) metrics->ticker.setValue(instruments.front()->ticker());
}

}  // namespace zt
