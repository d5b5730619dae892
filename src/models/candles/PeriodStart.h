#pragma once

#include "models/candles/InstrumentTimeframe.h"

#include <QTimeZone>

namespace zt {

// The open time of the bar of timeframe holding timeMs, its periods counted on the clock of
// zone: days from local midnight, weeks from Monday, months from the 1st, shorter periods by
// flooring the local time to their length.
qint64 periodStart(InstrumentTimeframe timeframe, qint64 timeMs, const QTimeZone& zone = QTimeZone::utc());

}  // namespace zt
