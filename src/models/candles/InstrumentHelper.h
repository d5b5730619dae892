#pragma once

#include "models/candles/InstrumentTimeframe.h"

#include <QString>

namespace zt {

class InstrumentHelper {
public:
    // The label of a time (ms since the epoch) on a chart axis, in local time: "09:05" when a
    // bar is shorter than a day, else the abbreviated month and day in en_US ("Jan 5").
    static QString formatDateTime(qint64 timeMs, InstrumentTimeframe timeframe);
};

}  // namespace zt
