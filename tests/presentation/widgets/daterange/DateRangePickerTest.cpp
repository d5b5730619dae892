/*
 * Drives the date range picker and its dialog through real mouse and key events in shown windows.
 * PickerWindow hosts a bare picker over January 2025 and records each range it reports.
 * FieldWindow hosts a date range field; clicking it opens a dialog whose picker is built on the
 * field's current range, and the window records what the field is given on Ok. Presets and the
 * clock are fixed around 20 January 2025, so reports, bands, marked presets, titles and the
 * dialog's pending result can be compared with exact dates. Screenshots are saved along the way.
 */
#include "presentation/PresentationFakes.h"

#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/daterange/CalendarText.h"
#include "presentation/widgets/daterange/CalendarWidgetController.h"
#include "presentation/widgets/daterange/DateRangeField.h"
#include "presentation/widgets/daterange/DateRangePickerDialog.h"
#include "presentation/widgets/daterange/DateRangePickerWidget.h"
#include "presentation/widgets/daterange/MonthSelectorAndDoubleIndicator.h"
#include "presentation/widgets/daterange/MonthWrapWidget.h"
#include "presentation/widgets/daterange/QuickSelectorWidget.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "presentation/widgets/daterange/DateRangePrinters.h"
#include "support/QtPrinters.h"

#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// Local midnight of a date; january() builds a range from two January 2025 days.
QDateTime localDay(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::LocalTime); }
DateRange january(int startDay, int endDay) { return {localDay(2025, 1, startDay), localDay(2025, 1, endDay)}; }

// Presets as the journal gives them: two ranges ending today (20 January 2025) and a reset.
std::vector<QuickDateRange> presets() {
    // Preset rows by index: 0 is 18 to 20 January, 1 is 22 December to 20 January, 2 is 21 January
    // 2024 to 20 January 2025, and 3 clears the range.
    return {{january(18, 20), TextId::last3Days, {}},
            {DateRange{localDay(2024, 12, 22), localDay(2025, 1, 20)}, TextId::last30Days, {}},
            {DateRange{localDay(2024, 1, 21), localDay(2025, 1, 20)}, TextId::lastYear, {}},
            {std::nullopt, TextId::resetTheDates, {}}};
}

// Fake clock at 20 January 2025, 15:30 local time, so the presets end today.
std::shared_ptr<FakeClock> januaryClock() {
    return std::make_shared<FakeClock>(QDateTime(QDate(2025, 1, 20), QTime(15, 30)).toMSecsSinceEpoch());
}

// Runs pending deferred deletions and then other events, so a deletion deferred by the last action
// has run before the test looks for the dialog.
void settlePicker() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A failed ASSERT here only returns from this helper; the calling test goes on.
void clickDay(EnrichedMonthWrapWidget* month, int d) {
    ASSERT_TRUE(month->tile(d));
    QTest::mouseClick(month->tile(d), Qt::LeftButton);
}

void clickPreset(DateRangePickerWidget* picker, int index) {
    QuickSelectorRow* row = picker->quickSelector()->row(index);
    // Clicks the centre of the row's label area, not the centre of the row itself.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->labelArea().center().toPoint());
}

// A picker on January 2025 in a shown window, recording what it reports.
struct PickerWindow {
    // The window is dark and uses the given texts. The picker sits in a level 2 panel sized 560 by
    // 300, and the window must be exposed before any click.
    explicit PickerWindow(const AppLocalizations& texts = AppLocalizations::english(),
                          std::optional<DateRange> selected = std::nullopt)
        : window(true, texts) {
        picker = new DateRangePickerWidget({.onDateRangeChanged =
                                                [this](const std::optional<DateRange>& r) { reported.push_back(r); },
                                            .presets = presets(),
                                            .selectedDateRange = selected,
                                            .initialMonth = localDay(2025, 1, 20),
                                            .clock = januaryClock()});
        window.scope->setContent(new PanelTheme(PanelThemeLevel::level2, picker));
        window.scope->resize(560, 300);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    }
    EnrichedMonthWrapWidget* left() const { return picker->leftMonth(); }
    // Days of the left month whose tile draws a range band, in order.
    std::vector<int> band() const {
        std::vector<int> days;
        for (int d = 1; d <= left()->dayCount(); ++d)
            if (left()->tile(d)->look().band) days.push_back(d);
        return days;
    }

    ScopedWindow window;
    DateRangePickerWidget* picker;
    std::vector<std::optional<DateRange>> reported;
};

// A date range field in a shown window; its picker opens on the field's range.
struct FieldWindow {
    explicit FieldWindow(std::optional<DateRange> initial, const AppLocalizations& texts = AppLocalizations::english(),
                         bool dark = true)
        : window(dark, texts) {
        auto* page = new QWidget();
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(16, 16, 16, 16);
        // The builder reads the field's range each time the dialog opens, so a reopened picker
        // starts on the last range the field accepted.
        field = new DateRangeField(
            {.pickerBuilder =
                 [this](QWidget* context, DateRangeCallback onChanged) {
                     return new DateRangePickerWidget({.onDateRangeChanged = std::move(onChanged),
                                                       .presets = presets(),
                                                       .selectedDateRange = field->selectedDateRange(),
                                                       .initialMonth = localDay(2025, 1, 1),
                                                       .clock = januaryClock()},
                                                      context);
                 },
             .decoration = {.labelText = TextId::pickAPeriod},
             .selectedDateRange = initial,
             .onDateRangeSelected = [this](const std::optional<DateRange>& r) { selected.push_back(r); }});
        field->setFixedWidth(220);
        column->addWidget(field, 0, Qt::AlignLeft);
        column->addStretch(1);
        auto* panel = new PanelTheme(PanelThemeLevel::level1, page);
        panel->setAutoFillBackground(true);
        window.scope->setContent(panel);
        window.scope->resize(640, 440);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    }

    // Clicks the field and looks for the dialog under the scope; returns null when none opened, so
    // tests guard the call with ASSERT_TRUE.
    DateRangePickerDialog* open() {
        QTest::mouseClick(field, Qt::LeftButton);
        dialog = window.scope->findChild<DateRangePickerDialog*>();
        EXPECT_TRUE(dialog);
        if (dialog) { EXPECT_TRUE(dialog->isVisible()); }
        return dialog;
    }
    // Both read dialog, so they need a successful open() first.
    DateRangePickerWidget* picker() const { return qobject_cast<DateRangePickerWidget*>(dialog->picker()); }
    DateRangePickerDialogFooter* footer() const { return qobject_cast<DateRangePickerDialogFooter*>(dialog->footer()); }
    void press(ClickableItem* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        settlePicker();
    }
    // True once no dialog remains under the scope, which needs settlePicker after the closing
    // action.
    bool closed() const { return !window.scope->findChild<DateRangePickerDialog*>(); }

    ScopedWindow window;
    DateRangeField* field;
    DateRangePickerDialog* dialog = nullptr;
    std::vector<std::optional<DateRange>> selected;
};

}  // namespace

TEST(DateRangePicker, ClicksReportRangesAndDrawTheBand) {
    PickerWindow w;
    // The first click reports the one-day range 10 to 10 and fills tile 10, but a lone start draws
    // no band.
    clickDay(w.left(), 10);
    ASSERT_EQ(w.reported.size(), 1u);
    EXPECT_EQ(w.reported.back(), january(10, 10));
    EXPECT_TRUE(w.left()->tile(10)->look().innerFill);
    EXPECT_TRUE(w.band().empty());

    clickDay(w.left(), 14);
    EXPECT_EQ(w.reported.back(), january(10, 14));
    EXPECT_EQ(w.band(), (std::vector<int>{10, 11, 12, 13, 14}));
    EXPECT_EQ(w.picker->dateRange(), january(10, 14));

    // A third click starts anew.
    clickDay(w.left(), 20);
    EXPECT_EQ(w.reported.back(), january(20, 20));
    EXPECT_TRUE(w.band().empty());

    // An earlier day moves the start without a report; the same day makes a one-day range.
    clickDay(w.left(), 15);
    EXPECT_EQ(w.reported.size(), 3u);
    EXPECT_EQ(w.picker->calendarController().rangePicker().startDate(), localDay(2025, 1, 15));
    EXPECT_FALSE(w.picker->calendarController().rangePicker().endDate());
    // A second click on 15 after the silent move completes 15 to 15: the fill loses its rounding
    // and the band is rounded all round at radius 5.
    clickDay(w.left(), 15);
    EXPECT_EQ(w.reported.back(), january(15, 15));
    const DayTileLook one = w.left()->tile(15)->look();
    EXPECT_EQ(one.innerCorners, BorderRadius({0, 0, 0, 0}));
    EXPECT_EQ(one.bandCorners, BorderRadius::all(5));

    // A range across the two months: days of the right month are picked the same way.
    clickDay(w.left(), 30);
    clickDay(w.picker->rightMonth(), 2);
    EXPECT_EQ(w.reported.back(), DateRange({localDay(2025, 1, 30), localDay(2025, 2, 2)}));
    EXPECT_TRUE(w.picker->rightMonth()->tile(1)->look().band);
}

TEST(DateRangePicker, PresetsSelectMoveAndMark) {
    PickerWindow w;
    QuickSelectorWidget* quick = w.picker->quickSelector();
    ASSERT_TRUE(quick);
    ASSERT_EQ(quick->rowCount(), 4);
    // Indexes of the preset rows currently marked.
    auto marked = [&] {
        std::vector<int> rows;
        for (int i = 0; i < quick->rowCount(); ++i)
            if (quick->row(i)->isMarked()) rows.push_back(i);
        return rows;
    };
    // Nothing complete is selected: the clearing preset is lit.
    EXPECT_EQ(marked(), std::vector<int>{3});

    // The 30-day preset reports its range and brings December 2024 to the left grid, so day 22
    // there is in the band and row 1 alone is marked.
    clickPreset(w.picker, 1);
    EXPECT_EQ(w.reported.back(), DateRange({localDay(2024, 12, 22), localDay(2025, 1, 20)}));
    EXPECT_EQ(w.picker->calendarController().currentMonth(), localDay(2024, 12, 1));
    EXPECT_EQ(w.picker->monthSelector()->currentTitle(), QStringLiteral("Dec 2024"));
    EXPECT_EQ(w.picker->monthSelector()->nextTitle(), QStringLiteral("Jan 2025"));
    EXPECT_TRUE(w.left()->tile(22)->look().band);
    EXPECT_EQ(marked(), std::vector<int>{1});

    // Clicking the same days by hand lights the preset too; another day puts it out.
    clickPreset(w.picker, 3);
    EXPECT_FALSE(w.reported.back().has_value());
    EXPECT_EQ(marked(), std::vector<int>{3});
    // The right grid now shows January. 18 then 20 rebuilds preset 0's range. 21 then starts a new
    // selection, which is only a start, so the clearing row is marked again.
    clickDay(w.picker->rightMonth(), 18);
    EXPECT_EQ(marked(), std::vector<int>{3});  // a start alone is no complete range
    clickDay(w.picker->rightMonth(), 20);
    EXPECT_EQ(marked(), std::vector<int>{0});
    clickDay(w.picker->rightMonth(), 21);
    EXPECT_EQ(marked(), std::vector<int>{3});
}

TEST(DateRangePicker, MonthSelectorMovesAndKeepsUsEnglishNames) {
    // The default locale is saved, set to French, and restored at the end so later tests keep the
    // original.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    PickerWindow w(AppLocalizations::french());
    MonthSelectorAndDoubleIndicator* selector = w.picker->monthSelector();
    EXPECT_EQ(selector->currentTitle(), QStringLiteral("Jan 2025"));
    QTest::mouseClick(selector->previousButton(), Qt::LeftButton);
    // December 2024 starts on a Sunday, hence offset 0, and has 31 days.
    EXPECT_EQ(selector->currentTitle(), QStringLiteral("Dec 2024"));
    EXPECT_EQ(selector->nextTitle(), QStringLiteral("Jan 2025"));
    EXPECT_EQ(w.left()->dayCount(), 31);
    EXPECT_EQ(w.left()->offset(), 0);
    QTest::mouseClick(selector->nextButton(), Qt::LeftButton);
    QTest::mouseClick(selector->nextButton(), Qt::LeftButton);
    EXPECT_EQ(selector->currentTitle(), QStringLiteral("Feb 2025"));
    EXPECT_EQ(defaultWeekDays(), (QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
    // The selector spans the two months; titles stay in their halves.
    EXPECT_EQ(selector->width(), 14 * 26);
    // The next title must end no more than one pixel right of where the next button begins.
    EXPECT_LE(selector->nextTitleRect().right(), selector->nextButton()->geometry().left() + 1);
    QLocale::setDefault(saved);
}

TEST(DateRangePickerDialog, OkWithoutAChangeKeepsTheFieldsRange) {
    FieldWindow w(january(5, 12));
    EXPECT_EQ(w.field->text(), QStringLiteral("05/01/2025 - 12/01/2025"));
    ASSERT_TRUE(w.open());
    // The dialog opens 60 pixels below the field's top edge, aligned with its left edge.
    const QPoint panel = w.dialog->mapToGlobal(w.dialog->panelRect().topLeft());
    EXPECT_EQ(panel, w.field->mapToGlobal(QPoint(0, 60)));
    // Before any click, the pending result starts as the field's range and the footer shows the
    // same range.
    EXPECT_EQ(w.dialog->pendingResult(), january(5, 12));
    EXPECT_EQ(w.footer()->selectedDateRange(), january(5, 12));
    w.press(w.footer()->okButton());
    EXPECT_TRUE(w.closed());
    ASSERT_EQ(w.selected.size(), 1u);
    EXPECT_EQ(w.selected[0], january(5, 12));
    EXPECT_EQ(w.field->selectedDateRange(), january(5, 12));
}

TEST(DateRangePickerDialog, CancelTapOutsideAndEscapeChangeNothing) {
    FieldWindow w(january(5, 12));
    // Each pass opens the dialog and clicks the 20th, a new start since 5 to 12 was complete. It
    // then closes the dialog by Cancel, by a click near the route's bottom-right corner, or by
    // Escape on the route. None of these may report anything or change the field.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(w.open());
        clickDay(w.picker()->leftMonth(), 20);
        EXPECT_EQ(w.dialog->pendingResult(), january(20, 20));
        if (way == 0) {
            w.press(w.footer()->cancelButton());
        } else if (way == 1) {
            QWidget* route = w.dialog->parentWidget();
            QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(route->width() - 4, route->height() - 4));
            settlePicker();
        } else {
            QTest::keyClick(w.dialog->parentWidget(), Qt::Key_Escape);
            settlePicker();
        }
        EXPECT_TRUE(w.closed());
        EXPECT_TRUE(w.selected.empty());
        EXPECT_EQ(w.field->selectedDateRange(), january(5, 12));
    }
    // A tap on the dialog itself keeps it open.
    ASSERT_TRUE(w.open());
    // Three pixels inside the panel's bottom-left corner lies within the dialog, so the tap does
    // not count as outside.
    QTest::mouseClick(w.dialog, Qt::LeftButton, {}, w.dialog->panelRect().bottomLeft() + QPoint(3, -3));
    settlePicker();
    EXPECT_FALSE(w.closed());
}

TEST(DateRangePickerDialog, PendingResultFollowsThePicker) {
    FieldWindow w(january(5, 12));
    ASSERT_TRUE(w.open());
    // The first click, 14, starts anew, since the field's range of 5 to 12 is complete.
    clickDay(w.picker()->leftMonth(), 14);
    clickDay(w.picker()->leftMonth(), 10);
    // 14 then 10: the start moved without a report.
    EXPECT_EQ(w.dialog->pendingResult(), january(14, 14));
    EXPECT_EQ(w.footer()->selectedDateRange(), january(14, 14));
    clickDay(w.picker()->leftMonth(), 16);
    // 16 comes after the start, 10, so it completes 10 to 16.
    EXPECT_EQ(w.dialog->pendingResult(), january(10, 16));
    w.press(w.footer()->okButton());
    ASSERT_EQ(w.selected.size(), 1u);
    EXPECT_EQ(w.selected[0], january(10, 16));
    EXPECT_EQ(w.field->text(), QStringLiteral("10/01/2025 - 16/01/2025"));

    // The clearing preset, then "Ok": the field gets none.
    ASSERT_TRUE(w.open());
    // Reopening shows 10 to 16 because the builder reads the field's current range.
    EXPECT_EQ(w.picker()->dateRange(), january(10, 16));
    clickPreset(w.picker(), 3);
    EXPECT_FALSE(w.dialog->pendingResult().has_value());
    w.press(w.footer()->okButton());
    ASSERT_EQ(w.selected.size(), 2u);
    EXPECT_FALSE(w.selected[1].has_value());
    // With no range, the field's text is empty.
    EXPECT_EQ(w.field->text(), QString());
}

TEST(DateRangePickerDialog, FieldWithoutARangeAndTheAwaitedResult) {
    FieldWindow w(std::nullopt);
    ASSERT_TRUE(w.open());
    EXPECT_FALSE(w.dialog->pendingResult().has_value());
    w.press(w.footer()->okButton());
    ASSERT_EQ(w.selected.size(), 1u);
    EXPECT_FALSE(w.selected[0].has_value());

    // The dialog's own call completes with how it closed, and a closed window ends the wait.
    auto accepted = startTask(showDateRangePickerDialog(
        Qt::transparent,
        [](QWidget* context, DateRangeCallback cb) {
            // This builder gives no presets, and the check below shows the picker then has no
            // quick selector.
            return new DateRangePickerWidget({.onDateRangeChanged = std::move(cb),
                                              .selectedDateRange = january(2, 3),
                                              .initialMonth = localDay(2025, 1, 1)},
                                             context);
        },
        w.field, {}, w.field->mapToGlobal(QPoint(0, 0))));
    auto* dialog = w.window.scope->findChild<DateRangePickerDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->picker()->findChild<QuickSelectorWidget*>(), nullptr);
    // finish completes the awaited call at once, with accepted true and the given range.
    dialog->finish({true, january(2, 3)});
    ASSERT_TRUE(accepted->done);
    EXPECT_TRUE(accepted->get().accepted);
    EXPECT_EQ(accepted->get().dateRange, january(2, 3));

    auto orphaned = startTask(showDateRangePickerDialogOnWidget({.widgetContext = w.field,
                                                                 .pickerBuilder = [](QWidget* c, DateRangeCallback) {
                                                                     // The builder returns a plain widget and nothing
                                                                     // finishes the dialog, so the call stays pending
                                                                     // until the dialog's parent is deleted.
                                                                     return new QWidget(c);
                                                                 }}));
    settlePicker();
    EXPECT_FALSE(orphaned->done);
    // Deleting the dialog's parent widget ends the wait, with accepted false.
    delete w.window.scope->findChild<DateRangePickerDialog*>()->parentWidget();
    ASSERT_TRUE(orphaned->done);
    EXPECT_FALSE(orphaned->get().accepted);
}

// In the application the language is held by a scope inside the window, not by the window
// itself: the dialog opened from a field there still reads the presets and buttons in it.
TEST(DateRangePickerDialog, PresetsAndButtonsFollowTheLanguageOfAScopeInsideTheWindow) {
    for (const AppLocalizations* texts : {&AppLocalizations::french(), &AppLocalizations::spanish()}) {
        SCOPED_TRACE(texts->languageCode().toStdString());
        // The field window's scope is moved into an outer window below, so the language comes from
        // that scope rather than from the top-level window.
        FieldWindow w(january(5, 12), *texts);
        // window is declared after w and is therefore destroyed first; the scope is taken back out
        // of it at the end of each pass.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(w.window.scope);
        window.resize(640, 440);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(w.open());
        EXPECT_EQ(w.footer()->cancelButton()->text(), texts->cancel());
        EXPECT_EQ(w.footer()->okButton()->text(), texts->ok());
        QuickSelectorWidget* quick = w.picker()->quickSelector();
        EXPECT_EQ(quick->row(0)->label(), texts->last3Days());
        EXPECT_EQ(quick->row(3)->label(), texts->resetTheDates());
        // The route still covers the whole window and closes on a tap outside the dialog.
        QWidget* route = w.dialog->parentWidget();
        EXPECT_EQ(route->mapTo(&window, QPoint(0, 0)), QPoint(0, 0));
        EXPECT_EQ(route->size(), window.size());
        window.grab().save(screenshotFolder() + QStringLiteral("/daterange_dialog_in_window_%1.png").arg(texts->languageCode()));
        QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(route->width() - 4, route->height() - 4));
        settlePicker();
        EXPECT_TRUE(w.closed());
        // The field's own window frees the scope.
        w.window.scope->setParent(nullptr);
    }
}

TEST(DateRangePickerDialog, ScreenshotsInDarkAndLightInEnglishAndFrench) {
    // Four passes cover the dark and light looks in English and French; each saves the closed
    // field and then the open dialog.
    for (bool dark : {true, false}) {
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            const QString name = QStringLiteral("daterange_dialog_%1_%2").arg(dark ? "dark" : "light", texts->languageCode());
            SCOPED_TRACE(name.toStdString());
            FieldWindow w(january(5, 12), *texts, dark);
            const QImage closedField = w.window.scope->grab().toImage();
            EXPECT_TRUE(closedField.save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral("_field.png")));
            ASSERT_TRUE(w.open());
            // Days picked by hand in the dark look, a preset with its marker in the light one.
            if (dark) {
                clickDay(w.picker()->leftMonth(), 10);
                clickDay(w.picker()->leftMonth(), 14);
            } else {
                clickPreset(w.picker(), 0);
            }
            EXPECT_EQ(w.footer()->cancelButton()->text(), texts->cancel());
            EXPECT_EQ(w.footer()->okButton()->text(), texts->ok());
            EXPECT_EQ(w.picker()->monthSelector()->currentTitle(), QStringLiteral("Jan 2025"));
            // Every preset label fits its row.
            QuickSelectorWidget* quick = w.picker()->quickSelector();
            for (int i = 0; i < quick->rowCount(); ++i)
                EXPECT_GE(quick->row(i)->height(), quick->row(i)->heightForWidth(quick->row(i)->width()));
            // A short wait lets pending events run before the grab.
            QTest::qWait(10);
            const QImage shot = w.window.scope->grab().toImage();
            EXPECT_TRUE(shot.save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
        }
    }
    // The French button texts the loop compared are pinned to exact strings.
    const AppLocalizations& fr = AppLocalizations::french();
    EXPECT_EQ(fr.cancel(), QStringLiteral("Annuler"));
    EXPECT_EQ(fr.ok(), QStringLiteral("D'accord"));
}
