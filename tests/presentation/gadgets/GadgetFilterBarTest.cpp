/*
 * Tests the journal's date filter bar gadget end to end. A FilterWindow builds the bar in a shown,
 * themed window from a stored status string. The tests then drive it with real mouse clicks on its
 * reset button, on its date field and in the picker dialog that the field opens. Each test checks
 * that three things agree: the item's stored status JSON, the section's from/to period and the
 * field's text. Quick ranges and the reset period are also checked directly against a pinned clock
 * and time zone, and screenshots are saved for both themes in two languages.
 */
#include "presentation/gadgets/GadgetFilterBar.h"

#include <QTest>
#include <gtest/gtest.h>

#include "presentation/gadgets/GadgetTestSupport.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/daterange/DateRangeField.h"
#include "presentation/widgets/daterange/DateRangePickerDialog.h"
#include "presentation/widgets/daterange/DateRangePickerWidget.h"
#include "presentation/widgets/daterange/QuickSelectorWidget.h"
#include "support/AsyncTestSupport.h"
#include "support/ScopedLocalZone.h"

using namespace zt;
using namespace zt::test;

namespace {

// Every date in these tests falls in 2024. The default time is midnight, so filterAt(5, 21) is the
// start of 21 May, which is what the section's from holds after the bar widens a period to whole
// days.
QDateTime filterAt(int month, int day, QTime time = QTime(0, 0)) { return QDateTime(QDate(2024, month, day), time); }

void filterSettle() {
    // Deferred deletes are flushed first so that a picker dialog closed by a click is really gone.
    // Otherwise the next open() could find the old dialog through findChild instead of the new
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A filter bar on a 20-cell strip of a shown journal.
struct FilterWindow {
    // The item is created with the given status string, so an empty status gives a bar with no
    // range. The window is 20*44-4 = 876 pixels wide and 40 high, and the constructor waits until
    // it is exposed so that clicks land on laid-out widgets.
    FilterWindow(GadgetFixture& fixture, const QString& status, const AppLocalizations& texts = AppLocalizations::english(),
                 bool dark = true)
        : window(dark, texts) {
        item = fixture.item(QStringLiteral("GadgetFilterBar"), status);
        bar = new GadgetFilterBar(item, fixture.section, fixture.environment());
        auto* panel = new PanelTheme(PanelThemeLevel::level1, bar);
        panel->setAutoFillBackground(true);
        window.scope->setContent(panel);
        window.scope->resize(20 * 44 - 4, 40);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    }

    // Clicking the field opens the picker, and events are pumped until a dialog exists under the
    // window scope. findChild returns null when no dialog is there, which is why callers ASSERT on
    // the result.
    DateRangePickerDialog* open() {
        QTest::mouseClick(bar->field(), Qt::LeftButton);
        pumpUntil([this] { return window.scope->findChild<DateRangePickerDialog*>() != nullptr; });
        return window.scope->findChild<DateRangePickerDialog*>();
    }
    // Rows are indexed as the quick selector lists them. In these tests row 0 is the bin that
    // clears the range, and rows 1 to 8 run from "Last 3 days" to "Last 3 years". The click lands
    // on the centre of the row's label area, and pending events are settled afterwards.
    void choosePreset(DateRangePickerDialog* dialog, int index) {
        auto* picker = qobject_cast<DateRangePickerWidget*>(dialog->picker());
        QuickSelectorRow* row = picker->quickSelector()->row(index);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->labelArea().center().toPoint());
        filterSettle();
    }
    void press(ClickableItem* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        filterSettle();
    }
    static DateRangePickerDialogFooter* footer(DateRangePickerDialog* dialog) {
        return qobject_cast<DateRangePickerDialogFooter*>(dialog->footer());
    }

    ScopedWindow window;
    EditableLayoutItemPtr item;
    GadgetFilterBar* bar = nullptr;
};

}  // namespace

// The fixture's clock stands at 2024-06-20 10:00, as the stored status shows. The reset stores
// exactly 30 days back to now, 2024-05-21T10:00 to 2024-06-20T10:00, while the section's period is
// widened to whole days: from the start of 21 May to 23:59:59.999 on 20 June.
TEST(GadgetFilterBar, ResetTheDatesStoresThe30DaysAndWidensThePeriodToWholeDays) {
    GadgetFixture fixture;
    FilterWindow window(fixture, {});
    EXPECT_EQ(window.bar->field()->text(), QString());
    EXPECT_FALSE(fixture.section->from.value());
    EXPECT_EQ(window.bar->resetButton()->options().tooltip->resolve(window.bar), QStringLiteral("Reset the dates"));
    int notified = 0;
    // The listener counts changes of the section's to, and the reset must produce exactly one
    // notification.
    auto listening = fixture.section->to.addListener([&notified](const auto&) { ++notified; });

    window.press(window.bar->resetButton());
    EXPECT_EQ(window.item->statusAsString,
              QStringLiteral("{\"start\":\"2024-05-21T10:00:00.000\", \"end\":\"2024-06-20T10:00:00.000\"}"));
    EXPECT_EQ(fixture.section->from.value(), filterAt(5, 21));
    EXPECT_EQ(fixture.section->to.value(), filterAt(6, 20, QTime(23, 59, 59, 999)));
    EXPECT_EQ(window.bar->field()->text(), QStringLiteral("21/05/2024 - 20/06/2024"));
    EXPECT_EQ(notified, 1);
}

// Each case builds a fresh bar on a section whose from is already 1 January. Reading a stored
// status, good or bad, must only fill the field and must leave that period unchanged. Text that is
// not JSON, a missing end key or a start that is not a date each give an empty field.
TEST(GadgetFilterBar, ReadsItsStoredRangeWithoutTouchingTheSectionsPeriod) {
    struct Case {
        const char* name;
        QString status;
        QString field;
    };
    const Case cases[] = {
        {"milliseconds", "{\"start\":\"2024-03-01T10:15:00.000\", \"end\":\"2024-03-31T23:59:59.999\"}",
         "01/03/2024 - 31/03/2024"},
        {"six fraction digits", "{\"start\":\"2024-03-01T10:15:00.000\", \"end\":\"2024-03-31T23:59:59.999999\"}",
         "01/03/2024 - 31/03/2024"},
        {"not JSON", "{start", ""},
        {"a key missing", "{\"start\":\"2024-03-01T10:15:00.000\"}", ""},
        {"not a date", "{\"start\":\"yesterday\", \"end\":\"2024-03-31T23:59:59.999\"}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GadgetFixture fixture;
        fixture.section->from.setValue(filterAt(1, 1));
        GadgetFilterBar bar(fixture.item(QStringLiteral("GadgetFilterBar"), c.status), fixture.section,
                            fixture.environment());
        EXPECT_EQ(bar.field()->text(), c.field);
        EXPECT_EQ(fixture.section->from.value(), filterAt(1, 1));
    }
    // The end stays on its day: six digits are cut, never rounded up.
    const auto range = GadgetFilterBar::readStatusText(
        "{\"start\":\"2024-03-01T10:15:00.000\", \"end\":\"2024-03-31T23:59:59.999999\"}");
    ASSERT_TRUE(range);
    // The end keeps only the first three fraction digits, so .999999 becomes .999 and the end
    // stays on 31 March.
    EXPECT_EQ(range->end, filterAt(3, 31, QTime(23, 59, 59, 999)));
}

TEST(GadgetFilterBar, QuickRangesTheBinAndCancelThroughThePicker) {
    GadgetFixture fixture;
    // The clock is moved forward by the gap between its current time and 2024-05-10 10:00, so
    // quick ranges are computed from that instant.
    fixture.clock->advance(std::chrono::milliseconds(filterAt(5, 10, QTime(10, 0)).toMSecsSinceEpoch() - fixture.clock->nowMs()));
    FilterWindow window(fixture, {});

    // "Last 3 days" then "Ok".
    DateRangePickerDialog* dialog = window.open();
    ASSERT_TRUE(dialog);
    auto* picker = qobject_cast<DateRangePickerWidget*>(dialog->picker());
    ASSERT_EQ(picker->quickSelector()->rowCount(), 9);
    EXPECT_EQ(picker->quickSelector()->row(1)->label(), QStringLiteral("Last 3 days"));
    EXPECT_EQ(picker->quickSelector()->row(8)->label(), QStringLiteral("Last 3 years"));
    window.choosePreset(dialog, 1);
    window.press(FilterWindow::footer(dialog)->okButton());
    ASSERT_TRUE(window.bar->range());
    // "Last 3 days" from 10 May gives a range from the end of 7 May to the end of 10 May. The
    // section's from is moved back to the start of 7 May so the period covers whole days.
    EXPECT_EQ(window.bar->range()->start, filterAt(5, 7, QTime(23, 59, 59, 999)));
    EXPECT_EQ(window.bar->range()->end, filterAt(5, 10, QTime(23, 59, 59, 999)));
    EXPECT_EQ(fixture.section->from.value(), filterAt(5, 7));
    EXPECT_EQ(fixture.section->to.value(), filterAt(5, 10, QTime(23, 59, 59, 999)));
    // The status is kept so the next step can prove that Cancel writes nothing, even after a
    // different preset was chosen.
    const QString stored = window.item->statusAsString;

    // "Cancel" keeps it all.
    dialog = window.open();
    ASSERT_TRUE(dialog);
    window.choosePreset(dialog, 4);
    window.press(FilterWindow::footer(dialog)->cancelButton());
    EXPECT_EQ(window.item->statusAsString, stored);
    EXPECT_EQ(fixture.section->from.value(), filterAt(5, 7));

    // The bin then "Ok" clears it all.
    dialog = window.open();
    ASSERT_TRUE(dialog);
    // Row 0 is the bin. Followed by Ok, it empties the range, the status string, both ends of the
    // period and the field text.
    window.choosePreset(dialog, 0);
    window.press(FilterWindow::footer(dialog)->okButton());
    EXPECT_FALSE(window.bar->range());
    EXPECT_EQ(window.item->statusAsString, QString());
    EXPECT_FALSE(fixture.section->from.value());
    EXPECT_FALSE(fixture.section->to.value());
    EXPECT_EQ(window.bar->field()->text(), QString());
}

// Across a daylight-saving change a quick range still starts at the end of the day N days back,
// and the reset period still starts 30 days back at the same time of day.
TEST(GadgetFilterBar, DaysAreCalendarDaysAcrossDaylightSavingChanges) {
    // From 5 November, row 2 must start 7 calendar days back on 29 October and row 1 three days
    // back on 2 November. From 12 March, row 4 starts 90 days back on 13 December of the previous
    // year. Every start must land at 23:59:59.999 local time.
    ScopedLocalZone zone("America/New_York");
    struct Case {
        QDateTime now;
        int quick;
        QDateTime start;
    };
    const Case cases[] = {
        {filterAt(11, 5, QTime(10, 0)), 2, filterAt(10, 29, QTime(23, 59, 59, 999))},
        {filterAt(11, 5, QTime(10, 0)), 1, filterAt(11, 2, QTime(23, 59, 59, 999))},
        {filterAt(3, 12, QTime(10, 0)), 1, filterAt(3, 9, QTime(23, 59, 59, 999))},
        {filterAt(3, 12, QTime(10, 0)), 4, filterAt(12, 13, QTime(23, 59, 59, 999)).addYears(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString() + " quick range " + std::to_string(c.quick));
        const std::vector<QuickDateRange> quick = GadgetFilterBar::quickRanges(c.now);
        ASSERT_TRUE(quick.at(c.quick).dateRange);
        EXPECT_EQ(quick[c.quick].dateRange->start, c.start);
        // Every quick range ends at the end of the current local day.
        EXPECT_EQ(quick[c.quick].dateRange->end, c.now.date().endOfDay());
    }

    GadgetFixture fixture;
    // At 00:30 on 20 March, 30 days back is 00:30 on 19 February. The stored start keeps that time
    // of day, and the section's from is the start of 19 February.
    fixture.clock->advance(std::chrono::milliseconds(filterAt(3, 20, QTime(0, 30)).toMSecsSinceEpoch() - fixture.clock->nowMs()));
    FilterWindow window(fixture, {});
    window.press(window.bar->resetButton());
    EXPECT_EQ(fixture.section->from.value(), filterAt(2, 19));
    EXPECT_EQ(window.item->statusAsString,
              QStringLiteral("{\"start\":\"2024-02-19T00:30:00.000\", \"end\":\"2024-03-20T00:30:00.000\"}"));
}

// For each of the four looks, the bar is saved once empty and once after a reset. After the reset
// the field must be at least as large as its size hint in both directions, so the date text is not
// squeezed.
TEST(GadgetFilterBar, Screenshots) {
    for (bool dark : {true, false})
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            GadgetFixture fixture;
            FilterWindow window(fixture, {}, *texts, dark);
            const QString look = QStringLiteral("%1_%2").arg(dark ? "dark" : "light", texts->languageCode());
            EXPECT_TRUE(window.window.scope->grab().save(screenshotFolder() + "/gadget_filter_bar_empty_" + look + ".png"));
            window.press(window.bar->resetButton());
            const QSize field = window.bar->field()->size();
            EXPECT_GE(field.width(), window.bar->field()->sizeHint().width());
            EXPECT_GE(field.height(), window.bar->field()->sizeHint().height());
            EXPECT_TRUE(window.window.scope->grab().save(screenshotFolder() + "/gadget_filter_bar_" + look + ".png"));
        }
}
