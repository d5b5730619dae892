#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorCandles.h"

#include <algorithm>
#include <cstring>

namespace zt {

IndicatorCandles::IndicatorCandles(CandleSeries whole)
    : size_(whole ? whole->size() / kValues * kValues : 0), series_(std::move(whole)) {
    if (size_ > 0) std::copy_n(series_->data() + size_ - kValues, kValues, newest_.begin());
}

IndicatorCandles::IndicatorCandles(std::shared_ptr<const IndicatorCandles> base, size_t kept, std::vector<double> tail)
    : base_(std::move(base)), kept_(std::min(kept, base_ ? base_->size() : 0)), tail_(std::move(tail)) {
    tail_.resize(tail_.size() / kValues * kValues);
    size_ = kept_ + tail_.size();
    if (!tail_.empty()) {
        std::copy_n(tail_.data() + tail_.size() - kValues, kValues, newest_.begin());
    } else if (kept_ > 0) {
        const CandleSeries made = series();
        std::copy_n(made->data() + size_ - kValues, kValues, newest_.begin());
    }
}

bool IndicatorCandles::sameAs(const IndicatorCandlesPtr& other) const {
    if (!other || other->size_ != size_) return false;
    if (other.get() == this) return true;
    std::lock_guard lock(mutex_);
    if (base_ != other || kept_ + tail_.size() != other->size_) return false;
    // The values given again must be the other's newest, bit for bit.
    return tail_.size() == kValues && std::memcmp(tail_.data(), other->newest_.data(), sizeof(Bar)) == 0;
}

CandleSeries IndicatorCandles::series() const {
    std::lock_guard lock(mutex_);
    if (series_) return series_;
    auto made = std::make_shared<std::vector<double>>();
    made->reserve(size_);
    if (base_ && kept_ > 0) {
        const CandleSeries earlier = base_->series();
        made->assign(earlier->begin(), earlier->begin() + qsizetype(kept_));
    }
    made->insert(made->end(), tail_.begin(), tail_.end());
    series_ = std::move(made);
    base_.reset();  // what it was made of may go
    tail_.clear();
    tail_.shrink_to_fit();
    return series_;
}

}  // namespace zt
