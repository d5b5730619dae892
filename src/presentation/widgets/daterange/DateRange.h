#pragma once

#include "presentation/theming/LocalizedText.h"
#include "presentation/widgets/Icons.h"

#include <QDateTime>
#include <QHashFunctions>
#include <optional>

namespace zt {

// A period of whole days: its start and its end date-time.
struct DateRange {
    QDateTime start;
    QDateTime end;

    // "dd/MM/yyyy - dd/MM/yyyy", as in 05/01/2025 - 12/01/2025.
    QString toString() const;
    // Equal when the starts fall on the same calendar day and so do the ends; times of day do
    // not count.
    bool operator==(const DateRange& other) const;
};

// Hash of the six day fields, consistent with the equality.
size_t qHash(const DateRange& range, size_t seed = 0) noexcept;

// Whether two date-times fall on the same calendar day (year, month and day of month).
bool areSameDay(const QDateTime& a, const QDateTime& b);

// The local start of the day: midnight, or the first local time of a day whose midnight falls in
// a daylight-saving gap.
QDateTime localMidnight(const QDate& day);

// A preset of the picker: its range (none for a preset that clears the selection), its label and
// an optional icon.
struct QuickDateRange {
    std::optional<DateRange> dateRange;
    LocalizedText label;
    IconData icon;
};

}  // namespace zt
