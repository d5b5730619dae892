#include "services/data_analysis/EpochMsCache.h"

namespace zt {

namespace {

constexpr qint64 epochCacheDayMs = 86'400'000;
constexpr qint64 epochCacheEpochDay = 2'440'588;  // Julian day of 1970-01-01

qint64 epochCacheFloorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

QDateTime epochCacheLocalAt(qint64 localMs) {
    const qint64 day = epochCacheFloorDiv(localMs, epochCacheDayMs);
    const auto inDay = static_cast<int>(localMs - day * epochCacheDayMs);
    return QDateTime(QDate::fromJulianDay(day + epochCacheEpochDay), QTime::fromMSecsSinceStartOfDay(inDay),
                     Qt::LocalTime);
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

qint64 EpochMsCache::dayOffset(qint64 localDay) {
    auto found = offsets_.find(localDay);
    if (found != offsets_.end()) return found->second;
    const qint64 first = midnightMs(localDay);
    const qint64 next = midnightMs(localDay + 1);
    // A day that is 24 hours long in UTC too has one offset: the days of a daylight-saving
    // change are 23 or 25 hours long and convert one by one.
    const qint64 offset = first != noOffset && next != noOffset && next - first == epochCacheDayMs
                              ? localDay * epochCacheDayMs - first
                              : noOffset;
    offsets_.emplace(localDay, offset);
    return offset;
}

qint64 EpochMsCache::midnightMs(qint64 localDay) {
    auto found = midnights_.find(localDay);
    if (found != midnights_.end()) return found->second;
    const QDateTime midnight = epochCacheLocalAt(localDay * epochCacheDayMs);
    const qint64 ms = midnight.isValid() ? midnight.toMSecsSinceEpoch() : noOffset;
    midnights_.emplace(localDay, ms);
    return ms;
}

}  // namespace zt
