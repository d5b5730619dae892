/*
 * AbstractCandleStickIterator.take drains up to count bars through moveNext and current and
 * honours a cancellation token. BaseCandleSticksIterator pages through fecthCandleSticks, keeping
 * the current page, an index into it and the next-page token between calls.
 * InvalidCandleSticksIterator yields a single filler bar stamped with the clock's current time.
 */
#include "models/candles/CandleSticksIterator.h"

#include <algorithm>

#include "core/async/Cancellation.h"
#include "core/http/HttpErrors.h"
#include "core/http/HttpTransport.h"
#include "core/log/LogService.h"

namespace zt {

bool AbstractCandleStickIterator::isCancelled() const { return cancellation_ && cancellation_->isCancelled(); }

QCoro::Task<std::vector<CandleStick>> AbstractCandleStickIterator::take(int count) {
    std::vector<CandleStick> bars;
    // The clamp makes a negative count reserve nothing and caps the reservation at 5000, while the
    // loop still runs up to count times.
    bars.reserve(size_t(std::clamp(count, 0, 5000)));  // room for the usual requests up front
    for (int i = 0; i < count; ++i) {
        if (isCancelled()) break;
        const bool moved = co_await moveNext();
        if (!moved) break;
        // A move that gives no current bar still uses up one of the count.
        if (auto bar = current()) bars.push_back(*bar);
    }
    // A cut-short list is not the history: its reader must not take it for one.
    if (isCancelled()) throw HttpCancelledError(HttpTransport::abortedMessage());
    co_return bars;
}

QCoro::Task<bool> BaseCandleSticksIterator::moveNext() {
    // A new page is fetched when none is held yet or the index has passed its end.
    if (!page_ || index_ >= static_cast<int>(page_->size())) {
        const bool fetched = co_await fetchNextPage();
        // An empty page ends iteration even if its token points to more.
        if (!fetched || !page_ || page_->empty()) {
            current_.reset();
            co_return false;
        }
    }
    current_ = (*page_)[static_cast<size_t>(index_)];
    ++index_;
    co_return true;
}

QCoro::Task<bool> BaseCandleSticksIterator::fetchNextPage() {
    const auto token = nextPageToken_;
    if (token) {
        // A string token ends at the empty text and an integer token at integerEndMarker; no token
        // at all means the first page, which is always fetched.
        const bool atEnd = std::holds_alternative<QString>(*token) ? std::get<QString>(*token).isEmpty()
                                                                    : std::get<qint64>(*token) == integerEndMarker;
        if (atEnd) co_return false;
    }
    std::optional<BaseApiResponse> response;
    try {
        response = co_await fecthCandleSticks(pageSize, token);
    } catch (const std::exception& error) {
        // The token stays, so the next moveNext asks for the same page again. A cancelled read
        // is no fault of the broker's.
        if (!isCancelled())
            LogService::error(error, QStringLiteral("Unable to load the candles of ") + ticker().toString());
    }
    // On failure the page becomes empty and the token is kept, so a later moveNext asks for the
    // same page again.
    if (!response) {
        page_ = std::vector<CandleStick>{};
        co_return false;
    }
    // The index is reset only when a page arrives, so it always points into the page it was
    // counted against.
    index_ = 0;
    page_ = std::move(response->bars);
    nextPageToken_ = std::move(response->nextPageToken);
    co_return true;
}

InvalidCandleSticksIterator::InvalidCandleSticksIterator(Ticker ticker, InstrumentTimeframe timeframe,
                                                         std::shared_ptr<Clock> clock)
    : AbstractCandleStickIterator(QString(), std::move(ticker), timeframe), clock_(std::move(clock)) {}

// Reports a bar on the first call only; every later call returns false.
QCoro::Task<bool> InvalidCandleSticksIterator::moveNext() { co_return count_++ == 0; }

std::optional<CandleStick> InvalidCandleSticksIterator::current() const {
    // The clock is read on each call, so repeated calls may give bars with different times.
    return CandleStick::filler(clock_->nowMs());
}

}  // namespace zt
