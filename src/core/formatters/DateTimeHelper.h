#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

#include "core/formatters/DateTimeUnit.h"

namespace zt {

// Calendar arithmetic on date-times. begin, end and the day, week, month, quarter and year steps
// work on the date's own fields and keep its kind (local, UTC, offset or zone); the minute and
// hour steps add fixed durations. Date-times carry milliseconds, so the last moment of a
// unit is its last millisecond.
namespace DateTimeHelper {

// Start of the unit holding the date: weeks start on Monday, quarters on 1 January, 1 April,
// 1 July and 1 October. Raises UnsupportedOperationError("Unsupported date time unit.") for a
// unit outside the seven.
QDateTime begin(const QDateTime& date, DateTimeUnit unit);
// Last millisecond of the unit holding the date (Sunday 23:59:59.999 for a week).
QDateTime end(const QDateTime& date, DateTimeUnit unit);
// n units later (or earlier for negative n). Minutes and hours are fixed durations. Days and
// weeks are calendar days at the same time of day (23 or 25 hours across a daylight-saving
// change; a time in a spring-forward gap moves forward past it). Months, quarters and years keep
// the day of month and the time of day, clipped to the last day of a shorter target month.
QDateTime addPeriod(const QDateTime& date, DateTimeUnit unit, int n);

// Whole days since 1 January of the date's year (0 on 1 January).
int inDays(const QDateTime& date);
// inDays integer-divided by 7.
int inWeeks(const QDateTime& date);
// 0 for January to March ... 3 for October to December.
int inQuarters(const QDateTime& date);

// The smallest and largest date-times the stored documents use (±8.64e15 ms from the
// epoch); they stand for a missing date.
QDateTime minValue();
QDateTime maxValue();
// True when the date lies in the year of minValue or of maxValue.
bool isMinOrMax(const QDateTime& date);

// Whole seconds since 1970-01-01T00:00Z (milliseconds divided by 1000, truncated).
std::int64_t secondsSinceEpoch(const QDateTime& date);
// The local date-time at that many seconds since the epoch. Raises RangeError beyond
// ±8.64e15 milliseconds.
QDateTime fromSecondsSinceEpoch(std::int64_t seconds);

// 1970-01-01T00:00:00-05:00: the date's own fields and its true offset from UTC, or "Z" for
// a UTC date-time.
QString toRfc3339String(const QDateTime& date);

// An ISO 8601 date and time (2024-05-10T23:59:59.999Z, a space in place of the T, an offset or
// none for a local time). Digits of the fraction beyond the milliseconds are cut, never rounded
// up, so 23:59:59.999999 stays on its day. An invalid date-time when the text is not of this form.
QDateTime parseIso(const QString& text);

}  // namespace DateTimeHelper

}  // namespace zt
