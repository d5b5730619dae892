#pragma once

#include <QDate>
#include <QStringList>

namespace zt {

// Names in the calendar are US English whatever the language of the interface.

// The seven weekday names cut to three letters, Sunday first: Sun, Mon, ... Sat.
QStringList defaultWeekDays();
// The abbreviated month and the year, as in "Jan 2025".
QString monthTitle(const QDate& month);

}  // namespace zt
