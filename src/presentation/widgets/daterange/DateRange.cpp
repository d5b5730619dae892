#include "presentation/widgets/daterange/DateRange.h"

namespace zt {

namespace {
const QString datePattern = QStringLiteral("dd/MM/yyyy");
}

QString DateRange::toString() const {
    return start.toString(datePattern) + QStringLiteral(" - ") + end.toString(datePattern);
}

bool DateRange::operator==(const DateRange& other) const {
    return areSameDay(start, other.start) && areSameDay(end, other.end);
}

size_t qHash(const DateRange& range, size_t seed) noexcept {
    const QDate s = range.start.date(), e = range.end.date();
    return qHashMulti(seed, s.year(), s.month(), s.day(), e.year(), e.month(), e.day());
}

bool areSameDay(const QDateTime& a, const QDateTime& b) { return a.date() == b.date(); }

// A day that starts with a daylight-saving gap has no 00:00; it starts at the gap's end.
QDateTime localMidnight(const QDate& day) { return day.startOfDay(Qt::LocalTime); }

}  // namespace zt
