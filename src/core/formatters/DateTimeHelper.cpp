/*
 * Calendar arithmetic on QDateTime. begin, end and addPeriod switch on the unit. Calendar cases
 * rebuild the value through make, which copies the input and sets only its date and time, so the
 * time spec or zone is kept. Minute and hour cases add seconds instead. The other functions give
 * day, week and quarter indexes, fixed minimum and maximum values, epoch seconds, RFC 3339 text
 * and parsed ISO text.
 */
#include "core/formatters/DateTimeHelper.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cstdlib>

#include "core/collection/CollectionErrors.h"
#include "core/math/BigFloat.h"

namespace zt::DateTimeHelper {

namespace {

// 8.64e15 ms is exactly 100,000,000 days of 86,400,000 ms each.
constexpr std::int64_t kMaxMilliseconds = 8640000000000000LL;

// Reached only when a switch meets a value outside the seven units, because each listed case
// returns.
[[noreturn]] void unsupported() { throw UnsupportedOperationError("Unsupported date time unit."); }

// A date-time of the same kind as `like` with the given fields.
QDateTime make(const QDateTime& like, const QDate& date, const QTime& time) {
    QDateTime out = like;
    out.setDate(date);
    out.setTime(time);
    return out;
}

// Example: August has (8 − 1) / 3 × 3 + 1 = 7, so its quarter starts on 1 July.
QDate quarterStart(const QDate& d) { return QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1); }

}  // namespace

QDateTime begin(const QDateTime& date, DateTimeUnit unit) {
    const QDate d = date.date();
    const QTime t = date.time();
    switch (unit) {
        // QTime(h, m) sets the seconds and milliseconds to zero.
        case DateTimeUnit::minute: return make(date, d, QTime(t.hour(), t.minute()));
        case DateTimeUnit::hour: return make(date, d, QTime(t.hour(), 0));
        case DateTimeUnit::day: return make(date, d, QTime(0, 0));
        // dayOfWeek counts Monday as 1 and Sunday as 7, so a Wednesday (3) moves back 2 days.
        case DateTimeUnit::week: return make(date, d.addDays(1 - d.dayOfWeek()), QTime(0, 0));
        case DateTimeUnit::month: return make(date, QDate(d.year(), d.month(), 1), QTime(0, 0));
        case DateTimeUnit::quarter: return make(date, quarterStart(d), QTime(0, 0));
        case DateTimeUnit::year: return make(date, QDate(d.year(), 1, 1), QTime(0, 0));
    }
    unsupported();
}

QDateTime end(const QDateTime& date, DateTimeUnit unit) {
    const QDate d = date.date();
    const QTime t = date.time();
    const QTime last(23, 59, 59, 999);
    switch (unit) {
        case DateTimeUnit::minute: return make(date, d, QTime(t.hour(), t.minute(), 59, 999));
        case DateTimeUnit::hour: return make(date, d, QTime(t.hour(), 59, 59, 999));
        case DateTimeUnit::day: return make(date, d, last);
        // A Wednesday moves forward 7 − 3 = 4 days, to Sunday.
        case DateTimeUnit::week: return make(date, d.addDays(7 - d.dayOfWeek()), last);
        case DateTimeUnit::month: return make(date, QDate(d.year(), d.month(), d.daysInMonth()), last);
        case DateTimeUnit::quarter: {
            // The quarter's third month is found from its first: August gives July, plus 2 months
            // gives September, which ends on the 30th.
            const QDate lastMonth = quarterStart(d).addMonths(2);
            return make(date, QDate(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth()), last);
        }
        case DateTimeUnit::year: return make(date, QDate(d.year(), 12, 31), last);
    }
    unsupported();
}

QDateTime addPeriod(const QDateTime& date, DateTimeUnit unit, int n) {
    switch (unit) {
        // The 64-bit constant widens the product, so a large n does not overflow int.
        case DateTimeUnit::minute: return date.addSecs(60LL * n);
        case DateTimeUnit::hour: return date.addSecs(3600LL * n);
        // Calendar days keep the time of day across a daylight-saving change; a time that
        // falls in a spring-forward gap moves forward as QDateTime moves it.
        case DateTimeUnit::day: return date.addDays(n);
        case DateTimeUnit::week: return date.addDays(7LL * n);
        // QDate clips the day to the end of a shorter month (31 January + 1 month is the last
        // day of February; 29 February + 1 year is 28 February).
        case DateTimeUnit::month: return make(date, date.date().addMonths(n), date.time());
        case DateTimeUnit::quarter: return make(date, date.date().addMonths(3 * n), date.time());
        case DateTimeUnit::year: return make(date, date.date().addYears(n), date.time());
    }
    unsupported();
}

// dayOfYear starts at 1, so subtracting 1 makes 1 January give 0.
int inDays(const QDateTime& date) { return date.date().dayOfYear() - 1; }

// Example: 31 December of a leap year is day 365, which gives week 52.
int inWeeks(const QDateTime& date) { return inDays(date) / 7; }

// Example: April, month 4, gives (4 − 1) / 3 = 1.
int inQuarters(const QDateTime& date) { return (date.date().month() - 1) / 3; }

QDateTime minValue() { return QDateTime::fromMSecsSinceEpoch(-kMaxMilliseconds, Qt::UTC); }

QDateTime maxValue() { return QDateTime::fromMSecsSinceEpoch(kMaxMilliseconds, Qt::UTC); }

bool isMinOrMax(const QDateTime& date) {
    // The two years are computed once, on the first call. Only the year is compared, so any date
    // in those years counts.
    static const int minYear = minValue().date().year();
    static const int maxYear = maxValue().date().year();
    const int year = date.date().year();
    return year == minYear || year == maxYear;
}

// Integer division truncates towards zero, so −1500 ms gives −1 second, not −2.
std::int64_t secondsSinceEpoch(const QDateTime& date) { return date.toMSecsSinceEpoch() / 1000; }

QDateTime fromSecondsSinceEpoch(std::int64_t seconds) {
    // Checking the seconds before multiplying keeps seconds × 1000 inside the ±8.64e15 ms range.
    if (seconds > kMaxMilliseconds / 1000 || seconds < -kMaxMilliseconds / 1000)
        throw RangeError(seconds, kMaxMilliseconds / 1000, "Seconds out of the date-time range");
    // No time spec is given, so the result is in local time.
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000);
}

QString toRfc3339String(const QDateTime& date) {
    const QDate d = date.date();
    const QTime t = date.time();
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // The year is not padded, while every other field gets two digits.
    QString out = QStringLiteral("%1-%2-%3T%4:%5:%6")
                      .arg(d.year())
                      .arg(two(d.month()), two(d.day()), two(t.hour()), two(t.minute()), two(t.second()));
    // A zone-based value whose zone is UTC counts as UTC as well.
    const bool utc = date.timeSpec() == Qt::UTC ||
                     (date.timeSpec() == Qt::TimeZone && date.timeZone() == QTimeZone::utc());
    if (utc) return out + 'Z';
    // Example: offsetFromUtc of −18000 gives 300 minutes, written as "-05:00". A local time at
    // offset 0 is written "+00:00", not "Z".
    const int offset = date.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return out + (offset < 0 ? '-' : '+') + two(minutes / 60) + ':' + two(minutes % 60);
}

QDateTime parseIso(const QString& text) {
    QString iso = text;
    // Index 10 follows "YYYY-MM-DD", so a space there is read as the date-time separator.
    if (iso.size() > 10 && iso[10] == QLatin1Char(' ')) iso[10] = QLatin1Char('T');
    // Qt rounds a longer fraction to the nearest millisecond (23:59:59.9996 becomes the next day).
    static const QRegularExpression longFraction(QStringLiteral(R"((T\d\d:\d\d:\d\d[.,]\d{3})\d+)"));
    // The regular expression keeps only the first three fraction digits, as group 1, and drops the
    // rest.
    iso.replace(longFraction, QStringLiteral("\\1"));
    return QDateTime::fromString(iso, Qt::ISODateWithMs);
}

}  // namespace zt::DateTimeHelper
