/*
 * Serves a symbol's bars one at a time, newest first, from pages read from the exchange's klines
 * endpoint. moveNext walks the page in hand and, once it runs out, asks nextChunk for the next
 * one. nextChunk sends the request, turns failures into a CandleHistoryProblem and a log line,
 * reverses the page and sets the time window for the page after it. A false from either method
 * ends the iteration; no exception leaves the class.
 */
#include "services/brokers/binance/BinanceCandleSticksIterator.h"

#include <algorithm>

#include "core/http/HttpErrors.h"
#include "core/http/WebHelper.h"
#include "core/json/Json.h"
#include "core/log/LogService.h"
#include "services/brokers/binance/BinanceHelper.h"
#include "services/brokers/binance/BinanceSpotDecoder.h"

namespace zt {

namespace {

// The exchange's refusal of a symbol it does not list: 400 with code -1121.
bool isInvalidSymbol(const HttpResponse& response) {
    // Only a 400 can carry the unknown-symbol code, so any other status is answered without
    // parsing the body.
    if (response.statusCode != 400) return false;
    // The body is parsed without raising. A body that is not JSON then fails the object check
    // instead of throwing.
    const Json body = Json::parse(response.body.toStdString(), nullptr, false);
    return body.is_object() && body.value("code", 0) == -1121;
}

// No bar can come now: the client gave up on the exchange or holds its requests back (its
// breaker is open), or the exchange is out of service or rate-limits this address.
bool isOutOfService(const HttpResponse& response) {
    const int status = response.statusCode;
    return response.isClientRefusal() || status == 429 || status == 418 || status >= 500;
}

}  // namespace

BinanceCandleSticksIterator::BinanceCandleSticksIterator(std::shared_ptr<HttpClient> http, QString restUrl,
                                                         Ticker ticker, InstrumentTimeframe timeframe)
    : AbstractCandleStickIterator(QStringLiteral("Binance"), std::move(ticker), timeframe),
      http_(std::move(http)),
      restUrl_(std::move(restUrl)) {}

QCoro::Task<bool> BinanceCandleSticksIterator::moveNext() {
    // index_ starts at -1, so the first call moves it to 0 and, with no page yet, goes straight to
    // a fetch.
    ++index_;
    // The index runs past the end of a page exactly when every bar of that page has been handed
    // out.
    if (!page_ || index_ >= static_cast<int>(page_->size())) {
        const bool read = co_await nextChunk();
        if (!read) co_return false;
        // A fresh page is read from its first, newest bar.
        index_ = 0;
    }
    current_ = (*page_)[static_cast<size_t>(index_)];
    co_return true;
}

QCoro::Task<bool> BinanceCandleSticksIterator::nextChunk() {
    try {
        WebHelper::Params params{{QStringLiteral("symbol"), ticker().symbol},
                                 {QStringLiteral("interval"), BinanceHelper::intervalName(timeframe())}};
        // Both bounds are set only after a page has been read. The first request sends neither, so
        // the exchange picks its latest bars.
        if (startTime_ && endTime_) {
            params.append({QStringLiteral("startTime"), QString::number(*startTime_)});
            params.append({QStringLiteral("endTime"), QString::number(*endTime_)});
        }
        HttpRequest request;
        request.url = WebHelper::buildUri(restUrl_, QString::fromLatin1(klinesPath), params);
        request.cancellation = cancellation();
        // The problem is cleared before each request, so one from an earlier page does not outlive
        // a page that now succeeds.
        setProblem(CandleHistoryProblem::none);
        const HttpResponse response = co_await http_->send(std::move(request));
        // Any other failing status, such as 403, ends the iteration quietly, with no problem set
        // and nothing logged.
        if (response.statusCode != 200) {
            if (isInvalidSymbol(response)) {
                setProblem(CandleHistoryProblem::unknownSymbol);
            } else if (isOutOfService(response)) {
                setProblem(CandleHistoryProblem::unreachable);
                LogService::error(QStringLiteral("Binance answered ") + QString::number(response.statusCode) +
                                      (response.isClientRefusal() ? QStringLiteral(" (held back)") : QString()),
                                  QStringLiteral("Unable to read the Binance history of ") + ticker().symbol);
            }
            co_return false;
        }
        // This parse raises on a malformed body; the std::exception handler below catches it.
        const Json body = Json::parse(response.body.toStdString());
        std::vector<CandleStick> bars;
        for (const Json& kline : body) bars.push_back(BinanceSpotDecoder::decodeCandleStick(kline));
        // The exchange lists klines oldest first. Reversing them serves the newest bar first and
        // leaves the oldest bar at back().
        std::reverse(bars.begin(), bars.end());
        if (bars.empty()) co_return false;
        const qint64 oldest = bars.back().time;
        page_ = std::move(bars);
        // With the oldest bar at 10:00:00.000, the next page must end at 09:59:59.999 so that bar
        // is not read twice.
        endTime_ = oldest - 1;
        // On a 1h timeframe with the oldest bar at 10:00, the next window starts 200 hours
        // earlier.
        startTime_ = InstrumentTimeframeExtension::addPeriods(timeframe(), oldest, -windowSize);
        co_return true;
    } catch (const HttpCancelledError&) {
        // Its reader ended it: nothing to tell. The client's shut-down ends it unread.
        if (!isCancelled()) setProblem(CandleHistoryProblem::unreachable);
        co_return false;
    } catch (const HttpSocketError& e) {
        setProblem(CandleHistoryProblem::unreachable);
        LogService::error(e, QStringLiteral("Unable to read the Binance history of ") + ticker().symbol);
        co_return false;
    } catch (const HttpTimeoutError& e) {
        setProblem(CandleHistoryProblem::unreachable);
        LogService::error(e, QStringLiteral("Unable to read the Binance history of ") + ticker().symbol);
        co_return false;
    } catch (const std::exception& e) {
        LogService::error(e, QStringLiteral("Unable to read the Binance history of ") + ticker().symbol);
        co_return false;
    }
}

}  // namespace zt
