/*
 * Pages the exchange's candle history for one product and timeframe, newest window first. Each
 * fecthCandleSticks call picks the connector's authorised client when one is available, else a
 * plain one, and fetches one window ending at the token's time or now. It drops candles at or
 * after the oldest already given and returns the window's start as the next token. oldestGiven_
 * carries across calls, so pages must be asked for in order, each with the token of the one
 * before. The static helpers supply the exchange's granularity name, the window length and the two
 * request paths.
 */
#include "services/brokers/coinbase/CoinbaseCandleSticksIterator.h"

#include "core/http/HttpClient.h"
#include "core/json/JsonRead.h"
#include "core/result/ServerException.h"
#include "services/brokers/coinbase/CoinbaseBrokerConnector.h"
#include "services/brokers/coinbase/CoinbaseDecoder.h"

namespace zt {

using namespace std::chrono_literals;

// A null clock falls back to the system clock, so clock_ is never null.
CoinbaseCandleSticksIterator::CoinbaseCandleSticksIterator(std::weak_ptr<ClientSource> connector,
                                                           PlainClientFactory plainClient, BrokersSettings settings,
                                                           std::shared_ptr<Clock> clock, Ticker ticker,
                                                           InstrumentTimeframe timeframe)
    : BaseCandleSticksIterator(QString::fromLatin1(CoinbaseBrokerConnector::brokerId), std::move(ticker), timeframe),
      connector_(std::move(connector)),
      plainClient_(std::move(plainClient)),
      settings_(std::move(settings)),
      clock_(clock ? std::move(clock) : Clock::system()) {}

// A timeframe without a case gives "", and fecthCandleSticks then answers at once with an empty
// page that ends the history.
QString CoinbaseCandleSticksIterator::granularity(InstrumentTimeframe timeframe) {
    switch (timeframe) {
        case InstrumentTimeframe::m1: return QStringLiteral("ONE_MINUTE");
        case InstrumentTimeframe::m5: return QStringLiteral("FIVE_MINUTE");
        case InstrumentTimeframe::m15: return QStringLiteral("FIFTEEN_MINUTE");
        case InstrumentTimeframe::m30: return QStringLiteral("THIRTY_MINUTE");
        case InstrumentTimeframe::h1: return QStringLiteral("ONE_HOUR");
        case InstrumentTimeframe::h2: return QStringLiteral("TWO_HOUR");
        case InstrumentTimeframe::h6: return QStringLiteral("SIX_HOUR");
        case InstrumentTimeframe::d1: return QStringLiteral("ONE_DAY");
        default: return QString();
    }
}

// Each window is 200 bars long: m5 gives 200 × 5 min = 1000 min and h6 gives 200 × 6 h = 1200 h.
// The default of 200 days serves d1 and any timeframe without a case.
std::chrono::seconds CoinbaseCandleSticksIterator::window(InstrumentTimeframe timeframe) {
    switch (timeframe) {
        case InstrumentTimeframe::m1: return 200min;
        case InstrumentTimeframe::m5: return 1000min;
        case InstrumentTimeframe::m15: return 3000min;
        case InstrumentTimeframe::m30: return 6000min;
        case InstrumentTimeframe::h1: return 200h;
        case InstrumentTimeframe::h2: return 400h;
        case InstrumentTimeframe::h6: return 1200h;
        default: return 200 * 24h;
    }
}

// For example, end 1,700,000,000 on h1 is 1,700,000,000 − 720,000 (200 h) = 1,699,280,000.
qint64 CoinbaseCandleSticksIterator::computeStartDate(qint64 endSeconds, InstrumentTimeframe timeframe) {
    return endSeconds - window(timeframe).count();
}

namespace {

// The product id is percent-encoded, so "BTC-USD" stays as it is, because '-' is unreserved.
QString coinbaseCandlesPath(const char* products, const QString& productId, qint64 start, qint64 end,
                            const QString& granularity) {
    return QStringLiteral("/api/v3/brokerage/%1/%2/candles?start=%3&end=%4&granularity=%5")
        .arg(QLatin1String(products), QString::fromLatin1(QUrl::toPercentEncoding(productId)), QString::number(start),
             QString::number(end), granularity);
}

}  // namespace

QString CoinbaseCandleSticksIterator::candlesPath(const QString& productId, qint64 start, qint64 end,
                                                  const QString& granularity) {
    return coinbaseCandlesPath("products", productId, start, end, granularity);
}

QString CoinbaseCandleSticksIterator::publicCandlesPath(const QString& productId, qint64 start, qint64 end,
                                                        const QString& granularity) {
    return coinbaseCandlesPath("market/products", productId, start, end, granularity);
}

QCoro::Task<BaseApiResponse> CoinbaseCandleSticksIterator::fecthCandleSticks(int, std::optional<CandlePageToken> token) {
    const QString name = granularity(timeframe());
    // Charts are offered only the timeframes the exchange has bars of; any other has none.
    if (name.isEmpty()) co_return BaseApiResponse{{}, CandlePageToken(integerEndMarker)};
    qint64 end = clock_->nowMs() / 1000;
    // A token of any other alternative is ignored, and the window then ends now.
    if (token && std::holds_alternative<qint64>(*token)) end = std::get<qint64>(*token);
    std::shared_ptr<HttpClient> plain;
    HttpClient* client = nullptr;
    // The source is only used while the connector still lives and holds a callable. A callable
    // that returns null also leads to the plain client.
    if (const auto source = connector_.lock(); source && *source) client = (*source)();
    // Which path is used depends only on which client was found, not on the settings.
    const bool authorised = client != nullptr;
    if (!client) {
        plain = plainClient_();
        client = plain.get();
    }
    BaseApiResponse page;
    // A window that holds only the candle already given asks for the next one at once.
    for (;;) {
        const qint64 start = computeStartDate(end, timeframe());
        // Without a token the public market data serves the same candles.
        const QString path = authorised ? candlesPath(ticker().symbol, start, end, name)
                                        : publicCandlesPath(ticker().symbol, start, end, name);
        HttpRequest request;
        request.url = QUrl(settings_.coinbase().restUrl + path);
        request.cancellation = cancellation();
        const HttpResponse response = co_await client->send(std::move(request));
        // Any status other than 200 throws and ends the paging, with no retry.
        if (response.statusCode != 200) throw ServerException(CoinbaseBrokerConnector::failedToListAssetsMessage);
        const Json reply = JsonReply::parseObject(response.body, QString::fromLatin1(CoinbaseDecoder::brokerId));
        const Json candles = reply.value("candles", Json::array());
        for (const Json& item : candles) {
            const CandleStick candle = CoinbaseDecoder::decodeCandle(item);
            // The window ends where the last one started, that candle included: it is given once.
            if (oldestGiven_ && candle.time >= *oldestGiven_) continue;
            page.bars.push_back(candle);
        }
        // The next page ends where this one starts; an empty window is the last.
        page.nextPageToken.emplace(std::in_place_type<qint64>, candles.empty() ? integerEndMarker : start);
        if (!page.bars.empty() || candles.empty()) break;
        end = start;
    }
    // oldestGiven_ moves only after the page is complete, to the earliest open time on it.
    for (const CandleStick& candle : page.bars)
        if (!oldestGiven_ || candle.time < *oldestGiven_) oldestGiven_ = candle.time;
    co_return page;
}

}  // namespace zt
