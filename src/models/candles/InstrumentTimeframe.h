#pragma once

#include "core/enums/EnumInfo.h"
#include "core/formatters/DateTimeUnit.h"

#include <QString>
#include <chrono>

namespace zt {

// The chart timeframes, stored by name; the text form is "InstrumentTimeframe." + the name.
ZT_ENUM(InstrumentTimeframe, m1, m3, m5, m15, m30, h1, h2, h4, h6, h8, h12, d1, d3, w1, M1)

class InstrumentTimeframeExtension {
public:
    // The exact length of one bar (M1 counts 31 days).
    static std::chrono::milliseconds toDuration(InstrumentTimeframe timeframe);
    // The calendar unit bars of the timeframe align with.
    static DateTimeUnit getDateTimeUnit(InstrumentTimeframe timeframe);
    // "InstrumentTimeframe.h1"
    static QString text(InstrumentTimeframe timeframe);

    // The open time n bars after (before, for negative n) timeMs. M1 steps by calendar month
    // in UTC, the day of month clipped to shorter months; the others add n lengths.
    static qint64 addPeriods(InstrumentTimeframe timeframe, qint64 timeMs, qint64 n);
};

}  // namespace zt
