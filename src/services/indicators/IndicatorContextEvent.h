#pragma once

namespace zt {

// Announces that the indicators of some chart changed: one was placed, taken off, or changed
// in place (visibility, settings). It carries nothing; listeners re-read the charts.
struct IndicatorContextEvent {};

}  // namespace zt
