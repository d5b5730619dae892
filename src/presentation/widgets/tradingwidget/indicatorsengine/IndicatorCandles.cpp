/*
 * Holds a run's candle values as the start of a shared series followed by values of its own, and
 * folds those into a new shared series once they outgrow a bound, so the values always read as at
 * most two spans. Each instance made from a base keeps weak links to up to sixteen earlier
 * instances, each with how many leading values it shares with them. `sameStart` and `sameAs` use
 * those links to compare only the values after the shared start. `series` joins the two parts once
 * under the mutex and caches the result.
 */
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorCandles.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zt {

namespace {

// Own candles past this many values go into a new shared series: reading stays two parts.
size_t ownValuesBound(size_t shared) { return std::max<size_t>(4096, shared / 16); }

}  // namespace

// `sharedUsed_` rounds the series down to whole candles (20 values give 18). It relies on
// `shared_`, `sharedUsed_` and `size_` being declared in that order.
IndicatorCandles::IndicatorCandles(CandleSeries whole)
    : shared_(std::move(whole)), sharedUsed_(shared_ ? shared_->size() / kValues * kValues : 0), size_(sharedUsed_) {
    if (size_ > 0) std::copy_n(shared_->data() + size_ - kValues, kValues, newest_.begin());
}

IndicatorCandles::IndicatorCandles(const IndicatorCandlesPtr& base, size_t kept, std::vector<double> tail) {
    tail.resize(tail.size() / kValues * kValues);
    // Clamped to the base's size and rounded down to whole candles; without a base nothing is
    // kept.
    kept = base ? std::min(kept, base->size_) / kValues * kValues : 0;
    if (base) {
        shared_ = base->shared_;
        // The kept values come from the base's shared part first, and only the rest from its own
        // values.
        sharedUsed_ = std::min(kept, base->sharedUsed_);
        if (kept > sharedUsed_) own_.assign(base->own_.begin(), base->own_.begin() + (kept - sharedUsed_));
    }
    own_.insert(own_.end(), tail.begin(), tail.end());
    size_ = sharedUsed_ + own_.size();
    // The bound grows with the shared part: 160000 shared values allow 10000 own values, and an
    // empty shared part allows 4096.
    if (own_.size() > ownValuesBound(sharedUsed_)) {
        auto merged = std::make_shared<std::vector<double>>();
        merged->reserve(size_);
        if (shared_) merged->assign(shared_->begin(), shared_->begin() + std::ptrdiff_t(sharedUsed_));
        merged->insert(merged->end(), own_.begin(), own_.end());
        shared_ = std::move(merged);
        sharedUsed_ = size_;
        own_.clear();
    }
    if (size_ > 0) {
        // The newest candle ends whichever part holds the last values.
        const double* last = own_.empty() ? shared_->data() + sharedUsed_ - kValues : own_.data() + own_.size() - kValues;
        std::copy_n(last, kValues, newest_.begin());
    }
    if (!base) return;
    ancestors_.push_back({base, kept});
    // Values past `kept` may differ, so each older ancestor's shared start is capped at `kept`.
    // The list stops at `kMaxAncestors`.
    for (const Ancestor& a : base->ancestors_) {
        if (ancestors_.size() == kMaxAncestors) break;
        ancestors_.push_back({a.candles, std::min(a.sameStart, kept)});
    }
}

std::array<std::span<const double>, 2> IndicatorCandles::parts() const {
    return {shared_ ? std::span<const double>(shared_->data(), sharedUsed_) : std::span<const double>(),
            std::span<const double>(own_)};
}

std::span<const double> IndicatorCandles::partFrom(size_t at) const {
    // A nonzero `sharedUsed_` only arises with a series present, so `shared_` is not null here.
    if (at < sharedUsed_) return std::span<const double>(shared_->data() + at, sharedUsed_ - at);
    if (at < size_) return std::span<const double>(own_).subspan(at - sharedUsed_);
    return {};
}

std::optional<size_t> IndicatorCandles::sameStart(const IndicatorCandlesPtr& earlier) const {
    if (!earlier) return std::nullopt;
    if (earlier.get() == this) return size_;
    // Held by the caller, the earlier candles are alive: the same owner is the same candles.
    for (const Ancestor& a : ancestors_)
        if (!a.candles.owner_before(earlier) && !earlier.owner_before(a.candles)) return a.sameStart;
    return std::nullopt;
}

bool IndicatorCandles::sameAs(const IndicatorCandlesPtr& other) const {
    if (!other || other->size_ != size_) return false;
    const std::optional<size_t> start = sameStart(other);
    if (!start) return false;
    // The values after the known start, read from both.
    for (size_t at = *start; at < size_;) {
        const std::span<const double> mine = partFrom(at), theirs = other->partFrom(at);
        const size_t count = std::min(mine.size(), theirs.size());
        if (std::memcmp(mine.data(), theirs.data(), count * sizeof(double)) != 0) return false;
        at += count;
    }
    return true;
}

CandleSeries IndicatorCandles::series() const {
    // A series used whole with no own values is returned as it is, without locking.
    if (own_.empty() && shared_ && sharedUsed_ == shared_->size()) return shared_;
    std::lock_guard lock(mutex_);
    // The check is repeated under the lock so that only one thread builds the joined series.
    if (series_) return series_;
    auto made = std::make_shared<std::vector<double>>();
    made->reserve(size_);
    for (const std::span<const double> part : parts()) made->insert(made->end(), part.begin(), part.end());
    series_ = std::move(made);
    return series_;
}

}  // namespace zt
