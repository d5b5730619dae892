/*
 * Tests four things: the date range value type, the range picker controller that turns day clicks
 * into ranges and day flags, the calendar controller that steps through months and applies
 * presets, and the function that chooses a day tile's fill, band, corners and text style. A
 * Recorder wires a controller to a fake clock at 20 January 2025 and keeps each range the
 * controller reports. Tests can then check both the controller's state and what it told its
 * listener.
 */
#include "presentation/widgets/daterange/CalendarWidgetController.h"
#include "presentation/widgets/daterange/DateRange.h"
#include "presentation/widgets/daterange/DayTileWidget.h"
#include "presentation/widgets/daterange/RangePickerController.h"
#include "support/FakeClock.h"
#include "presentation/widgets/daterange/DateRangePrinters.h"
#include "support/QtPrinters.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// Local-time date with an optional time of day; midnight by default.
QDateTime day(int y, int m, int d, int hour = 0, int minute = 0) {
    return QDateTime(QDate(y, m, d), QTime(hour, minute), Qt::LocalTime);
}

// Range over two days of one month in 2025, January unless another month is given.
DateRange range(int startDay, int endDay, int month = 1) {
    return {day(2025, month, startDay), day(2025, month, endDay)};
}

std::shared_ptr<FakeClock> clockAt(const QDateTime& now) { return std::make_shared<FakeClock>(now.toMSecsSinceEpoch()); }

// A controller over January 2025 that records every range it reports.
struct Recorder {
    std::vector<std::optional<DateRange>> reported;
    RangePickerController controller{std::nullopt,
                                     [this](const std::optional<DateRange>& r) { reported.push_back(r); },
                                     clockAt(day(2025, 1, 20, 15, 30))};
    // A click hands the controller midnight of that January day.
    void click(int d) { controller.onDateChanged(day(2025, 1, d)); }
};

}  // namespace

TEST(DateRange, TextFormAndEqualityByDay) {
    const DateRange r{day(2025, 1, 5, 13, 45), day(2025, 1, 12, 23, 59)};
    EXPECT_EQ(r.toString(), QStringLiteral("05/01/2025 - 12/01/2025"));
    EXPECT_EQ(DateRange({day(1999, 12, 31), day(2000, 2, 9)}).toString(), QStringLiteral("31/12/1999 - 09/02/2000"));

    // Times of day do not count; a different day at either end does.
    EXPECT_EQ(r, range(5, 12));
    // Equal ranges must hash alike. The QSet below therefore keeps r and range(5, 12) as one entry
    // and range(5, 13) as another: two in all.
    EXPECT_EQ(qHash(r), qHash(range(5, 12)));
    EXPECT_NE(r, range(5, 13));
    EXPECT_NE(r, range(6, 12));
    EXPECT_NE(r, DateRange({day(2024, 1, 5), day(2025, 1, 12)}));
    QSet<DateRange> set{r, range(5, 12), range(5, 13)};
    EXPECT_EQ(set.size(), 2);
}

TEST(RangePickerController, SelectionSteps) {
    struct Case {
        const char* name;
        std::vector<int> clicks;
        std::optional<int> start, end;
        std::vector<std::optional<std::pair<int, int>>> reported;
    };
    // Each case lists the clicks, the start and end expected afterwards, and every range reported,
    // in order, as day pairs. A click on a day earlier than an unfinished start reports nothing.
    const std::vector<Case> cases = {
        {"first click starts a one-day report", {10}, 10, std::nullopt, {{{10, 10}}}},
        {"a later day ends the range", {10, 14}, 10, 14, {{{10, 10}}, {{10, 14}}}},
        {"an earlier day moves the start silently", {14, 10}, 10, std::nullopt, {{{14, 14}}}},
        {"the same day makes a one-day range", {10, 10}, 10, 10, {{{10, 10}}, {{10, 10}}}},
        {"a third click starts anew", {10, 14, 20}, 20, std::nullopt, {{{10, 10}}, {{10, 14}}, {{20, 20}}}},
        {"an earlier day, then a later one", {14, 10, 12}, 10, 12, {{{14, 14}}, {{10, 12}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        for (int d : c.clicks) r.click(d);
        EXPECT_EQ(r.controller.startDate(), c.start ? std::optional(day(2025, 1, *c.start)) : std::nullopt);
        EXPECT_EQ(r.controller.endDate(), c.end ? std::optional(day(2025, 1, *c.end)) : std::nullopt);
        ASSERT_EQ(r.reported.size(), c.reported.size());
        for (size_t i = 0; i < c.reported.size(); ++i)
            EXPECT_EQ(r.reported[i], DateRange({day(2025, 1, c.reported[i]->first), day(2025, 1, c.reported[i]->second)}));
    }
}

TEST(RangePickerController, ExternalRangeAndDayFlags) {
    Recorder r;
    r.controller.onDateRangeChangedExternally(range(10, 14));
    ASSERT_EQ(r.reported.size(), 1u);
    EXPECT_EQ(r.controller.dateRange(), range(10, 14));

    // Any date of the month, here the 17th at 08:00, yields one DayModel per day at midnight, from
    // 1 to 31.
    const std::vector<DayModel> days = r.controller.retrieveDatesForMonth(day(2025, 1, 17, 8));
    ASSERT_EQ(days.size(), 31u);
    EXPECT_EQ(days.front().date, day(2025, 1, 1));
    EXPECT_EQ(days.back().date, day(2025, 1, 31));
    for (const DayModel& d : days) {
        const int n = d.date.date().day();
        SCOPED_TRACE(n);
        // With the range 10 to 14, both ends count as in range and as selected, and only the ends
        // carry start or end.
        EXPECT_EQ(d.inRange, n >= 10 && n <= 14);
        EXPECT_EQ(d.selected, n == 10 || n == 14);
        EXPECT_EQ(d.start, n == 10);
        EXPECT_EQ(d.end, n == 14);
        EXPECT_TRUE(d.selectable);
        // Today comes from the clock.
        EXPECT_EQ(d.today, n == 20);
    }

    // Clearing reports none and leaves no day flagged.
    r.controller.onDateRangeChangedExternally(std::nullopt);
    EXPECT_FALSE(r.reported.back().has_value());
    EXPECT_FALSE(r.controller.startDate());
    for (const DayModel& d : r.controller.retrieveDatesForMonth(day(2025, 1, 1)))
        EXPECT_FALSE(d.inRange || d.selected);

    // A start alone shows as selected but not as a range.
    r.click(10);
    // Index 9 is the 10th, since the list starts at day 1.
    const DayModel tenth = r.controller.retrieveDatesForMonth(day(2025, 1, 1))[9];
    EXPECT_TRUE(tenth.selected);
    EXPECT_FALSE(tenth.inRange);
}

TEST(CalendarWidgetController, MonthNavigationAndPresets) {
    Recorder r;
    CalendarWidgetController calendar(&r.controller, day(2025, 1, 17, 9));
    int updates = 0;
    QObject::connect(&calendar, &CalendarWidgetController::updated, [&] { ++updates; });
    // The current month is the first of the month holding the given date, and the next month
    // follows it.
    EXPECT_EQ(calendar.currentMonth(), day(2025, 1, 1));
    EXPECT_EQ(calendar.nextMonth(), day(2025, 2, 1));

    calendar.previous();
    EXPECT_EQ(calendar.currentMonth(), day(2024, 12, 1));
    EXPECT_EQ(calendar.nextMonth(), day(2025, 1, 1));
    calendar.next();
    calendar.next();
    EXPECT_EQ(calendar.currentMonth(), day(2025, 2, 1));
    // previous, next and next each emit updated once, hence three updates.
    EXPECT_EQ(updates, 3);

    // A preset's range brings its start month to the left; clearing keeps the month.
    calendar.setDateRange(DateRange{day(2024, 11, 28), day(2025, 1, 3)});
    EXPECT_EQ(calendar.currentMonth(), day(2024, 11, 1));
    EXPECT_EQ(r.controller.dateRange(), DateRange({day(2024, 11, 28), day(2025, 1, 3)}));
    calendar.setDateRange(std::nullopt);
    EXPECT_EQ(calendar.currentMonth(), day(2024, 11, 1));
    EXPECT_FALSE(r.reported.back().has_value());

    // Clicking 5 November starts a new selection while the view stays on November, whose next
    // month is December.
    calendar.onDateChanged(day(2024, 11, 5));
    EXPECT_EQ(r.controller.startDate(), day(2024, 11, 5));
    EXPECT_EQ(calendar.retrieveDeltaForNextMonth(), 0);  // 1 December 2024 is a Sunday
    EXPECT_EQ(calendar.retrieveDatesForNextMonth().size(), 31u);
}

TEST(DayTileLook, FillBandAndCorners) {
    CalendarTheme theme;
    theme.radius = 5;
    theme.selectedColor = colorFromArgb(0xFF112233);
    theme.rangeColor = colorFromArgb(0xFF445566);
    // Each text style gets its own color, so the expected ARGB value in a case identifies the
    // style the look chose.
    theme.dayTextStyle.color = colorFromArgb(0xFF000001);
    theme.todayTextStyle.color = colorFromArgb(0xFF000002);
    theme.rangeTextStyle.color = colorFromArgb(0xFF000003);
    theme.selectedTextStyle.color = colorFromArgb(0xFF000004);
    // Corner sets with no rounding, rounding everywhere, and rounding on the left or right side
    // only, at the theme radius of 5.
    const BorderRadius none{0, 0, 0, 0}, all = BorderRadius::all(5), left{5, 0, 0, 5}, right{0, 5, 5, 0};

    struct Case {
        const char* name;
        DayModel day;
        std::optional<Color> fill;
        BorderRadius inner;
        std::optional<Color> band;
        BorderRadius bandCorners;
        uint32_t text;
    };
    // The cases pin these rules. A selected day is filled with selectedColor and uses the selected
    // text. A day in a range gets the range band, and range text unless selected, even when it is
    // today. A start rounds the left side and an end the right. A one-day range squares the fill
    // and rounds the band all round.
    const std::vector<Case> cases = {
        {"plain day", {.today = false}, std::nullopt, all, std::nullopt, none, 0xFF000001},
        {"today", {.today = true}, std::nullopt, all, std::nullopt, none, 0xFF000002},
        {"start without end", {.selected = true, .start = true}, theme.selectedColor, all, std::nullopt, left,
         0xFF000004},
        {"start of a range", {.selected = true, .start = true, .inRange = true}, theme.selectedColor, left,
         theme.rangeColor, left, 0xFF000004},
        {"inside a range", {.today = true, .inRange = true}, std::nullopt, all, theme.rangeColor, none, 0xFF000003},
        {"end of a range", {.selected = true, .end = true, .inRange = true}, theme.selectedColor, right,
         theme.rangeColor, right, 0xFF000004},
        {"one-day range", {.selected = true, .start = true, .end = true, .inRange = true}, theme.selectedColor, none,
         theme.rangeColor, all, 0xFF000004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DayTileLook look = dayTileLook(c.day, theme);
        EXPECT_EQ(look.innerFill, c.fill);
        EXPECT_EQ(look.innerCorners, c.inner);
        EXPECT_EQ(look.band, c.band);
        EXPECT_EQ(look.bandCorners, c.bandCorners);
        EXPECT_EQ(toArgb(look.textStyle.color), c.text);
    }
}
