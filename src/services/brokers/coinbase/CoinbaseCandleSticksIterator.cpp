#include "services/brokers/coinbase/CoinbaseCandleSticksIterator.h"

#include "core/http/HttpClient.h"
#include "core/json/JsonRead.h"
#include "core/result/ServerException.h"
#include "services/brokers/coinbase/CoinbaseBrokerConnector.h"
#include "services/brokers/coinbase/CoinbaseDecoder.h"

namespace zt {

using namespace std::chrono_literals;

CoinbaseCandleSticksIterator::CoinbaseCandleSticksIterator(std::weak_ptr<ClientSource> connector,
                                                           PlainClientFactory plainClient, BrokersSettings settings,
                                                           std::shared_ptr<Clock> clock, Ticker ticker,
                                                           InstrumentTimeframe timeframe)
    : BaseCandleSticksIterator(QString::fromLatin1(CoinbaseBrokerConnector::brokerId), std::move(ticker), timeframe),
      connector_(std::move(connector)),
      plainClient_(std::move(plainClient)),
      settings_(std::move(settings)),
      clock_(clock ? std::move(clock) : Clock::system()) {}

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

qint64 CoinbaseCandleSticksIterator::computeStartDate(qint64 endSeconds, InstrumentTimeframe timeframe) {
    return endSeconds - window(timeframe).count();
}

QString CoinbaseCandleSticksIterator::candlesPath(const QString& productId, qint64 start, qint64 end,
                                                  const QString& granularity) {
    return QStringLiteral("/api/v3/brokerage/products/%1/candles?start=%2&end=%3&granularity=%4")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(productId)), QString::number(start), QString::number(end),
             granularity);
}

QCoro::Task<BaseApiResponse> CoinbaseCandleSticksIterator::fecthCandleSticks(int, std::optional<CandlePageToken> token) {
    const QString name = granularity(timeframe());
    // Charts are offered only the timeframes the exchange has bars of; any other has none.
    if (name.isEmpty()) co_return BaseApiResponse{{}, CandlePageToken(integerEndMarker)};
    qint64 end = clock_->nowMs() / 1000;
    if (token && std::holds_alternative<qint64>(*token)) end = std::get<qint64>(*token);
    const qint64 start = computeStartDate(end, timeframe());
    std::shared_ptr<HttpClient> plain;
    HttpClient* client = nullptr;
    if (const auto source = connector_.lock(); source && *source) client = (*source)();
    if (!client) {
        plain = plainClient_();
        client = plain.get();
    }
    const QUrl url(settings_.coinbase().restUrl + candlesPath(ticker().symbol, start, end, name));
    const HttpResponse response = co_await client->get(url);
    if (response.statusCode != 200) throw ServerException(CoinbaseBrokerConnector::failedToListAssetsMessage);
    const Json reply = JsonReply::parseObject(response.body, QString::fromLatin1(CoinbaseDecoder::brokerId));
    BaseApiResponse page;
    for (const Json& candle : reply.value("candles", Json::array())) page.bars.push_back(CoinbaseDecoder::decodeCandle(candle));
    // The next page ends where this one starts; an empty page is the last.
    page.nextPageToken.emplace(std::in_place_type<qint64>, page.bars.empty() ? integerEndMarker : start);
    co_return page;
}

}  // namespace zt
