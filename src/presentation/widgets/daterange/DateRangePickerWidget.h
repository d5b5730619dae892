#pragma once

#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/daterange/CalendarTheme.h"
#include "presentation/widgets/daterange/DateRange.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zt {

class CalendarWidgetController;
class Clock;
class EnrichedMonthWrapWidget;
class MonthSelectorAndDoubleIndicator;
class QuickSelectorWidget;
class RangePickerController;

struct DateRangePickerOptions {
    std::function<void(const std::optional<DateRange>&)> onDateRangeChanged;
    std::vector<QuickDateRange> presets;
    // The range shown as selected when the picker opens.
    std::optional<DateRange> selectedDateRange;
    // Its year and month give the left month; unset: the month of today.
    QDateTime initialMonth;
    double height = 250;
    double separatorThickness = 1;
    // Unset: the journal's look in the ambient theme, following theme changes.
    std::optional<CalendarTheme> theme;
    // Tells today; the system clock when unset.
    std::shared_ptr<Clock> clock;
};

// Two consecutive months side by side under a month selector, with the presets column on the
// left when there are presets. Every day can be picked.
class DateRangePickerWidget : public ThemedWidget {
    Q_OBJECT
public:
    explicit DateRangePickerWidget(DateRangePickerOptions options, QWidget* parent = nullptr);
    ~DateRangePickerWidget() override;

    CalendarWidgetController& calendarController() const { return *calendar_; }
    // The complete range selected now, if any.
    std::optional<DateRange> dateRange() const;
    const CalendarTheme& theme() const { return theme_; }

    MonthSelectorAndDoubleIndicator* monthSelector() const { return selector_; }
    EnrichedMonthWrapWidget* leftMonth() const { return left_; }
    EnrichedMonthWrapWidget* rightMonth() const { return right_; }
    // None without presets.
    QuickSelectorWidget* quickSelector() const { return presets_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void appearanceChanged() override;

private:
    void refresh();
    void refreshTheme();
    void onDayTapped(const QDateTime& day);

    DateRangePickerOptions options_;
    CalendarTheme theme_;
    std::unique_ptr<RangePickerController> rangePicker_;
    CalendarWidgetController* calendar_;
    MonthSelectorAndDoubleIndicator* selector_ = nullptr;
    EnrichedMonthWrapWidget* left_ = nullptr;
    EnrichedMonthWrapWidget* right_ = nullptr;
    QuickSelectorWidget* presets_ = nullptr;
};

}  // namespace zt
