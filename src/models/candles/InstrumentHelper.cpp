/*
 * Turns a bar's open time into a chart-axis label. Bars shorter than a day show the local clock
 * time; longer bars show the day and month in the locale of the language, taken from a three-entry
 * table that falls back to English.
 */
#include "models/candles/InstrumentHelper.h"

#include <QDateTime>
#include <QLocale>

namespace zt {

namespace {

// The locale and day-and-month pattern of an axis label in a language: English "Jan 5",
// French "5 janv.", Spanish "5 ene".
struct DayMonthFormat {
    QLocale locale;
    QString pattern;
};

// The three formats are built on the first call and returned by reference. Any code other than
// "fr" or "es", including an empty one, gets English.
const DayMonthFormat& dayMonthFormat(const QString& languageCode) {
    static const DayMonthFormat english{QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("MMM d")};
    static const DayMonthFormat french{QLocale(QLocale::French, QLocale::France), QStringLiteral("d MMM")};
    static const DayMonthFormat spanish{QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("d MMM")};
    if (languageCode == QLatin1String("fr")) return french;
    if (languageCode == QLatin1String("es")) return spanish;
    return english;
}

}  // namespace

QString InstrumentHelper::formatDateTime(qint64 timeMs, InstrumentTimeframe timeframe, const QString& languageCode) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(timeMs);
    // h12 (12 h) is under the 24-hour cut and gives "HH:mm". d1 and every longer timeframe give
    // the date.
    if (InstrumentTimeframeExtension::toDuration(timeframe) < std::chrono::hours(24))
        return local.toString(QStringLiteral("HH:mm"));
    const DayMonthFormat& format = dayMonthFormat(languageCode);
    return format.locale.toString(local.date(), format.pattern);
}

}  // namespace zt
