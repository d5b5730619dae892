#pragma once

#include <QDateTime>
#include <limits>
#include <unordered_map>

namespace zt {

// Epoch milliseconds of many date-times. A local date-time's conversion asks the system's time
// zone each time; this keeps the offset of each local day that has a single one and converts
// the others (days of a daylight-saving change, other kinds) as QDateTime does.
class EpochMsCache {
public:
    qint64 toMs(const QDateTime& time);
    // The first instant of a local calendar day: its midnight, or the end of a daylight-saving
    // gap that skips the midnight, as QDate::startOfDay gives it.
    qint64 startOfLocalDayMs(const QDate& day);
    // What a day of a daylight-saving change (or out of the system's range) has for its offset.
    static constexpr qint64 noOffset = std::numeric_limits<qint64>::min();

private:
    // The day's offset from UTC in milliseconds, or noOffset when it has none of its own.
    qint64 dayOffset(qint64 localDay);

    std::unordered_map<qint64, qint64> offsets_;
    // The last day asked for: times mostly come in order, many to a day.
    qint64 lastDay_ = noOffset;
    qint64 lastOffset_ = noOffset;
    bool zoneRead_ = false;
};

}  // namespace zt
