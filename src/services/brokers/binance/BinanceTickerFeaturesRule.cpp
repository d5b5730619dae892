/*
 * Turns one entry of the exchange-information symbol list into a ticker and a features rule, and
 * narrows that rule per order type. fromSymbolEntry builds allowedActionsList once from the
 * entry's order types and filters. allowedActions copies that list and removes what the order type
 * cannot use, so a query never changes the stored list.
 */
#include "services/brokers/binance/BinanceTickerFeaturesRule.h"

#include <algorithm>

#include "core/json/JsonRead.h"

namespace zt {

namespace {

// Non-array input counts as empty, and only string items can match.
bool listHas(const Json& list, const char* word) {
    if (!list.is_array()) return false;
    return std::any_of(list.begin(), list.end(), [&](const Json& item) { return item.is_string() && item == word; });
}

// An absent key gives no limit; a present one must parse as a number or numberText raises.
std::optional<double> sizeOf(const Json& filter, const char* key) {
    if (!filter.contains(key)) return std::nullopt;
    return JsonReply(filter).numberText(key);
}

void remove(std::vector<InstrumentFeaturesAction>& actions, InstrumentFeaturesAction action) {
    std::erase(actions, action);
}

}  // namespace

// With no context the full list is returned. Example: a market order loses supportTP and supportSL
// but keeps useQuoteQuantity if listed; a limit order keeps the two and loses useQuoteQuantity.
std::vector<InstrumentFeaturesAction> BinanceTickerFeaturesRule::allowedActions(const FeaturesContext& context) const {
    std::vector<InstrumentFeaturesAction> actions = allowedActionsList;
    if (!context) return actions;
    const OrderType type = context->orderType;
    if (type != OrderType::limit) {
        remove(actions, InstrumentFeaturesAction::supportTP);
        remove(actions, InstrumentFeaturesAction::supportSL);
    }
    if (type == OrderType::limit || type == OrderType::stop) remove(actions, InstrumentFeaturesAction::useQuoteQuantity);
    return actions;
}

std::vector<OrderTimeInForce> BinanceTickerFeaturesRule::allowedTimeInForces(const FeaturesContext& context) const {
    // Without a context, or for any non-stop type, all three are offered.
    if (context && context->orderType == OrderType::stop) return {};
    return {OrderTimeInForce::GTC, OrderTimeInForce::FOK, OrderTimeInForce::IOC};
}

TickerTradingClass BinanceTickerFeaturesRule::tradingClassOf(const Json& entry) {
    if (!entry.contains("permissions")) return TickerTradingClass::undefined;
    // This is a copy, so appending the sets leaves the entry unchanged. Example: permissions []
    // and permissionSets [["MARGIN"], ["SPOT"]] give ["MARGIN", "SPOT"], hence spot.
    Json words = entry["permissions"];
    if (words.is_array() && words.empty() && entry.contains("permissionSets") && entry["permissionSets"].is_array()) {
        // The exchange now lists the permissions in sets; any set counts.
        for (const Json& set : entry["permissionSets"])
            if (set.is_array())
                for (const Json& word : set) words.push_back(word);
    }
    // When several appear, spot wins over margin and margin over future.
    if (listHas(words, "SPOT")) return TickerTradingClass::spot;
    if (listHas(words, "MARGIN")) return TickerTradingClass::margin;
    if (listHas(words, "FUTURES")) return TickerTradingClass::future;
    return TickerTradingClass::undefined;
}

Ticker BinanceTickerFeaturesRule::tickerFromSymbolEntry(const Json& entry) {
    const JsonReply read(entry);
    Ticker ticker;
    ticker.brokerId = QStringLiteral("Binance");
    ticker.symbol = read.text("symbol");
    ticker.baseAsset = read.text("baseAsset");
    ticker.quoteAsset = read.text("quoteAsset");
    ticker.exchange = QStringLiteral("BINANCE");
    ticker.market = TickerMarket::crypto;
    ticker.tradingClass = tradingClassOf(entry);
    // Base "BTC" and quote "USDT" give "BTC/USDT".
    ticker.fullName = ticker.baseAsset + QLatin1Char('/') + ticker.quoteAsset;
    return ticker;
}

std::shared_ptr<const BinanceTickerFeaturesRule> BinanceTickerFeaturesRule::fromSymbolEntry(const Json& entry) {
    using Action = InstrumentFeaturesAction;
    const JsonReply read(entry);
    auto rule = std::make_shared<BinanceTickerFeaturesRule>();
    const std::vector<JsonReply> types = read.list("orderTypes");
    // Compares each listed item with the word; non-string items never match.
    const auto offers = [&types](const char* word) {
        return std::any_of(types.begin(), types.end(), [word](const JsonReply& type) { return type.json() == word; });
    };
    if (offers("MARKET")) rule->allowedOrderTypes.push_back(OrderType::market);
    if (offers("LIMIT")) rule->allowedOrderTypes.push_back(OrderType::limit);
    if (offers("STOP_LOSS")) rule->allowedOrderTypes.push_back(OrderType::stop);
    if (offers("STOP_LOSS_LIMIT")) rule->allowedOrderTypes.push_back(OrderType::stop_limit);
    // Trailing stop comes only from this flag being exactly true, not from orderTypes.
    if (entry.value("allowTrailingStop", false) == true) rule->allowedOrderTypes.push_back(OrderType::trailing_stop);

    auto& actions = rule->allowedActionsList;
    if (entry.contains("isMarginTradingAllowed")) actions.push_back(Action::supportMarginTrading);
    // Stop-loss and take-profit are always listed; allowedActions removes them for non-limit
    // orders.
    actions.insert(actions.end(), {Action::supportSL, Action::supportTP, Action::supportOfflineMarketData});
    for (const JsonReply& reply : read.list("filters")) {
        const Json& filter = reply.json();
        // Filters that are not objects or have no type match neither branch.
        const std::string type = filter.is_object() ? filter.value("filterType", std::string()) : std::string();
        if (type == "PRICE_FILTER") {
            rule->quoteMinSize = sizeOf(filter, "minPrice");
            rule->quoteMaxSize = sizeOf(filter, "maxPrice");
            rule->quoteStepSize = sizeOf(filter, "tickSize");
            rule->tickSize = rule->quoteStepSize;
            actions.push_back(Action::supportTicks);
        } else if (type == "LOT_SIZE") {
            rule->baseMinSize = sizeOf(filter, "minQty");
            rule->baseMaxSize = sizeOf(filter, "maxQty");
            rule->baseStepSize = sizeOf(filter, "stepSize");
            // A step below one means fractional quantities: stepSize "0.001" adds
            // supportFractionable, "1" does not.
            if (rule->baseStepSize && *rule->baseStepSize < 1) actions.push_back(Action::supportFractionable);
            actions.push_back(Action::useBaseQuantity);
        }
    }
    if (read.boolean("quoteOrderQtyMarketAllowed")) actions.push_back(Action::useQuoteQuantity);
    return rule;
}

}  // namespace zt
