#include "presentation/widgets/daterange/CalendarWidgetController.h"
#include "presentation/widgets/daterange/DateRange.h"
#include "presentation/widgets/daterange/RangePickerController.h"
#include "support/FakeClock.h"
#include "support/ScopedLocalZone.h"

#include <gtest/gtest.h>

#include <map>

using namespace zt;
using namespace zt::test;

namespace {

// Two clicks on the grid of September 2024, as the picker makes them: what each click reported
// and, per day, the look of its tile (s start, e end, r in the band, . none).
std::string pick(int first, int second) {
    std::string seen;
    RangePickerController range(
        std::nullopt,
        [&](const std::optional<DateRange>& r) { seen += (r ? r->toString() : QStringLiteral("none")).toStdString() + ";"; },
        std::make_shared<FakeClock>(QDateTime(QDate(2024, 9, 20), QTime(15, 0), Qt::UTC).toMSecsSinceEpoch()));
    CalendarWidgetController calendar(&range, QDateTime(QDate(2024, 9, 15), QTime(12, 0), Qt::UTC));
    for (int day : {first, second}) calendar.onDateChanged(calendar.retrieveDatesForMonth().at(size_t(day - 1)).date);
    seen += " [";
    for (const DayModel& day : calendar.retrieveDatesForMonth())
        seen += day.start ? 's' : day.end ? 'e' : day.inRange ? 'r' : day.selected ? '*' : '.';
    seen += "] " + (range.dateRange() ? range.dateRange()->toString().toStdString() : std::string("no range"));
    return seen;
}

std::map<std::pair<int, int>, std::string> everyPickOfSeptember2024() {
    std::map<std::pair<int, int>, std::string> picks;
    for (int a = 1; a <= 30; ++a)
        for (int b = 1; b <= 30; ++b) picks[{a, b}] = pick(a, b);
    return picks;
}

}  // namespace

// In Santiago, 8 September 2024 starts at 01:00: its midnight falls in the daylight-saving gap.
// Beirut, Havana, São Paulo, Asunción and the Azores have such days too.
TEST(DateRangePickerAcrossADaylightSavingGap, EveryPickGivesTheBandAndTextItGivesInUtc) {
    std::map<std::pair<int, int>, std::string> utc;
    {
        ScopedLocalZone zone("UTC");
        utc = everyPickOfSeptember2024();
    }
    ScopedLocalZone zone("America/Santiago");
    ASSERT_FALSE(QDateTime(QDate(2024, 9, 8), QTime(0, 0), Qt::LocalTime).isValid())
        << "the zone's gap is not in force";
    EXPECT_EQ(localMidnight(QDate(2024, 9, 8)).time(), QTime(1, 0));
    const auto santiago = everyPickOfSeptember2024();
    int differing = 0;
    for (const auto& [days, seen] : utc) {
        if (santiago.at(days) == seen) continue;
        if (++differing <= 5)
            ADD_FAILURE() << days.first << " then " << days.second << "\n  UTC:      " << seen
                          << "\n  Santiago: " << santiago.at(days);
    }
    EXPECT_EQ(differing, 0);
    // The cases the gap broke, for the record.
    EXPECT_EQ(santiago.at({8, 10}), "08/09/2024 - 08/09/2024;08/09/2024 - 10/09/2024; [.......sre....................] "
                                    "08/09/2024 - 10/09/2024");
    EXPECT_EQ(santiago.at({7, 8}).substr(0, 47), "07/09/2024 - 07/09/2024;07/09/2024 - 08/09/2024");
}
