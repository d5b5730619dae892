/*
 * Keeps a newest-first deque of bars for one instrument and timeframe. initialize, loadMore and
 * retry all end in load, which runs under the async mutex, checks the broker connection, reads a
 * batch through loadBatch and appends it at the old end. ensureSource makes the live subscription
 * and the history iterator once, on the first batch. Live bars arrive through onLiveUpdate, which
 * merges into or pushes onto the front and bumps the revision counters. announceLiveChange then
 * throttles the resulting events with the clock's timer, and listeners read changesSince against
 * the revision they last saw.
 */
#include "models/candles/CandleStickList.h"

#include <algorithm>
#include <cmath>

#include "core/log/LogService.h"

namespace zt {

namespace {
// Any value outside the listed cases also falls to none.
CandleSeriesProblem problemOf(CandleHistoryProblem problem) {
    switch (problem) {
    case CandleHistoryProblem::unreachable: return CandleSeriesProblem::unreachable;
    case CandleHistoryProblem::unknownSymbol: return CandleSeriesProblem::unknownSymbol;
    case CandleHistoryProblem::none: break;
    }
    return CandleSeriesProblem::none;
}

// A NaN or infinite price fails isfinite, and !(price > 0) also rejects zero and negatives. A
// filler bar, with all prices 0, is therefore never paintable.
bool isPaintable(const CandleStick& bar) {
    for (double price : {bar.open, bar.high, bar.low, bar.close})
        if (!std::isfinite(price) || !(price > 0)) return false;
    return true;
}
}  // namespace

std::shared_ptr<CandleStickList> CandleStickList::create(InstrumentPtr instrument, InstrumentTimeframe timeframe,
                                                         std::shared_ptr<CandleSticksBroker> broker,
                                                         std::shared_ptr<Clock> clock) {
    // Built with new because the constructor is private. The series must be owned by a shared_ptr,
    // since its coroutines and callbacks use shared_from_this and weak_from_this.
    return std::shared_ptr<CandleStickList>(
        new CandleStickList(std::move(instrument), timeframe, std::move(broker), std::move(clock)));
}

CandleStickList::CandleStickList(InstrumentPtr instrument, InstrumentTimeframe timeframe,
                                 std::shared_ptr<CandleSticksBroker> broker, std::shared_ptr<Clock> clock)
    : instrument_(instrument ? std::move(instrument) : Instrument::invalid()),
      timeframe_(timeframe),
      broker_(std::move(broker)),
      clock_(clock ? std::move(clock) : Clock::system()) {}

bool CandleStickList::hasIdentity() const {
    const Ticker& ticker = instrument_->ticker();
    // An instrument has an identity when either its broker id or its symbol is set; the factory
    // applies the same test to decide whether to share a series.
    return !ticker.brokerId.isEmpty() || !ticker.symbol.isEmpty();
}

QCoro::Task<> CandleStickList::initialize() {
    // Checked before taking the mutex, so a series that has already loaded returns without
    // waiting.
    if (initialized_) co_return;
    if (!hasIdentity()) {
        // Nothing to wait for: the chart tells that no instrument is chosen.
        noData_ = true;
        problem_ = CandleSeriesProblem::noInstrument;
        initialized_ = true;
        events_.post({CandlesStickListEventType::initialized});
        co_return;
    }
    // Holds the series alive across the suspension points, even if every caller drops its
    // reference while the load waits.
    auto self = shared_from_this();
    auto guard = co_await mutex_.lock();
    // A first load that ran while this one waited makes it unnecessary.
    if (initialized_) co_return;
    co_await load();
}

QCoro::Task<> CandleStickList::retry() {
    // Only an empty series whose broker was unreachable is retried; loadMore takes the mutex, so a
    // retry waits behind any running load.
    if (problem_ != CandleSeriesProblem::unreachable || !candles_.empty()) co_return;
    auto self = shared_from_this();
    co_await loadMore();
    // Still nothing: the listeners hear it again, as after the first load.
    if (candles_.empty()) events_.post({CandlesStickListEventType::initialized});
}

QCoro::Task<> CandleStickList::loadMore() {
    if (!hasIdentity()) co_return;
    auto self = shared_from_this();
    auto guard = co_await mutex_.lock();
    co_await load();
}

QCoro::Task<> CandleStickList::load() {
    const auto actions = instrument_->features().allowedActions();
    const bool offline = std::find(actions.begin(), actions.end(), InstrumentFeaturesAction::supportOfflineMarketData) !=
                         actions.end();
    if (!offline) {
        const auto connected = broker_->connectedBrokerId();
        // With no connected broker, or a different one connected, the load stops before any
        // iterator exists. initialized_ stays false, so a later initialize runs the whole load
        // again.
        if (!connected || *connected != instrument_->ticker().brokerId) {
            noData_ = candles_.empty();
            co_return;
        }
    }

    std::vector<CandleStick> batch;
    try {
        // An exception here includes a refused subscription in ensureSource. Because that leaves
        // iterator_ unset, the next load tries to make the source again.
        batch = co_await loadBatch();
    } catch (const std::exception& error) {
        // An unserved broker or a failed source leaves the series as it is; a later load retries.
        LogService::error(error, QStringLiteral("Unable to load the history of ") + instrument_->ticker().toString());
        batch.clear();
    }
    if (!batch.empty()) {
        // The back of the deque is the oldest end, so a batch of older bars, fillers included, is
        // appended there and counted in olderBars.
        candles_.insert(candles_.end(), batch.begin(), batch.end());
        revision_.olderBars += batch.size();
        noData_ = false;
        problem_ = CandleSeriesProblem::none;
        events_.post({CandlesStickListEventType::newCandlesAtStart});
    } else {
        noData_ = candles_.empty();
        // The problem is only reset when the series is empty. If the iterator was never made
        // because its source was refused, the problem becomes none.
        if (noData_) problem_ = problemOf(iterator_ ? iterator_->problem() : CandleHistoryProblem::none);
    }
    // initialized is posted once, after the first load that reaches this point, whether or not it
    // brought bars.
    if (!initialized_) {
        initialized_ = true;
        events_.post({CandlesStickListEventType::initialized});
    }
}

void CandleStickList::ensureSource() {
    if (iterator_) return;
    std::weak_ptr<CandleStickList> weak = weak_from_this();
    // The subscription comes first: when it is refused, neither it nor the iterator exists.
    subscription_ = broker_->subscribeToCandlesticksUpdates(
        {instrument_, timeframe_}, [weak](const CandleNotificationEvent& event) {
            // The handler captures a weak pointer, so the subscription never keeps the series
            // alive; bars that arrive after the series is destroyed are dropped.
            if (auto self = weak.lock()) self->onLiveUpdate(event);
        });
    iterator_ = broker_->createCandlesIterator(instrument_->ticker(), timeframe_);
}

QCoro::Task<std::vector<CandleStick>> CandleStickList::loadBatch() {
    ensureSource();
    // A local copy keeps the iterator alive across the co_await, even if iterator_ is replaced
    // meanwhile.
    auto iterator = iterator_;
    std::vector<CandleStick> batch;
    std::optional<CandleStick> previous;
    // Starting from the oldest loaded bar lets the gap between the previous batch and this one be
    // filled as well.
    if (!candles_.empty()) previous = candles_.back();
    for (int pass = 0; pass < batchPasses; ++pass) {
        // Each pass counts, including those whose current() is empty, so a batch holds at most
        // batchPasses real bars plus fillers.
        if (!co_await iterator->moveNext()) break;
        const auto bar = iterator->current();
        if (!bar) continue;
        if (previous) appendFillers(previous->time, bar->time, batch);
        batch.push_back(*bar);
        previous = bar;
    }
    co_return batch;
}

void CandleStickList::appendFillers(qint64 newer, qint64 older, std::vector<CandleStick>& into) const {
    // For an hourly timeframe where addPeriods steps back one hour per k, newer 10:00 and older
    // 07:00 give fillers at 09:00 and 08:00; k = 3 reaches 07:00 <= older and stops. A gap longer
    // than maxFillersPerGap stays unfilled on its older side.
    for (qint64 k = 1; k <= maxFillersPerGap; ++k) {
        const qint64 t = InstrumentTimeframeExtension::addPeriods(timeframe_, newer, -k);
        if (t <= older) break;
        into.push_back(CandleStick::filler(t));
    }
}

void CandleStickList::onLiveUpdate(const CandleNotificationEvent& event) {
    // Bars arrive only after a first batch has made the iterator and filled the series; a bar for
    // another instrument or timeframe, or one without info, is ignored.
    if (!iterator_ || !event.key.instrument || !(*event.key.instrument == *instrument_) ||
        event.key.timeframe != timeframe_ || candles_.empty() || !event.info)
        return;
    const CandleStick& live = *event.info;
    if (!isPaintable(live)) {
        LogService::error(QStringLiteral("Live bar refused for ") + instrument_->ticker().toString() +
                          QStringLiteral(": a price is not a positive number"));
        return;
    }
    const qint64 newest = candles_.front().time;
    const qint64 next = InstrumentTimeframeExtension::addPeriods(timeframe_, newest, 1);
    // A live bar inside the newest bar's period is merged into it. One older than the newest bar
    // changes nothing, but it still goes through the announcement below.
    if (live.time >= newest && live.time < next) {
        // Saved before the merge, because merge takes the live bar's volume.
        const std::optional<double> volume = candles_.front().volume;
        candles_.front() = CandleStick::merge(candles_.front(), live);
        // When the broker sends increments, the old volume and the live one are added, with an
        // absent volume counting as 0.
        if (event.volumeIsIncrement) candles_.front().volume = volume.value_or(0) + live.volume.value_or(0);
        ++revision_.newestBar;
    } else if (live.time >= next) {
        // Period starts between the newest bar and the live bar, oldest first.
        std::vector<qint64> gaps;
        // For an hourly timeframe with newest 10:00 and live 13:00, the loop collects 11:00 and
        // 12:00 and stops at 13:00. Pushing each to the front leaves 13:00, 12:00, 11:00, 10:00,
        // and newerBars grows by 3.
        for (qint64 k = 1;; ++k) {
            const qint64 t = InstrumentTimeframeExtension::addPeriods(timeframe_, newest, k);
            if (t >= live.time) break;
            // Returns before any change and before announcing, so the series and its revision stay
            // untouched.
            if (static_cast<qint64>(gaps.size()) == maxFillersPerGap) return;  // far ahead: ignored
            gaps.push_back(t);
        }
        for (qint64 t : gaps) candles_.push_front(CandleStick::filler(t));
        candles_.push_front(live);
        revision_.newerBars += gaps.size() + 1;
    }
    announceLiveChange();
}

void CandleStickList::announceLiveChange() {
    // A busy pair sends far more bars than a screen shows frames: listeners hear once per
    // frame at most and read what changed from the revision (a bar older than the newest
    // changes nothing). Each announcement costs the listeners a turn of the event loop.
    if (liveEventWaiting_) return;
    const qint64 now = clock_->nowMs();
    const qint64 interval = liveEventInterval.count();
    // The first live change, a quiet spell of at least one interval, or a clock that went
    // backwards posts at once. Otherwise, with an interval of 17, a last announcement at 100 and
    // now at 110, the timer waits 7 ms.
    if (lastLiveEventMs_ && now - *lastLiveEventMs_ < interval && now >= *lastLiveEventMs_) {
        // The timer is made once and restarted on each later wait.
        if (!liveEventTimer_) {
            std::weak_ptr<CandleStickList> weak = weak_from_this();
            liveEventTimer_ = clock_->makeTimer([weak] {
                if (auto self = weak.lock()) self->onLiveEventTimer();
            });
        }
        liveEventTimer_->start(std::chrono::milliseconds(*lastLiveEventMs_ + interval - now));
        // While the wait is under way, later live changes return early at the check above; the
        // single timer event covers them all.
        liveEventWaiting_ = true;
        return;
    }
    postLiveEvent();
}

void CandleStickList::postLiveEvent() {
    // The throttle interval is measured from this moment.
    lastLiveEventMs_ = clock_->nowMs();
    events_.postCoalesced({CandlesStickListEventType::newCandlesAtStart});
}

void CandleStickList::onLiveEventTimer() {
    // A turn of the event loop of its own: the listeners hear now, not one turn later.
    liveEventWaiting_ = false;
    lastLiveEventMs_ = clock_->nowMs();
    announcingOnBeat_ = true;
    // announcingOnBeat() is true only during this synchronous send, so listeners can tell an
    // announcement on the series' beat from a posted one.
    events_.sendNow({CandlesStickListEventType::newCandlesAtStart});
    announcingOnBeat_ = false;
}

CandleStickListChange CandleStickList::changesSince(const CandleStickListRevision& seen) const {
    CandleStickListChange change;
    // The min keeps the unsigned subtraction from wrapping: a seen count of 5 against a current
    // count of 3 gives 0, not a huge number.
    change.olderBars = revision_.olderBars - std::min(seen.olderBars, revision_.olderBars);
    change.newerBars = revision_.newerBars - std::min(seen.newerBars, revision_.newerBars);
    change.newestBar = revision_.newestBar != seen.newestBar;
    return change;
}

std::vector<CandleStick> CandleStickList::getRange(qint64 start, qint64 end) const {
    // start == end is a valid, empty range; any out-of-bounds range also gives an empty vector
    // rather than failing.
    if (start < 0 || end > static_cast<qint64>(candles_.size()) || end < start) return {};
    return {candles_.begin() + start, candles_.begin() + end};
}

}  // namespace zt
