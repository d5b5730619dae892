/*
 * Maps each chart timeframe to its bar length, its calendar unit and its text, steps open times by
 * whole bars, and finds the open time of the bar that holds a moment. addPeriods and periodStart
 * both build on toDuration. M1 is the one timeframe that moves by calendar months instead of its
 * fixed 31-day length. periodStart also aligns d1, w1 and M1 to midnights on the clock of the
 * given zone.
 */
#include "models/candles/InstrumentTimeframe.h"
#include "models/candles/PeriodStart.h"

#include <QDateTime>
#include <QTimeZone>

namespace zt {

using namespace std::chrono;

std::chrono::milliseconds InstrumentTimeframeExtension::toDuration(InstrumentTimeframe timeframe) {
    switch (timeframe) {
    case InstrumentTimeframe::m1: return minutes(1);
    case InstrumentTimeframe::m3: return minutes(3);
    case InstrumentTimeframe::m5: return minutes(5);
    case InstrumentTimeframe::m15: return minutes(15);
    case InstrumentTimeframe::m30: return minutes(30);
    case InstrumentTimeframe::h1: return hours(1);
    case InstrumentTimeframe::h2: return hours(2);
    case InstrumentTimeframe::h4: return hours(4);
    case InstrumentTimeframe::h6: return hours(6);
    case InstrumentTimeframe::h8: return hours(8);
    case InstrumentTimeframe::h12: return hours(12);
    case InstrumentTimeframe::d1: return hours(24);
    case InstrumentTimeframe::d3: return hours(24 * 3);
    case InstrumentTimeframe::w1: return hours(24 * 7);
    case InstrumentTimeframe::M1: return hours(24 * 31);
    }
    // Reached only for a value outside the declared cases, which then counts as one hour.
    return hours(1);
}

DateTimeUnit InstrumentTimeframeExtension::getDateTimeUnit(InstrumentTimeframe timeframe) {
    switch (timeframe) {
    case InstrumentTimeframe::m1:
    case InstrumentTimeframe::m3:
    case InstrumentTimeframe::m5:
    case InstrumentTimeframe::m15:
    case InstrumentTimeframe::m30:
        return DateTimeUnit::minute;
    case InstrumentTimeframe::h1:
    case InstrumentTimeframe::h2:
    case InstrumentTimeframe::h4:
    case InstrumentTimeframe::h6:
    case InstrumentTimeframe::h8:
    case InstrumentTimeframe::h12:
        return DateTimeUnit::hour;
    case InstrumentTimeframe::d1:
    case InstrumentTimeframe::d3:
    case InstrumentTimeframe::w1:
        return DateTimeUnit::day;
    case InstrumentTimeframe::M1:
        return DateTimeUnit::month;
    }
    return DateTimeUnit::hour;
}

QString InstrumentTimeframeExtension::text(InstrumentTimeframe timeframe) {
    return QString::fromStdString(enumInfoOf<InstrumentTimeframe>().text(timeframe));
}

qint64 InstrumentTimeframeExtension::addPeriods(InstrumentTimeframe timeframe, qint64 timeMs, qint64 n) {
    // Timeframes other than M1 move by a fixed length: h1 with n = -3 gives timeMs − 10,800,000.
    if (timeframe != InstrumentTimeframe::M1) return timeMs + n * toDuration(timeframe).count();
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(timeMs, QTimeZone::utc());
    // addMonths keeps the UTC time of day and clips the day to the target month, so a 31st plus
    // one month lands on the last day of a shorter month. n is narrowed to int.
    return utc.addMonths(static_cast<int>(n)).toMSecsSinceEpoch();
}

qint64 periodStart(InstrumentTimeframe timeframe, qint64 timeMs, const QTimeZone& zone) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(timeMs, zone);
    const QDate date = local.date();
    // Midnight of a day on the zone's clock, converted back to epoch milliseconds.
    const auto midnight = [&zone](QDate day) { return QDateTime(day, QTime(0, 0), zone).toMSecsSinceEpoch(); };
    if (timeframe == InstrumentTimeframe::M1) return midnight(QDate(date.year(), date.month(), 1));
    // dayOfWeek counts Monday as 1, so a Wednesday steps back two days and a Monday stays where it
    // is.
    if (timeframe == InstrumentTimeframe::w1) return midnight(date.addDays(1 - date.dayOfWeek()));
    if (timeframe == InstrumentTimeframe::d1) return midnight(date);
    // Shorter periods, and d3, floor the local clock by their length.
    const qint64 offset = qint64(local.offsetFromUtc()) * 1000;
    const qint64 length = InstrumentTimeframeExtension::toDuration(timeframe).count();
    const qint64 wall = timeMs + offset;
    // The double modulo keeps the remainder non-negative before the epoch: wall −1 with length
    // 60,000 gives remainder 59,999 and floors to −60,000, not 0.
    const qint64 floored = wall - (((wall % length) + length) % length);
    return floored - offset;
}

}  // namespace zt
