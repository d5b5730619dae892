#pragma once

#include "core/enums/EnumInfo.h"

namespace zt {

ZT_ENUM(RiskUnit, percent, currency)

// A risk, always kept as a percentage of a capital; shown and entered in its unit.
struct Risk {
    double value = 0;  // percent
    RiskUnit unit = RiskUnit::percent;

    // In currency the amount becomes its percentage of the capital.
    void setRisk(double risk, double capital) { value = unit == RiskUnit::currency ? risk * 100 / capital : risk; }
    // In currency the amount of the capital that the percentage stands for.
    double getRisk(double capital) const { return unit == RiskUnit::currency ? capital * value / 100 : value; }
};

}  // namespace zt
