#pragma once

#include "presentation/widgets/daterange/DateRange.h"

#include <ostream>

namespace zt {
// Readable test output: "05/01/2025 - 12/01/2025".
inline void PrintTo(const DateRange& range, std::ostream* os) { *os << range.toString().toStdString(); }
}  // namespace zt
