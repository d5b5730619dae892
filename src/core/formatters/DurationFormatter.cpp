/*
 * Writes a duration as one count and unit word: the largest non-zero unit, from weeks down to
 * seconds.
 */
#include "core/formatters/DurationFormatter.h"

namespace zt {

QString DurationFormatter::durationText(qint64 milliseconds) {
    // The sign is removed before dividing, so negative and positive values give the same counts.
    const qint64 seconds = (milliseconds < 0 ? -milliseconds : milliseconds) / 1000;
    struct Unit {
        qint64 count;
        const char* word;
    };
    // Each count is a remainder within the next larger unit. Example: 90,061 s gives 1 day, 1
    // hour, 1 minute and 1 second, and the loop returns "1 day".
    const Unit units[] = {{seconds / 604800, "week"},
                          {seconds / 86400 % 7, "day"},
                          {seconds / 3600 % 24, "hour"},
                          {seconds / 60 % 60, "minute"},
                          {seconds % 60, "second"}};
    const QString sign = milliseconds < 0 ? QStringLiteral("-") : QString();
    for (const Unit& unit : units)
        if (unit.count != 0)
            return sign + QString::number(unit.count) + QLatin1Char(' ') + QString::fromLatin1(unit.word) +
                   (unit.count == 1 ? QString() : QStringLiteral("s"));
    return QStringLiteral("0 seconds");
}

}  // namespace zt
