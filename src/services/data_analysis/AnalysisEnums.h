#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/enums/EnumInfo.h"
#include "models/journal/AnalysisMetrics.h"

namespace zt {

// AnalysisMetrics, which the layout items read too, is the models layer's.
ZT_ENUM(AnalysisAggregate, value, sum, avg, count, max, min, rate)
ZT_ENUM(AnalysisSummaryStatus, analyzing, completed, error, not_connected)
ZT_ENUM(AnalysisDirection, up, down)
ZT_ENUM(AnalysisSpotType, trade, feeOrCommission, withdraw, deposit, dividend, exchange)

// A set of spot types, as the summary's queries take them.
class AnalysisSpotTypes {
public:
    AnalysisSpotTypes() = default;
    AnalysisSpotTypes(std::initializer_list<AnalysisSpotType> types) {
        for (AnalysisSpotType type : types) bits_ |= bit(type);
    }
    bool contains(AnalysisSpotType type) const { return (bits_ & bit(type)) != 0; }
    AnalysisSpotTypes with(AnalysisSpotType type) const {
        AnalysisSpotTypes more = *this;
        more.bits_ |= bit(type);
        return more;
    }
    bool empty() const { return bits_ == 0; }

private:
    static std::uint32_t bit(AnalysisSpotType type) { return 1u << static_cast<unsigned>(type); }
    std::uint32_t bits_ = 0;
};

}  // namespace zt
