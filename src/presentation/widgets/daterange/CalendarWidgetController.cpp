/*
 * Keeps the month shown on the left of a two-month calendar and forwards selections and day
 * lookups to the range picker controller. Each navigation or selection emits updated. The right
 * month is derived from the left one each time, so the two panels always move together.
 */
#include "presentation/widgets/daterange/CalendarWidgetController.h"

namespace zt {

QDateTime firstOfMonth(const QDateTime& date) {
    // Brings any date-time to day 1 at the local start of day, so 17 March 14:30 becomes 1 March
    // 00:00.
    return localMidnight(QDate(date.date().year(), date.date().month(), 1));
}

CalendarWidgetController::CalendarWidgetController(RangePickerController* rangePicker, const QDateTime& initialMonth,
                                                   QObject* parent)
    : QObject(parent), rangePicker_(rangePicker), currentMonth_(firstOfMonth(initialMonth)) {}

QDateTime CalendarWidgetController::nextMonth() const {
    // Computed from currentMonth_ rather than stored, so next and previous change only one value.
    return localMidnight(currentMonth_.date().addMonths(1));
}

void CalendarWidgetController::next() {
    currentMonth_ = nextMonth();
    emit updated();
}

void CalendarWidgetController::previous() {
    currentMonth_ = localMidnight(currentMonth_.date().addMonths(-1));
    emit updated();
}

void CalendarWidgetController::setDateRange(const std::optional<DateRange>& range) {
    // The picker redraws synchronously, so it is told once the selection and month have moved.
    rangePicker_->onDateRangeChangedExternally(range);
    // Clearing the selection leaves the shown month where it was.
    if (range) currentMonth_ = firstOfMonth(range->start);
    emit updated();
}

void CalendarWidgetController::onDateChanged(const QDateTime& day) {
    rangePicker_->onDateChanged(day);
    emit updated();
}

std::vector<DayModel> CalendarWidgetController::retrieveDatesForMonth() const {
    return rangePicker_->retrieveDatesForMonth(currentMonth_);
}

int CalendarWidgetController::retrieveDeltaForMonth() const { return rangePicker_->retrieveDeltaForMonth(currentMonth_); }

std::vector<DayModel> CalendarWidgetController::retrieveDatesForNextMonth() const {
    return rangePicker_->retrieveDatesForMonth(nextMonth());
}

int CalendarWidgetController::retrieveDeltaForNextMonth() const {
    return rangePicker_->retrieveDeltaForMonth(nextMonth());
}

}  // namespace zt
