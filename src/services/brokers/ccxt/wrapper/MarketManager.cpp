/*
 * Reads markets, ticker snapshots and candles by sending fixed scripts through the wrapper's
 * evaluate, with symbols and ranges passed as args, and turns the JSON answers into the market
 * models. fetchMarketDatas makes two passes: one tickers script that groups symbols by market
 * kind, then daily candles. The candles are fetched in groups of ohlcvBatchSize when the exchange
 * object has fetchOHLCVBatch, or one symbol at a time otherwise. Results are SymbolMap vectors of
 * pairs, in the order the answers list them. A single unreadable item is logged and skipped. An
 * answer of the wrong overall shape throws in some methods and yields nothing in others.
 */
#include "services/brokers/ccxt/wrapper/MarketManager.h"

#include <QDebug>

#include "core/json/JSonSupport.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "services/brokers/ccxt/wrapper/CCXTWrapper.h"

namespace zt {

namespace {

// Returns a JSON array of the symbol strings in their given order; an empty list gives [].
Json symbolsJson(const QStringList& symbols) {
    Json list = Json::array();
    for (const QString& symbol : symbols) list.push_back(symbol.toStdString());
    return list;
}

// Arguments are built outside the coroutines (GCC 12 cannot keep a braced list in a coroutine).
Json symbolsArgs(const QStringList& symbols) { return Json{{"symbols", symbolsJson(symbols)}}; }

// key is "symbols" with a list or "symbol" with one string, matching what the batch and single
// scripts read from args.
Json rangeArgs(const char* key, Json symbols, qint64 since, int limit) {
    return Json{{key, std::move(symbols)}, {"since", since}, {"limit", limit}};
}

// Unlike the daily helpers, this also carries the caller's timeframe for ohlcvScript.
Json ohlcvArgs(const QString& symbol, const QString& timeframe, qint64 since, int limit) {
    return Json{{"symbol", symbol.toStdString()}, {"timeframe", timeframe.toStdString()}, {"since", since}, {"limit", limit}};
}

// Only the listed fields of each market are copied, so the answer that crosses to C++ leaves out
// the library's other market data. Load errors are rethrown so that handleJSResult raises them.
const QString marketsScript = QStringLiteral(R"JS(
try {
  const markets = await globalThis.exchange.loadMarkets();
  const out = {};
  for (const [key, m] of Object.entries(markets))
    out[key] = { id: m.id, symbol: m.symbol, type: m.type, base: m.base, quote: m.quote,
                 active: m.active, precision: m.precision, limits: m.limits,
                 contract: m.contract, contractSize: m.contractSize, inverse: m.inverse };
  return out;
} catch (e) {
  console.error('Error loading markets:', e);
  throw e;
}
)JS");

// Exchanges take the tickers of one kind of market at a time (spot, swap, future; linear or
// inverse): one library call per kind, a failing kind leaving the others.
const QString tickersScript = QStringLiteral(R"JS(
const exchange = globalThis.exchange;
const out = {};
try {
  await exchange.loadMarkets();
} catch (e) {
  console.error('Error fetching market data batch:', e);
  return out;
}
const kinds = new Map();
const markets = exchange.markets || {};
for (const symbol of args.symbols) {
  const market = markets[symbol];
  const kind = market ? market.type + (market.inverse ? ' inverse' : '') : '';
  if (!kinds.has(kind)) kinds.set(kind, []);
  kinds.get(kind).push(symbol);
}
for (const symbols of kinds.values()) {
  try {
    const tickers = await exchange.fetchTickers(symbols);
    for (const [symbol, t] of Object.entries(tickers)) {
      out[symbol] = {
        volumeBaseAsset24h: t.baseVolume, bestAskPrice: t.ask, bestAskQuantity: t.askVolume || 0,
        bestBidPrice: t.bid, bestBidQuantity: t.bidVolume || 0, priceChange24h: t.change,
        priceChangePercent24h: t.percentage, lastPrice: t.last, timestamp: t.timestamp };
    }
  } catch (e) {
    console.error('Error fetching market data batch:', e);
  }
}
return out;
)JS");

// Answers false instead of throwing for its own errors. A missing exchange still fails through the
// prologue, which runs before this try.
const QString batchSupportScript = QStringLiteral(R"JS(
try {
  return typeof globalThis.exchange.fetchOHLCVBatch === 'function';
} catch (e) {
  console.error('Error checking OHLCV batch support:', e);
  return false;
}
)JS");

// The timeframe is fixed at '1d'; since and limit come from fetchOHLCVBatch.
const QString batchScript = QStringLiteral(R"JS(
try {
  return await globalThis.exchange.fetchOHLCVBatch(args.symbols, '1d', args.since, args.limit);
} catch (e) {
  console.error('Error fetching OHLCV batch:', e);
  throw e;
}
)JS");

// This is the one-symbol counterpart of batchScript. Errors are rethrown, and
// fetchOHLCVIndividually then skips the symbol.
const QString singleScript = QStringLiteral(R"JS(
try {
  return await globalThis.exchange.fetchOHLCV(args.symbol, '1d', args.since, args.limit);
} catch (e) {
  console.error('Error fetching OHLCV for ' + args.symbol + ':', e);
  throw e;
}
)JS");

const QString ohlcvScript = QStringLiteral(R"JS(
const symbol = args.symbol, timeframe = args.timeframe, since = args.since, limit = args.limit;
try {
  return await globalThis.exchange.fetchOHLCV(symbol, timeframe, since, limit);
} catch (e) {
  console.error('Error loading ohlcv:', e);
  throw e;
}
)JS");

}  // namespace

// handleJSResult throws on a script error before any parsing is attempted.
QCoro::Task<std::vector<CCXTMarket>> MarketManager::fetchMarkets() {
    const JsEvaluationResult result = co_await wrapper_.evaluate(marketsScript);
    CCXTWrapper::handleJSResult(result);
    co_return parseMarkets(result.value);
}

std::vector<CCXTMarket> MarketManager::parseMarkets(const Json& result) {
    // Only at most 200 characters of the dump go into the message, so a large wrong answer does
    // not flood it.
    if (!result.is_object()) throw ServerException(QStringLiteral("Unexpected markets answer: ") + QString::fromStdString(result.dump()).left(200));
    std::vector<CCXTMarket> markets;
    // Keys are used only to name a skipped market; each market carries its own id and symbol.
    for (const auto& [key, value] : result.items()) {
        try {
            markets.push_back(CCXTMarket::fromJson(value));
        } catch (const std::exception& e) {
            json_detail::reportError(e, QStringLiteral("Skipping the market ") + QString::fromStdString(key));
        }
    }
    return markets;
}

QCoro::Task<SymbolMap<CCXTMarketData>> MarketManager::fetchMarketDatas(QStringList symbols) {
    SymbolMap<CCXTMarketData> out;
    // An empty symbol list returns before any script is sent.
    if (symbols.isEmpty()) co_return out;
    // The two requests run one after the other. An error result raised by handleJSResult in either
    // one ends the whole call, with nothing returned.
    const SymbolMap<CCXTMarketData> snapshots = co_await fetchMarketDataBatch(symbols);
    const SymbolMap<std::vector<CCXTPrice>> candles = co_await fetchOHLCVBatch(symbols);
    for (const QString& symbol : symbols) {
        // Each symbol is looked up linearly in both answers. A symbol found in neither answer is
        // left out of the result.
        const auto snapshot = std::find_if(snapshots.begin(), snapshots.end(), [&](const auto& e) { return e.first == symbol; });
        const auto daily = std::find_if(candles.begin(), candles.end(), [&](const auto& e) { return e.first == symbol; });
        if (snapshot == snapshots.end() && daily == candles.end()) continue;
        CCXTMarketData data = snapshot != snapshots.end() ? snapshot->second : CCXTMarketData{};
        // The daily fields are zeroed even on a copied snapshot, so a symbol with fewer than two
        // candles reports 0 for them whatever fromMap produced.
        data.previousDayHigh = data.previousDayLow = data.previousDayClose = data.dayClose = 0;
        // Example: rows [D-2, D-1, D] give yesterday D-1 and today D. A single row leaves all four
        // fields at 0.
        if (daily != candles.end() && daily->second.size() >= 2) {
            const auto& rows = daily->second;  // oldest first: the newest is the current day
            const CCXTPrice& today = rows[rows.size() - 1];
            const CCXTPrice& yesterday = rows[rows.size() - 2];
            data.previousDayHigh = yesterday.high;
            data.previousDayLow = yesterday.low;
            data.previousDayClose = yesterday.close;
            data.dayClose = today.close;
        }
        out.emplace_back(symbol, data);
    }
    co_return out;
}

QCoro::Task<SymbolMap<CCXTMarketData>> MarketManager::fetchMarketDataBatch(QStringList symbols) {
    const JsEvaluationResult result = co_await wrapper_.evaluate(tickersScript, symbolsArgs(symbols));
    CCXTWrapper::handleJSResult(result);
    SymbolMap<CCXTMarketData> out;
    // An answer that is not an object gives an empty map rather than an error.
    if (!result.value.is_object()) co_return out;
    for (const auto& item : result.value.items()) {
        // Non-object entries are skipped silently; only fromMap failures are logged.
        if (!item.value().is_object()) continue;
        try {
            out.emplace_back(QString::fromStdString(item.key()), CCXTMarketData::fromMap(item.value()));
        } catch (const std::exception& e) {
            qWarning().noquote() << QStringLiteral("Warning: Skipping symbol ") + QString::fromStdString(item.key()) +
                                        QStringLiteral(" due to error: ") + QString::fromUtf8(e.what());
        }
    }
    co_return out;
}

QCoro::Task<SymbolMap<std::vector<CCXTPrice>>> MarketManager::fetchOHLCVBatch(QStringList symbols) {
    // since is 48 hours before the clock's now, i.e. now − 172,800,000 ms. The limit of 3 asks for
    // at most three daily rows from that point.
    const qint64 since = wrapper_.clock().nowMs() - 48LL * 3600 * 1000;
    const int limit = 3;
    // Every call sends one extra script to choose the path; the answer is not kept between calls.
    if (co_await checkOHLCVBatchSupport()) co_return co_await fetchOHLCVInBatches(std::move(symbols), since, limit);
    co_return co_await fetchOHLCVIndividually(std::move(symbols), since, limit);
}

QCoro::Task<bool> MarketManager::checkOHLCVBatchSupport() {
    const JsEvaluationResult result = co_await wrapper_.evaluate(batchSupportScript);
    CCXTWrapper::handleJSResult(result);
    // Any answer other than a true boolean counts as no batch support.
    co_return result.value.is_boolean() && result.value.get<bool>();
}

QCoro::Task<SymbolMap<std::vector<CCXTPrice>>> MarketManager::fetchOHLCVInBatches(QStringList symbols, qint64 since,
                                                                                  int limit) {
    SymbolMap<std::vector<CCXTPrice>> out;
    // Example: 12 symbols with a batch size of 5 give groups of 5, 5 and 2, since mid clamps the
    // last group to what is left.
    for (qsizetype from = 0; from < symbols.size(); from += ohlcvBatchSize) {
        const QStringList group = symbols.mid(from, ohlcvBatchSize);
        const JsEvaluationResult result =
            co_await wrapper_.evaluate(batchScript, rangeArgs("symbols", symbolsJson(group), since, limit));
        // A failing group throws, and the candles already read from earlier groups are lost with
        // it.
        CCXTWrapper::handleJSResult(result);
        if (!result.value.is_object()) continue;
        for (const auto& item : result.value.items())
            out.emplace_back(QString::fromStdString(item.key()), parseOHLCV(item.value()));
    }
    co_return out;
}

QCoro::Task<SymbolMap<std::vector<CCXTPrice>>> MarketManager::fetchOHLCVIndividually(QStringList symbols,
                                                                                     qint64 since, int limit) {
    SymbolMap<std::vector<CCXTPrice>> out;
    for (const QString& symbol : symbols) {
        const JsEvaluationResult result =
            co_await wrapper_.evaluate(singleScript, rangeArgs("symbol", symbol.toStdString(), since, limit));
        // A failing symbol is skipped without a log so the others still come back; only parse
        // failures are logged.
        if (result.isError) continue;
        try {
            out.emplace_back(symbol, parseOHLCV(result.value));
        } catch (const std::exception& e) {
            LogService::error(e, QStringLiteral("Daily candles of ") + symbol);
        }
    }
    co_return out;
}

// A non-array gives an empty list. A row that fromRow rejects throws to the caller: per symbol in
// the single path, for the whole call in the batch path.
std::vector<CCXTPrice> MarketManager::parseOHLCV(const Json& rows) {
    std::vector<CCXTPrice> prices;
    if (!rows.is_array()) return prices;
    for (const Json& row : rows) prices.push_back(CCXTPrice::fromRow(row));
    return prices;
}

QCoro::Task<std::vector<CCXTPrice>> MarketManager::fetchOHLCV(QString symbol, QString timeframe, QDateTime from,
                                                              QDateTime to, int limit) {
    // Only from reaches the exchange. The to bound is applied afterwards by parsePrices, so rows
    // past to that fall within limit are fetched and then dropped.
    const qint64 fromMs = from.toMSecsSinceEpoch();
    const JsEvaluationResult result = co_await wrapper_.evaluate(ohlcvScript, ohlcvArgs(symbol, timeframe, fromMs, limit));
    CCXTWrapper::handleJSResult(result);
    co_return parsePrices(result.value, fromMs, to.toMSecsSinceEpoch());
}

std::vector<CCXTPrice> MarketManager::parsePrices(const Json& rows, qint64 fromMs, qint64 toMs) {
    std::vector<CCXTPrice> prices;
    // Unlike parseOHLCV, this throws on a non-array answer instead of returning an empty list.
    if (!rows.is_array()) throw ServerException(QStringLiteral("Unexpected candles answer: ") + QString::fromStdString(rows.dump()).left(200));
    for (const Json& row : rows) {
        const CCXTPrice price = CCXTPrice::fromRow(row);
        const qint64 t = price.time.toMSecsSinceEpoch();
        // Both ends are inclusive. Example: from 1000 to 2000 keeps rows stamped 1000 and 2000 and
        // drops a row at 2001.
        if (t >= fromMs && t <= toMs) prices.push_back(price);
    }
    return prices;
}

}  // namespace zt
