/*
 * Produces calendar labels from a fixed US English locale, so weekday and month names do not
 * follow the interface language.
 */
#include "presentation/widgets/daterange/CalendarText.h"

#include <QLocale>

namespace zt {

namespace {
const QLocale& usEnglish() {
    // Built once, on first use, and shared by both functions.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}
}  // namespace

QStringList defaultWeekDays() {
    QStringList names;
    // Qt numbers the days from Monday 1 to Sunday 7.
    for (int day : {7, 1, 2, 3, 4, 5, 6}) names.append(usEnglish().dayName(day, QLocale::LongFormat).left(3));
    return names;
}

QString monthTitle(const QDate& month) {
    return usEnglish().monthName(month.month(), QLocale::ShortFormat) + QLatin1Char(' ') +
           QString::number(month.year());
}

}  // namespace zt
