#pragma once

#include "core/system/Clock.h"
#include "models/candles/CandleStick.h"
#include "models/candles/InstrumentTimeframe.h"
#include "models/instruments/Ticker.h"

#include <QString>
#include <limits>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <qcoro/qcorotask.h>

namespace zt {

class Cancellation;

// Why a history ended before its data did.
enum class CandleHistoryProblem { none, unreachable, unknownSymbol };

// Asynchronous iterator over the history of one ticker and timeframe, newest bar first.
class AbstractCandleStickIterator {
public:
    // connector: the broker id of the connector that made the iterator.
    AbstractCandleStickIterator(QString connector, Ticker ticker, InstrumentTimeframe timeframe)
        : connector_(std::move(connector)), ticker_(std::move(ticker)), timeframe_(timeframe) {}
    virtual ~AbstractCandleStickIterator() = default;

    // Advances to the next older bar; false at the end of the data.
    virtual QCoro::Task<bool> moveNext() = 0;
    // The bar reached by the last successful moveNext.
    virtual std::optional<CandleStick> current() const = 0;
    // Up to count bars, newest first, from where the iterator stands. Once the iterator's
    // cancellation fires it ends with HttpCancelledError.
    QCoro::Task<std::vector<CandleStick>> take(int count);

    // Ends the reads of this iterator when cancelled: the page requests in flight and their
    // pauses end at once, and moveNext answers false. None: only its own end stops it.
    void setCancellation(std::shared_ptr<Cancellation> cancellation) { cancellation_ = std::move(cancellation); }
    const std::shared_ptr<Cancellation>& cancellation() const { return cancellation_; }
    bool isCancelled() const;

    const QString& connector() const { return connector_; }
    const Ticker& ticker() const { return ticker_; }
    InstrumentTimeframe timeframe() const { return timeframe_; }
    // Why the last moveNext answered false when the data had not ended (none: it had, or the
    // iterator does not tell).
    CandleHistoryProblem problem() const { return problem_; }

protected:
    void setProblem(CandleHistoryProblem problem) { problem_ = problem; }

private:
    CandleHistoryProblem problem_ = CandleHistoryProblem::none;
    std::shared_ptr<Cancellation> cancellation_;
    QString connector_;
    Ticker ticker_;
    InstrumentTimeframe timeframe_;
};

// A page token: text for the stock connector, an integer for the Coinbase and CCXT connectors.
using CandlePageToken = std::variant<QString, qint64>;

// One page of a broker's bar history.
struct BaseApiResponse {
    std::vector<CandleStick> bars;  // newest first
    std::optional<CandlePageToken> nextPageToken;
};

// Reads the history page by page through fecthCandleSticks. A token equal to its kind's end
// marker (the empty text, or the largest 64-bit integer) ends the iteration after its page;
// a failed page ends this call and is asked again on the next moveNext.
class BaseCandleSticksIterator : public AbstractCandleStickIterator {
public:
    static constexpr int pageSize = 200;
    static constexpr qint64 integerEndMarker = std::numeric_limits<qint64>::max();

    using AbstractCandleStickIterator::AbstractCandleStickIterator;

    QCoro::Task<bool> moveNext() override;
    std::optional<CandleStick> current() const override { return current_; }

    const std::optional<CandlePageToken>& nextPageToken() const { return nextPageToken_; }

protected:
    // One page of at most limit bars, newest first, older than the page of token (the newest
    // page when token is absent), with the token of the next older page.
    virtual QCoro::Task<BaseApiResponse> fecthCandleSticks(int limit, std::optional<CandlePageToken> token) = 0;

private:
    QCoro::Task<bool> fetchNextPage();

    int index_ = 0;
    std::optional<std::vector<CandleStick>> page_;
    std::optional<CandleStick> current_;
    std::optional<CandlePageToken> nextPageToken_;
};

// The iterator of a ticker no connector serves: one filler bar at the current time.
class InvalidCandleSticksIterator final : public AbstractCandleStickIterator {
public:
    InvalidCandleSticksIterator(Ticker ticker, InstrumentTimeframe timeframe,
                                std::shared_ptr<Clock> clock = Clock::system());

    QCoro::Task<bool> moveNext() override;
    std::optional<CandleStick> current() const override;

    int count() const { return count_; }

private:
    std::shared_ptr<Clock> clock_;
    int count_ = 0;
};

}  // namespace zt
