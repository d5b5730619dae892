#include "services/data_analysis/EpochMsCache.h"

#include <climits>
#include <cstdint>
#include <ctime>

namespace zt {

namespace {

constexpr qint64 epochCacheDayMs = 86'400'000;
constexpr qint64 epochCacheEpochDay = 2'440'588;  // Julian day of 1970-01-01

qint64 epochCacheFloorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// The system zone's offset from UTC at an instant, in seconds; reading it asks the zone data
// already loaded (localtime_r does not look for a changed zone as mktime does).
bool epochCacheOffsetAt(qint64 utcSeconds, qint64& offset) {
    const auto at = static_cast<std::time_t>(utcSeconds);
    std::tm fields{};
    if (static_cast<qint64>(at) != utcSeconds || !localtime_r(&at, &fields)) return false;
    offset = fields.tm_gmtoff;
    return true;
}

// The offset in milliseconds of a local day that has one from its midnight to the next, or
// EpochMsCache::noOffset: the days of a daylight-saving change, and days out of the system's range.
qint64 epochCacheWholeDayOffset(qint64 localDay) {
    constexpr qint64 daySeconds = epochCacheDayMs / 1000;
    if (localDay > INT64_MAX / epochCacheDayMs || localDay < INT64_MIN / epochCacheDayMs)
        return EpochMsCache::noOffset;
    const qint64 midnight = localDay * daySeconds;
    // The offset at the local midnight read as UTC is a first guess; the offset at the midnight's
    // instant must confirm it, and the next midnight must come 24 hours later with it.
    qint64 guess = 0;
    qint64 offset = 0;
    if (!epochCacheOffsetAt(midnight, guess) || !epochCacheOffsetAt(midnight - guess, offset))
        return EpochMsCache::noOffset;
    qint64 confirmed = 0;
    qint64 next = 0;
    if (!epochCacheOffsetAt(midnight - offset, confirmed) || confirmed != offset ||
        !epochCacheOffsetAt(midnight - offset + daySeconds, next) || next != offset)
        return EpochMsCache::noOffset;
    return offset * 1000;
}

}  // namespace

qint64 EpochMsCache::toMs(const QDateTime& time) {
    if (time.timeSpec() != Qt::LocalTime || !time.isValid()) return time.toMSecsSinceEpoch();
    // A local date-time holds its local fields; reading them asks no time zone.
    const QDate date = time.date();
    const qint64 localMs =
        (date.toJulianDay() - epochCacheEpochDay) * epochCacheDayMs + time.time().msecsSinceStartOfDay();
    const qint64 localDay = epochCacheFloorDiv(localMs, epochCacheDayMs);
    if (localDay != lastDay_) {
        lastOffset_ = dayOffset(localDay);
        lastDay_ = localDay;
    }
    const qint64 offset = lastOffset_;
    return offset == noOffset ? time.toMSecsSinceEpoch() : localMs - offset;
}

qint64 EpochMsCache::startOfLocalDayMs(const QDate& day) {
    const qint64 localDay = day.toJulianDay() - epochCacheEpochDay;
    const qint64 offset = dayOffset(localDay);
    return offset == noOffset ? day.startOfDay(Qt::LocalTime).toMSecsSinceEpoch() : localDay * epochCacheDayMs - offset;
}

qint64 EpochMsCache::dayOffset(qint64 localDay) {
    auto found = offsets_.find(localDay);
    if (found != offsets_.end()) return found->second;
    if (!zoneRead_) {
        // The zone as QDateTime reads it now, once for this cache.
        tzset();
        zoneRead_ = true;
    }
    const qint64 offset = epochCacheWholeDayOffset(localDay);
    offsets_.emplace(localDay, offset);
    return offset;
}

}  // namespace zt
