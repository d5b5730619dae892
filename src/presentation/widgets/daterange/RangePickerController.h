#pragma once

#include "presentation/widgets/daterange/DateRange.h"
#include "presentation/widgets/daterange/DayModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zt {

class Clock;

// The selection of the picker: a start day and an end day, each possibly missing, and the
// callback told of every change.
class RangePickerController {
public:
    using Callback = std::function<void(const std::optional<DateRange>&)>;

    // Starts from the selected range (or nothing); today is read from the clock.
    RangePickerController(const std::optional<DateRange>& selected, Callback onDateRangeChanged,
                          std::shared_ptr<Clock> clock);

    const std::optional<QDateTime>& startDate() const { return start_; }
    const std::optional<QDateTime>& endDate() const { return end_; }
    // The range of start and end when both are set.
    std::optional<DateRange> dateRange() const;

    // One click on a day: the first click starts a range, a later day ends it, an earlier day
    // moves the start, and a click after a complete range starts anew.
    void onDateChanged(const QDateTime& day);
    // Takes the range (or clears the selection) and reports it.
    void onDateRangeChangedExternally(const std::optional<DateRange>& range);

    // The days of the month of the date-time, day 1 first.
    std::vector<DayModel> retrieveDatesForMonth(const QDateTime& month) const;
    // Empty cells before day 1: its weekday counted from Sunday (0) to Saturday (6).
    int retrieveDeltaForMonth(const QDateTime& month) const;

    bool dateIsStart(const QDateTime& day) const;
    bool dateIsEnd(const QDateTime& day) const;
    bool dateIsStartOrEnd(const QDateTime& day) const;
    bool dateInSelectedRange(const QDateTime& day) const;
    bool dateIsSelectable(const QDateTime& day) const;

private:
    void report(const std::optional<DateRange>& range) const;

    std::optional<QDateTime> start_;
    std::optional<QDateTime> end_;
    Callback onDateRangeChanged_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace zt
