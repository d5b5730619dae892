#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/json/Json.h"
#include "services/brokers/ccxt/wrapper/models/CCXTMarketModels.h"

namespace zt {

class CCXTWrapper;

template <typename V>
using SymbolMap = std::vector<std::pair<QString, V>>;

// Markets, ticker snapshots and candles of the exchange.
class MarketManager {
public:
    // Symbols per batched daily-candle request.
    static constexpr int ohlcvBatchSize = 5;

    explicit MarketManager(CCXTWrapper& wrapper) : wrapper_(wrapper) {}

    // The exchange's markets (loadMarkets); a script error raises ServerException.
    QCoro::Task<std::vector<CCXTMarket>> fetchMarkets();
    // The markets of the script's answer, an object of markets; a market that cannot be read is
    // logged and skipped.
    static std::vector<CCXTMarket> parseMarkets(const Json& result);
    // Snapshot and daily figures per symbol, in the given order; no request for no symbol.
    QCoro::Task<SymbolMap<CCXTMarketData>> fetchMarketDatas(QStringList symbols);
    QCoro::Task<SymbolMap<CCXTMarketData>> fetchMarketDataBatch(QStringList symbols);
    // The daily candles of the last two days per symbol.
    QCoro::Task<SymbolMap<std::vector<CCXTPrice>>> fetchOHLCVBatch(QStringList symbols);
    // The rows of symbol between from and to (both included), at most limit asked.
    QCoro::Task<std::vector<CCXTPrice>> fetchOHLCV(QString symbol, QString timeframe, QDateTime from, QDateTime to,
                                                   int limit);
    static std::vector<CCXTPrice> parsePrices(const Json& rows, qint64 fromMs, qint64 toMs);

private:
    QCoro::Task<bool> checkOHLCVBatchSupport();
    QCoro::Task<SymbolMap<std::vector<CCXTPrice>>> fetchOHLCVInBatches(QStringList symbols, qint64 since, int limit);
    QCoro::Task<SymbolMap<std::vector<CCXTPrice>>> fetchOHLCVIndividually(QStringList symbols, qint64 since,
                                                                          int limit);
    static std::vector<CCXTPrice> parseOHLCV(const Json& rows);

    CCXTWrapper& wrapper_;
};

}  // namespace zt
