#pragma once

#include "core/async/AsyncMutex.h"
#include "core/enums/EnumInfo.h"
#include "core/stream/BroadcastStream.h"
#include "core/system/Clock.h"
#include "models/candles/CandleSticksBroker.h"

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <ranges>
#include <vector>

namespace zt {

// Why a series holds no bar: no instrument chosen, the broker out of reach, a symbol the broker
// does not know; none when it has bars or the broker simply had none to give.
enum class CandleSeriesProblem { none, noInstrument, unreachable, unknownSymbol };

// newCandlesAtEnd is declared for listeners and never sent; listeners refresh on any event.
ZT_ENUM(CandlesStickListEventType, initialized, newCandlesAtStart, newCandlesAtEnd)

struct CandlesStickListEvent {
    CandlesStickListEventType type;
};

// Counts of the changes a series went through, growing only: a listener keeps the revision it
// last saw and learns from the difference which bars changed (see changesSince).
struct CandleStickListRevision {
    quint64 olderBars = 0;   // bars added at the oldest end (loaded batches)
    quint64 newerBars = 0;   // bars opened at the newest end (each moves every position by one)
    quint64 newestBar = 0;   // changes to the newest bar in place
    bool operator==(const CandleStickListRevision&) const = default;
};

// What changed between two revisions of a series.
struct CandleStickListChange {
    quint64 olderBars = 0;
    quint64 newerBars = 0;
    bool newestBar = false;
    // Only the newest bar changed, in place: no bar moved.
    bool newestBarOnly() const { return newestBar && olderBars == 0 && newerBars == 0; }
    bool any() const { return newestBar || olderBars > 0 || newerBars > 0; }
};

// The bars of one instrument and timeframe, newest first (index 0), with filler bars in the
// periods between bars. It grows towards the past in batches read from the broker's history
// and follows the present through live bars. Loads are serialised; live bars touch only the
// newest end.
class CandleStickList : public std::enable_shared_from_this<CandleStickList> {
public:
    // A batch takes at most this many passes over the iterator.
    static constexpr int batchPasses = 200;
    // At most this many filler bars fill one gap; a live bar further ahead is ignored.
    static constexpr qint64 maxFillersPerGap = 10'000;
    // Live bars reach the listeners at most once per screen frame (60 per second), merged.
    static constexpr std::chrono::milliseconds liveEventInterval{17};

    static std::shared_ptr<CandleStickList> create(InstrumentPtr instrument, InstrumentTimeframe timeframe,
                                                   std::shared_ptr<CandleSticksBroker> broker,
                                                   std::shared_ptr<Clock> clock = Clock::system());

    // Loads the first batch unless a first load already ran to its end. A series without an
    // instrument ends at once, empty, with the problem noInstrument.
    QCoro::Task<> initialize();
    // Loads the first batch again when the first load could not reach the broker.
    QCoro::Task<> retry();
    // Loads the next batch of older bars, after any load still running.
    QCoro::Task<> loadMore();

    BroadcastStream<CandlesStickListEvent>& events() { return events_; }
    // The changes so far; an event's listener compares it with the revision it saw last.
    const CandleStickListRevision& revision() const { return revision_; }
    CandleStickListChange changesSince(const CandleStickListRevision& seen) const;
    // The announcement being heard comes on the series' own beat (at most once per frame), on a
    // turn of the event loop that holds nothing else: a listener may paint it at once.
    bool announcingOnBeat() const { return announcingOnBeat_; }

    const InstrumentPtr& instrument() const { return instrument_; }
    InstrumentTimeframe timeframe() const { return timeframe_; }
    bool noData() const { return noData_; }
    CandleSeriesProblem problem() const { return problem_; }
    bool initialized() const { return initialized_; }

    bool isEmpty() const { return candles_.empty(); }
    size_t length() const { return candles_.size(); }
    const CandleStick& first() const { return candles_.front(); }  // newest
    const CandleStick& last() const { return candles_.back(); }    // oldest loaded
    const CandleStick& operator[](size_t index) const { return candles_[index]; }
    // Bars from start (inclusive) to end (exclusive); empty when start < 0, end > length or end < start.
    std::vector<CandleStick> getRange(qint64 start, qint64 end) const;
    // The bars mapped lazily, newest first.
    template <typename F>
    auto map(F f) const {
        return candles_ | std::views::transform(std::move(f));
    }

    // Applies one live bar (the subscription's handler).
    void onLiveUpdate(const CandleNotificationEvent& event);

private:
    CandleStickList(InstrumentPtr instrument, InstrumentTimeframe timeframe, std::shared_ptr<CandleSticksBroker> broker,
                    std::shared_ptr<Clock> clock);

    bool hasIdentity() const;
    QCoro::Task<> load();
    QCoro::Task<std::vector<CandleStick>> loadBatch();
    void ensureSource();
    // Filler bars strictly between newer and older, newest first, at most maxFillersPerGap.
    void appendFillers(qint64 newer, qint64 older, std::vector<CandleStick>& into) const;
    // Tells the listeners of a live change: at the next turn after a quiet spell, otherwise
    // once when the interval since the last announcement has passed.
    void announceLiveChange();
    void postLiveEvent();
    void onLiveEventTimer();

    InstrumentPtr instrument_;
    InstrumentTimeframe timeframe_;
    std::shared_ptr<CandleSticksBroker> broker_;
    std::shared_ptr<Clock> clock_;
    std::deque<CandleStick> candles_;
    std::shared_ptr<AbstractCandleStickIterator> iterator_;
    StreamSubscription subscription_;
    AsyncMutex mutex_;
    BroadcastStream<CandlesStickListEvent> events_;
    CandleStickListRevision revision_;
    std::unique_ptr<ReusableTimer> liveEventTimer_;  // made at the first wait, kept
    bool liveEventWaiting_ = false;                  // its wait is under way
    bool announcingOnBeat_ = false;
    std::optional<qint64> lastLiveEventMs_;
    bool noData_ = false;
    CandleSeriesProblem problem_ = CandleSeriesProblem::none;
    bool initialized_ = false;
};

}  // namespace zt
