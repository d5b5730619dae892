/*
 * Talks to the broker's trading and market-data REST bases and turns their JSON into the app's
 * portfolio, ticker, instrument-rule and candle models. Each request raises ServerException on any
 * status other than 200, then parses the body and passes it to a static decoder that can also be
 * called on its own. Instrument rules pair a fixed broker-wide rule with one built from each
 * asset's class and flags. Bars are paged newest first: barsUrl asks for a single bar without a
 * page token and 200 with one, and decodeBarsPage unwraps crypto replies keyed by symbol and
 * returns the token for the next page.
 */
#include "services/brokers/alpaca/AlpacaRESTApi.h"

#include "core/http/HttpClient.h"
#include "core/http/WebHelper.h"
#include "core/json/JSonSupport.h"
#include "core/result/ServerException.h"
#include "core/json/JsonRead.h"

#include <cmath>
#include <limits>

namespace zt {

const QString AlpacaRESTApi::failedToGetAccountMessage = QStringLiteral("Failed to get account");
const QString AlpacaRESTApi::unableToRetrieveBarsMessage = QStringLiteral("Unable to retreive the bars");
const QString AlpacaRESTApi::barsStart = QStringLiteral("1970-01-01T00:00:00-05:00");

namespace {

// The broker-wide rule: quote quantities start at 1 and move in steps of 1 with no practical upper
// bound, and every instrument may be sized in base or quote units and may use cancel-replace.
std::shared_ptr<InstrumentFeaturesRule> brokerRule() {
    auto rule = std::make_shared<InstrumentFeaturesRule>();
    rule->quoteMinSize = 1.0;
    rule->quoteMaxSize = std::numeric_limits<double>::max();
    rule->quoteStepSize = 1.0;
    rule->allowedActionsList = {InstrumentFeaturesAction::useBaseQuantity, InstrumentFeaturesAction::useQuoteQuantity,
                                InstrumentFeaturesAction::supportCancelReplace};
    return rule;
}

// The per-asset rule; analyzeInstrument pairs it with the broker rule to form an instrument's
// features.
std::shared_ptr<InstrumentFeaturesRule> instrumentRule(TickerMarket market, const Json& asset) {
    const JsonReply read(asset);
    using A = InstrumentFeaturesAction;
    const bool crypto = market == TickerMarket::crypto;
    const QString assetClass = read.text("class");
    auto rule = std::make_shared<InstrumentFeaturesRule>();
    // The minimum is read only when the asset states one; stocks always get a quote step of 1.
    if (asset.contains("min_order_size")) rule->quoteMinSize = read.decimal("min_order_size").toDouble();
    if (market == TickerMarket::stock) rule->quoteStepSize = 1.0;
    // Tick size is 0.01 for any "us_equity" asset and the asset's price_increment for crypto that
    // has one; otherwise none is set.
    if (assetClass == QLatin1String("us_equity")) rule->tickSize = 0.01;
    else if (assetClass == QLatin1String("crypto") && asset.contains("price_increment"))
        rule->tickSize = read.decimal("price_increment").toDouble();
    // Crypto allows no plain stop or trailing stop, and only GTC and IOC.
    if (crypto) {
        rule->allowedOrderTypes = {OrderType::market, OrderType::limit, OrderType::stop_limit};
        rule->allowedTIFs = {OrderTimeInForce::GTC, OrderTimeInForce::IOC};
    } else {
        rule->allowedOrderTypes = {OrderType::market, OrderType::limit, OrderType::stop, OrderType::stop_limit,
                                   OrderType::trailing_stop};
        rule->allowedTIFs = {OrderTimeInForce::GTC, OrderTimeInForce::FOK, OrderTimeInForce::IOC,
                             OrderTimeInForce::DAY, OrderTimeInForce::CLS, OrderTimeInForce::OPG};
    }
    auto& actions = rule->allowedActionsList;
    // Only a flag that reads as true adds its action; a false flag adds nothing.
    if (JsonReply(asset).flag("fractionable") == true) actions.push_back(A::supportFractionable);
    if (JsonReply(asset).flag("shortable") == true) actions.push_back(A::supportShortable);
    if (JsonReply(asset).flag("marginable") == true) actions.push_back(A::supportMarginTrading);
    if (crypto) actions.push_back(A::supportOfflineMarketData);
    else actions.insert(actions.end(), {A::supportSL, A::supportTP});
    // Tick support follows whether a tick size was set above.
    if (rule->tickSize) actions.push_back(A::supportTicks);
    return rule;
}

}  // namespace

QCoro::Task<Portfolio> AlpacaRESTApi::getUserAccount(HttpClient& client, QString tradingBase) {
    const HttpResponse response = co_await client.get(QUrl(tradingBase + QStringLiteral("v2/account")));
    if (response.statusCode != 200) throw ServerException(failedToGetAccountMessage);
    co_return decodeUserAccount(JsonReply::parseObject(response.body, QStringLiteral("Alpaca")));
}

Portfolio AlpacaRESTApi::decodeUserAccount(const Json& account) {
    const JsonReply read(account);
    Balance balance;
    balance.asset = read.text("currency");
    // Cash becomes the free balance and the whole portfolio value the locked one, both in the
    // account's currency, as the portfolio's only balance.
    balance.free = read.decimal("cash").toDouble();
    balance.locked = read.decimal("portfolio_value").toDouble();
    Portfolio portfolio;
    portfolio.id = read.text("account_number");
    portfolio.isPaper = portfolio.id.startsWith(QLatin1String("PA"));
    portfolio.name = (portfolio.isPaper ? QStringLiteral("Paper (") : QStringLiteral("Live account (")) + portfolio.id +
                     QLatin1Char(')');
    portfolio.balances = {balance};
    return portfolio;
}

std::optional<Ticker> AlpacaRESTApi::decodeTicker(const Json& asset) {
    const JsonReply read(asset);
    // An inactive asset, or one whose tradable flag is false, gives no ticker.
    if (read.text("status") != QLatin1String("active") || read.flag("tradable") == false) return std::nullopt;
    Ticker ticker;
    ticker.brokerId = QString::fromLatin1(brokerId);
    ticker.symbol = read.text("symbol");
    // A pair symbol splits at the slash: "BTC/USD" gives base "BTC" and quote "USD"; a symbol
    // without a slash, like "AAPL", is its own base with quote "USD".
    const qsizetype slash = ticker.symbol.indexOf(QLatin1Char('/'));
    ticker.baseAsset = slash >= 0 ? ticker.symbol.left(slash) : ticker.symbol;
    ticker.quoteAsset = slash >= 0 ? ticker.symbol.mid(slash + 1) : QStringLiteral("USD");
    ticker.exchange = read.optionalText("exchange").value_or(QString());
    const QString assetClass = read.text("class");
    ticker.market = translateInstrumentCategory(assetClass);
    // A marginable asset is margin whatever its class; otherwise only the class strings "crypto",
    // "stock" and "future" set a trading class, and any other class, such as "us_equity", gives
    // undefined.
    if (JsonReply(asset).flag("marginable") == true) ticker.tradingClass = TickerTradingClass::margin;
    else if (assetClass == QLatin1String("crypto") || assetClass == QLatin1String("stock"))
        ticker.tradingClass = TickerTradingClass::spot;
    else if (assetClass == QLatin1String("future")) ticker.tradingClass = TickerTradingClass::future;
    else ticker.tradingClass = TickerTradingClass::undefined;
    ticker.fullName = read.optionalText("name").value_or(QString());
    return ticker;
}

bool AlpacaRESTApi::analyzeInstrument(Instrument& instrument, const Json& asset) {
    // An asset whose tradable flag is false is refused, and the instrument keeps the features it
    // had.
    if (JsonReply(asset).flag("tradable") == false) return false;
    instrument.setFeatures(std::make_shared<TickerFeatures>(brokerRule(), instrumentRule(instrument.ticker().market, asset)));
    return true;
}

TickerMarket AlpacaRESTApi::translateInstrumentCategory(const QString& assetClass) {
    // Matching is by substring: "us_equity" maps to stock, "crypto" to crypto, and anything else
    // to undefined.
    if (assetClass.contains(QLatin1String("equity"))) return TickerMarket::stock;
    if (assetClass.contains(QLatin1String("crypto"))) return TickerMarket::crypto;
    return TickerMarket::undefined;
}

QUrl AlpacaRESTApi::barsUrl(const QString& dataUrl, const Ticker& ticker, InstrumentTimeframe timeframe,
                            const std::optional<QString>& pageToken) {
    // Every request starts at barsStart and sorts descending, so the first bar of each page is the
    // newest.
    WebHelper::Params params{{QStringLiteral("timeframe"), timeframeText(timeframe)},
                             {QStringLiteral("start"), barsStart},
                             {QStringLiteral("sort"), QStringLiteral("desc")}};
    // Without a token only the newest bar is fetched; with one, up to 200 bars follow from where
    // the token points.
    if (pageToken) {
        params.append({QStringLiteral("limit"), QStringLiteral("200")});
        params.append({QStringLiteral("page_token"), *pageToken});
    } else {
        params.append({QStringLiteral("limit"), QStringLiteral("1")});
    }
    // Stocks use the IEX feed with all adjustments and put the percent-encoded symbol in the path;
    // crypto passes the symbol as the symbols query on the shared crypto bars endpoint.
    if (ticker.market == TickerMarket::stock) {
        params.append({QStringLiteral("feed"), QStringLiteral("iex")});
        params.append({QStringLiteral("adjustment"), QStringLiteral("all")});
        const QString symbol = QString::fromLatin1(QUrl::toPercentEncoding(ticker.symbol));
        return WebHelper::buildUri(dataUrl, QStringLiteral("v2/stocks/") + symbol + QStringLiteral("/bars"), params);
    }
    params.append({QStringLiteral("symbols"), ticker.symbol});
    return WebHelper::buildUri(dataUrl, QStringLiteral("v1beta3/crypto/us/bars"), params);
}

QCoro::Task<BaseApiResponse> AlpacaRESTApi::fecthCandleSticks(HttpClient& client, QString dataUrl, Ticker ticker,
                                                              InstrumentTimeframe timeframe,
                                                              std::optional<QString> pageToken,
                                                              std::shared_ptr<Cancellation> cancellation) {
    HttpRequest request;
    request.url = barsUrl(dataUrl, ticker, timeframe, pageToken);
    request.cancellation = std::move(cancellation);
    const HttpResponse response = co_await client.send(std::move(request));
    // Any status other than 200 raises unableToRetrieveBarsMessage before the body is read.
    if (response.statusCode != 200) throw ServerException(unableToRetrieveBarsMessage);
    co_return decodeBarsPage(JsonReply::parseObject(response.body, QStringLiteral("Alpaca")), ticker);
}

BaseApiResponse AlpacaRESTApi::decodeBarsPage(const Json& reply, const Ticker& ticker) {
    const JsonReply read(reply);
    const bool hasBars = read.has("bars");
    const bool hasToken = read.has("next_page_token");
    // A reply with neither bars nor a token is treated as an empty last page: no bars and an empty
    // token.
    if (!hasBars && !hasToken) return BaseApiResponse{{}, QString()};
    if (!hasBars) throw ServerException(QStringLiteral("Malformed reply from Alpaca: bars are missing"));
    const Json* list = &reply.at("bars");
    // Crypto bars come as an object keyed by symbol, and the value of its last key is used;
    // barsUrl sends a single symbol, so that value is its list.
    if (ticker.market != TickerMarket::stock) {
        if (!list->is_object() || list->empty())
            throw ServerException(QStringLiteral("Malformed reply from Alpaca: no bars for ") + ticker.symbol);
        const Json* last = nullptr;
        for (auto it = list->begin(); it != list->end(); ++it) last = &it.value();
        list = last;
    }
    // Whichever list was chosen must be a JSON array; anything else fails as a wrong-typed "bars"
    // field.
    if (!list->is_array()) json_detail::fail("bars", "List", *list);
    BaseApiResponse page;
    for (const Json& bar : *list) page.bars.push_back(decodeCandle(bar));
    page.nextPageToken = QString();
    // A token is passed on only with a non-empty page; an empty page or a missing token leaves it
    // empty.
    if (!page.bars.empty() && hasToken) page.nextPageToken = read.text("next_page_token");
    return page;
}

// The fields t, o, h, l, c and v become the time in epoch milliseconds, the four prices and the
// volume; decoded bars are never fillers.
CandleStick AlpacaRESTApi::decodeCandle(const Json& bar) {
    const JsonReply read(bar);
    CandleStick candle;
    candle.time = read.dateTime("t").toMSecsSinceEpoch();
    candle.open = read.number("o");
    candle.high = read.number("h");
    candle.low = read.number("l");
    candle.close = read.number("c");
    candle.volume = read.number("v");
    candle.isFiller = false;
    return candle;
}

QString AlpacaRESTApi::timeframeText(InstrumentTimeframe timeframe) {
    switch (timeframe) {
        case InstrumentTimeframe::m1: return QStringLiteral("1Min");
        case InstrumentTimeframe::m3: return QStringLiteral("3Min");
        case InstrumentTimeframe::m5: return QStringLiteral("5Min");
        case InstrumentTimeframe::m15: return QStringLiteral("15Min");
        case InstrumentTimeframe::m30: return QStringLiteral("30Min");
        case InstrumentTimeframe::h1: return QStringLiteral("1Hour");
        case InstrumentTimeframe::h2: return QStringLiteral("2Hour");
        case InstrumentTimeframe::h4: return QStringLiteral("4Hour");
        case InstrumentTimeframe::h6: return QStringLiteral("6Hour");
        case InstrumentTimeframe::h8: return QStringLiteral("8Hour");
        case InstrumentTimeframe::h12: return QStringLiteral("12Hour");
        case InstrumentTimeframe::d1: return QStringLiteral("1Day");
        case InstrumentTimeframe::d3: return QStringLiteral("3Day");
        case InstrumentTimeframe::w1: return QStringLiteral("1Week");
        case InstrumentTimeframe::M1: return QStringLiteral("1Month");
    }
    // Reached only for a value outside the listed timeframes, which then asks for daily bars.
    return QStringLiteral("1Day");
}

}  // namespace zt
