#pragma once

#include "presentation/widgets/daterange/RangePickerController.h"

#include <QObject>

namespace zt {

// The picker's calendar: the month on the left, the selection, and an update signal the picker
// redraws on.
class CalendarWidgetController : public QObject {
    Q_OBJECT
public:
    CalendarWidgetController(RangePickerController* rangePicker, const QDateTime& initialMonth,
                             QObject* parent = nullptr);

    RangePickerController& rangePicker() const { return *rangePicker_; }
    // Day 1 of the month on the left.
    const QDateTime& currentMonth() const { return currentMonth_; }
    // Day 1 of the month after it (the month on the right).
    QDateTime nextMonth() const;

    void next();
    void previous();
    // Selects the range (or clears the selection) and reports it; a range also brings its
    // start month to the left.
    void setDateRange(const std::optional<DateRange>& range);
    void onDateChanged(const QDateTime& day);

    std::vector<DayModel> retrieveDatesForMonth() const;
    int retrieveDeltaForMonth() const;
    std::vector<DayModel> retrieveDatesForNextMonth() const;
    int retrieveDeltaForNextMonth() const;

signals:
    void updated();

private:
    RangePickerController* rangePicker_;
    QDateTime currentMonth_;
};

// Day 1 of the month of the date-time, at local midnight.
QDateTime firstOfMonth(const QDateTime& date);

}  // namespace zt
