/*
 * Holds shared helpers for candle tests. They build UTC epoch times, synthetic bars and
 * instruments, optionally with offline market data. A scripted iterator serves pages by token and
 * records every request, with optional failures. A fake broker reports a configurable connected
 * broker and hands out iterators from a test-supplied factory. It also counts calls, can refuse
 * subscriptions, and keeps the last subscriber's callback so tests can push live bars.
 */
#pragma once

#include "core/result/ServerException.h"
#include "models/candles/CandleSticksBroker.h"
#include "models/instruments/InstrumentFeaturesRule.h"

#include <QDateTime>
#include <QTimeZone>
#include <deque>
#include <map>

namespace zt::test {

// Returns milliseconds since the epoch for a UTC date, with hour and minute defaulting to 0.
inline qint64 utc(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toMSecsSinceEpoch();
}

// The other prices are derived from close. For example, bar(n, 11) has open 10, high 13, low 9,
// and the volume is always 5.
inline CandleStick bar(qint64 time, double close = 10) {
    return CandleStick{time, false, close - 1, close, close + 2, close - 2, 5.0};
}

inline InstrumentPtr makeInstrument(const QString& brokerId, const QString& symbol, bool offline = false) {
    Ticker ticker;
    ticker.brokerId = brokerId;
    ticker.symbol = symbol;
    auto rule = std::make_shared<InstrumentFeaturesRule>();
    // Offline instruments get supportOfflineMarketData among the rule's allowed actions.
    if (offline) rule->allowedActionsList.push_back(InstrumentFeaturesAction::supportOfflineMarketData);
    return std::make_shared<Instrument>(ticker, std::make_shared<TickerFeatures>(nullptr, rule));
}

// A paging iterator over scripted pages: the page for each token (none: the first page).
class ScriptedPagesIterator final : public BaseCandleSticksIterator {
public:
    struct Page {
        std::vector<CandleStick> bars;
        std::optional<CandlePageToken> next;
    };
    std::map<QString, Page> pages;  // keyed by the token's text ("" for the first page)
    // Each requested token in order, with nullopt for the first page.
    std::vector<std::optional<CandlePageToken>> asked;
    // The limit passed with each request.
    std::vector<int> limits;
    // How many upcoming fetches throw before pages are served again.
    int failuresLeft = 0;

    ScriptedPagesIterator(Ticker ticker, InstrumentTimeframe timeframe)
        : BaseCandleSticksIterator("Binance", std::move(ticker), timeframe) {}

    // nullopt maps to an empty key, text "p2" to "text:p2" and integer 42 to "int:42". The
    // prefixes keep the text "42" apart from the integer 42.
    static QString keyOf(const std::optional<CandlePageToken>& token) {
        if (!token) return {};
        if (auto* text = std::get_if<QString>(&*token)) return "text:" + *text;
        return "int:" + QString::number(std::get<qint64>(*token));
    }

protected:
    // Records the token and limit before any failure, so a failed request still appears in asked.
    QCoro::Task<BaseApiResponse> fecthCandleSticks(int limit, std::optional<CandlePageToken> token) override {
        asked.push_back(token);
        limits.push_back(limit);
        if (failuresLeft > 0) {
            --failuresLeft;
            throw ServerException("Unable to retreive the bars");
        }
        auto it = pages.find(keyOf(token));
        // An unscripted token yields a default response.
        if (it == pages.end()) co_return BaseApiResponse{};
        co_return BaseApiResponse{it->second.bars, it->second.next};
    }
};

// The broker service as a candle series sees it.
class FakeCandleBroker final : public CandleSticksBroker {
public:
    // Matches the broker id of makeInstrument("Binance", ...) unless a test changes it.
    std::optional<QString> connected = QString("Binance");
    bool refuseSubscription = false;
    int subscribeCalls = 0;
    int iteratorCalls = 0;
    std::function<std::shared_ptr<AbstractCandleStickIterator>(const Ticker&, InstrumentTimeframe)> makeIterator;
    std::function<void(const CandleNotificationEvent&)> live;  // the last subscriber's handler

    std::optional<QString> connectedBrokerId() const override { return connected; }

    std::shared_ptr<AbstractCandleStickIterator> createCandlesIterator(const Ticker& ticker,
                                                                       InstrumentTimeframe timeframe) override {
        ++iteratorCalls;
        if (makeIterator) return makeIterator(ticker, timeframe);
        // Without a factory set, the broker falls back to the invalid iterator.
        return std::make_shared<InvalidCandleSticksIterator>(ticker, timeframe);
    }

    StreamSubscription subscribeToCandlesticksUpdates(const TickerWithTimeFrame& key,
                                                      std::function<void(const CandleNotificationEvent&)> callback) override {
        // The call is counted before it may throw, so refused attempts are counted too.
        ++subscribeCalls;
        if (refuseSubscription)
            throw ServerException("The broker " + key.instrument->ticker().brokerId + " is not supported.");
        // Each subscription replaces the stored callback, so live reaches only the most recent
        // subscriber.
        live = std::move(callback);
        return StreamSubscription(std::make_shared<bool>(true));
    }
};

}  // namespace zt::test
