/*
 * Holds the picker's selection as an optional start and an optional end. It changes them on day
 * clicks or on an external range, and reports through the optional callback. It also builds the
 * day models for a month grid, with flags taken from the selection and "today" read from the
 * clock. When no clock is given, the system clock is used.
 */
#include "presentation/widgets/daterange/RangePickerController.h"

#include "core/system/Clock.h"

namespace zt {

RangePickerController::RangePickerController(const std::optional<DateRange>& selected, Callback onDateRangeChanged,
                                             std::shared_ptr<Clock> clock)
    : onDateRangeChanged_(std::move(onDateRangeChanged)), clock_(clock ? std::move(clock) : Clock::system()) {
    if (selected) {
        start_ = selected->start;
        end_ = selected->end;
    }
}

std::optional<DateRange> RangePickerController::dateRange() const {
    if (!start_ || !end_) return std::nullopt;
    return DateRange{*start_, *end_};
}

void RangePickerController::onDateChanged(const QDateTime& day) {
    // The first click, or any click after a complete range, starts a new range. It reports a
    // one-day range, even though `dateRange()` stays empty until the end is set.
    if (!start_ || end_) {
        start_ = day;
        end_.reset();
        report(DateRange{day, day});
    } else if (day.date() < start_->date()) {
        // An earlier day only moves the start; nothing is reported until the end is picked.
        start_ = day;
    } else {
        // The start day itself or a later day ends the range. With the start on the 10th, a click
        // on the 10th gives a one-day range.
        end_ = day;
        report(DateRange{*start_, day});
    }
}

void RangePickerController::onDateRangeChangedExternally(const std::optional<DateRange>& range) {
    if (range) {
        start_ = range->start;
        end_ = range->end;
    } else {
        start_.reset();
        end_.reset();
    }
    // The report is made even when the range is cleared, in which case the callback gets nullopt.
    report(range);
}

void RangePickerController::report(const std::optional<DateRange>& range) const {
    if (onDateRangeChanged_) onDateRangeChanged_(range);
}

std::vector<DayModel> RangePickerController::retrieveDatesForMonth(const QDateTime& month) const {
    const QDate first(month.date().year(), month.date().month(), 1);
    const QDate today = clock_->now().date();
    std::vector<DayModel> days;
    days.reserve(static_cast<size_t>(first.daysInMonth()));
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        // Each day is taken at local midnight, and every flag is computed from the same start and
        // end.
        const QDateTime date = localMidnight(first.addDays(d - 1));
        days.push_back({.date = date,
                        .selected = dateIsStartOrEnd(date),
                        .selectable = dateIsSelectable(date),
                        .today = date.date() == today,
                        .start = dateIsStart(date),
                        .end = dateIsEnd(date),
                        .inRange = dateInSelectedRange(date)});
    }
    return days;
}

int RangePickerController::retrieveDeltaForMonth(const QDateTime& month) const {
    // Qt counts Monday 1 to Sunday 7.
    return QDate(month.date().year(), month.date().month(), 1).dayOfWeek() % 7;
}

bool RangePickerController::dateIsStart(const QDateTime& day) const { return start_ && areSameDay(*start_, day); }

bool RangePickerController::dateIsEnd(const QDateTime& day) const { return end_ && areSameDay(*end_, day); }

bool RangePickerController::dateIsStartOrEnd(const QDateTime& day) const { return dateIsStart(day) || dateIsEnd(day); }

bool RangePickerController::dateInSelectedRange(const QDateTime& day) const {
    if (!start_ || !end_) return false;
    // By calendar day: a range's ends may carry a time of day, and a day's start is not
    // always midnight.
    return dateIsStartOrEnd(day) || (day.date() > start_->date() && day.date() < end_->date());
}

// No day is ever excluded.
bool RangePickerController::dateIsSelectable(const QDateTime&) const { return true; }

}  // namespace zt
