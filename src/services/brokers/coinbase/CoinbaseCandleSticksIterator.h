#pragma once

#include "models/candles/CandleSticksIterator.h"
#include "services/brokers/settings/BrokersSettings.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace zt {

class HttpClient;

// The Coinbase candle history of one product and timeframe, 200 bars a page, newest first.
// Each page's token is its start in seconds since the epoch, where the next older page ends;
// an empty page ends the history. Through the connector's authorised client while it is
// connected, else a plain client on the exchange's public market-data path, which needs no
// token. A page's bounds are both included, so the candle at the boundary of two pages is
// given once.
class CoinbaseCandleSticksIterator final : public BaseCandleSticksIterator {
public:
    using ClientSource = std::function<HttpClient*()>;
    using PlainClientFactory = std::function<std::shared_ptr<HttpClient>()>;

    CoinbaseCandleSticksIterator(std::weak_ptr<ClientSource> connector, PlainClientFactory plainClient,
                                 BrokersSettings settings, std::shared_ptr<Clock> clock, Ticker ticker,
                                 InstrumentTimeframe timeframe);

    // The exchange's name of the timeframe's bars ("ONE_HOUR"); "" outside the offered ones.
    static QString granularity(InstrumentTimeframe timeframe);
    // The time one page spans: 200 bars of the timeframe (200 days outside the offered ones).
    static std::chrono::seconds window(InstrumentTimeframe timeframe);
    // The page's start: end minus the timeframe's window.
    static qint64 computeStartDate(qint64 endSeconds, InstrumentTimeframe timeframe);
    // "/api/v3/brokerage/products/<id>/candles?start=..&end=..&granularity=.."
    static QString candlesPath(const QString& productId, qint64 start, qint64 end, const QString& granularity);
    // The same on the public market data: "/api/v3/brokerage/market/products/<id>/candles?..".
    static QString publicCandlesPath(const QString& productId, qint64 start, qint64 end, const QString& granularity);

protected:
    // The limit is not used: every page spans 200 bars of the timeframe.
    QCoro::Task<BaseApiResponse> fecthCandleSticks(int limit, std::optional<CandlePageToken> token) override;

private:
    std::weak_ptr<ClientSource> connector_;
    PlainClientFactory plainClient_;
    BrokersSettings settings_;
    std::shared_ptr<Clock> clock_;
    // The open time (ms) of the oldest candle given so far.
    std::optional<qint64> oldestGiven_;
};

}  // namespace zt
