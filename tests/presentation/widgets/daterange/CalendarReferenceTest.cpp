/*
 * Checks the date range picker's month grid: for each month, the first day's offset, the day
 * count, the row count and the title, plus the weekday names. One test compares every month
 * against a table printed by a Node script; the other checks three Februaries written out by hand.
 * In both, the controller supplies each month's days and delta, setMonth loads them into the grid,
 * and the grid's accessors are compared.
 */
#include "presentation/widgets/daterange/CalendarText.h"
#include "presentation/widgets/daterange/MonthWrapWidget.h"
#include "presentation/widgets/daterange/RangePickerController.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

// Every month from 1900 to 2100: the grid's offset, day count and rows, and the month titles and
// weekday names, against date-fns and Intl computed now by Node.
TEST(CalendarReference, EveryMonthFrom1900To2100MatchesDateFnsAndIntl) {
    // Each output line holds the year, month, offset, day count, row count and title, separated by
    // tabs; one last line holds the weekday names. 201 years of 12 months plus that line makes
    // 2413 lines.
    const QByteArray output = runNode({sourcePath(QStringLiteral("tests/tools/calendar_reference.js"))});
    QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 201 * 12 + 1);

    // takeLast removes the weekday line, so the loop sees month lines only.
    EXPECT_EQ(defaultWeekDays(), lines.takeLast().split(QLatin1Char('\t')));

    // No initial range and an empty change callback; only the month helpers are used.
    RangePickerController controller(std::nullopt, {}, std::make_shared<FakeClock>());
    CalendarTheme theme;
    EnrichedMonthWrapWidget grid(&theme, {});
    int mismatches = 0;
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        const QDateTime month(QDate(f[0].toInt(), f[1].toInt(), 1), QTime(0, 0));
        const int days = f[3].toInt();
        grid.setMonth(controller.retrieveDatesForMonth(month), controller.retrieveDeltaForMonth(month));
        const bool same = grid.offset() == f[2].toInt() && grid.dayCount() == days &&
                          grid.rowCount() == f[4].toInt() && monthTitle(month.date()) == f[5];
        // Only the first five mismatches are printed; every mismatch is still counted.
        if (!same && ++mismatches <= 5)
            ADD_FAILURE() << line.toStdString() << " vs offset " << grid.offset() << ", days " << grid.dayCount()
                          << ", rows " << grid.rowCount() << ", title " << monthTitle(month.date()).toStdString();
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(CalendarReference, FebruaryRows) {
    RangePickerController controller(std::nullopt, {}, std::make_shared<FakeClock>());
    CalendarTheme theme;
    EnrichedMonthWrapWidget grid(&theme, {});
    struct Case {
        int year, offset, days, rows;
    };
    // 2026 and 2032 start February in the first column, and 2032 is a leap year; 2025 starts it at
    // offset 6, the last column.
    for (const Case& c : {Case{2026, 0, 28, 5}, Case{2032, 0, 29, 6}, Case{2025, 6, 28, 5}}) {
        SCOPED_TRACE(c.year);
        const QDateTime month(QDate(c.year, 2, 1), QTime(0, 0));
        grid.setMonth(controller.retrieveDatesForMonth(month), controller.retrieveDeltaForMonth(month));
        EXPECT_EQ(grid.offset(), c.offset);
        EXPECT_EQ(grid.dayCount(), c.days);
        EXPECT_EQ(grid.rowCount(), c.rows);
        // Day 1 sits in the offset's cell; the grid is 7 tiles wide.
        EXPECT_EQ(grid.tile(1)->geometry(), grid.cellRect(c.offset));
        EXPECT_EQ(grid.sizeHint().width(), 7 * 26);
    }
}
