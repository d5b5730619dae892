/*
 * Builds the two-month range picker and keeps its views in step with its controllers.
 * RangePickerController holds the selection and reports changes through onDateRangeChanged.
 * CalendarWidgetController works on it together with the shown month and emits updated; on
 * updated, refresh fills both month grids, repaints the selector and refreshes the presets. Day
 * taps go from the month grids to the calendar controller. The child views keep pointers to
 * theme_, so the theme is rebuilt in place on show and on appearance changes, never replaced by
 * another object.
 */
#include "presentation/widgets/daterange/DateRangePickerWidget.h"

#include "core/system/Clock.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/daterange/CalendarWidgetController.h"
#include "presentation/widgets/daterange/MonthSelectorAndDoubleIndicator.h"
#include "presentation/widgets/daterange/MonthWrapWidget.h"
#include "presentation/widgets/daterange/QuickSelectorWidget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zt {

namespace {
// The presets column's full width; the gap after it comes out of this width, so the widget itself
// gets presetsWidth minus gap.
constexpr int presetsWidth = 100;
constexpr int selectorGap = 10;

// A vertical line of a fixed thickness in a colour read when painted.
class VerticalLine : public QWidget {
public:
    VerticalLine(double thickness, std::function<QColor()> color, QWidget* parent = nullptr)
        : QWidget(parent), color_(std::move(color)) {
        // A fractional thickness is truncated and anything below 1 becomes 1: 1.5 paints 1 pixel,
        // 0.3 paints 1 pixel.
        setFixedWidth(std::max(1, static_cast<int>(thickness)));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    // The colour is read on every paint, so a theme change shows without rebuilding the line.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_()); }

private:
    std::function<QColor()> color_;
};
}  // namespace

DateRangePickerWidget::DateRangePickerWidget(DateRangePickerOptions options, QWidget* parent)
    : ThemedWidget(parent), options_(std::move(options)) {
    if (!options_.clock) options_.clock = Clock::system();
    // theme_ must hold values before the views take its address. showEvent may refresh it again
    // once the ambient theme is known.
    refreshTheme();
    // The range controller comes first, because the calendar controller is given its pointer.
    rangePicker_ = std::make_unique<RangePickerController>(options_.selectedDateRange, options_.onDateRangeChanged,
                                                           options_.clock);
    // An invalid initialMonth falls back to the clock's now, so the left grid shows the current
    // month.
    const QDateTime initial = options_.initialMonth.isValid() ? options_.initialMonth : options_.clock->now();
    calendar_ = new CalendarWidgetController(rangePicker_.get(), initial, this);
    connect(calendar_, &CalendarWidgetController::updated, this, &DateRangePickerWidget::refresh);

    auto onTap = [this](const QDateTime& day) { onDayTapped(day); };
    // The views keep &theme_; the member's address does not change, so refreshTheme updates what
    // they read.
    selector_ = new MonthSelectorAndDoubleIndicator(&theme_, calendar_);
    left_ = new EnrichedMonthWrapWidget(&theme_, onTap);
    right_ = new EnrichedMonthWrapWidget(&theme_, onTap);

    auto* months = new QHBoxLayout();
    months->setContentsMargins(0, 0, 0, 0);
    months->setSpacing(0);
    months->addWidget(left_, 0, Qt::AlignTop);
    months->addWidget(new VerticalLine(options_.separatorThickness, [this] { return toQColor(theme_.separatorColor); }));
    months->addWidget(right_, 0, Qt::AlignTop);

    auto* calendar = new QVBoxLayout();
    calendar->setContentsMargins(0, 0, 0, 0);
    calendar->setSpacing(0);
    calendar->addWidget(selector_, 0, Qt::AlignHCenter);
    calendar->addSpacing(selectorGap);
    calendar->addLayout(months);
    calendar->addStretch(1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const int gap = static_cast<int>(theme_.gap);
    // With presets the row is: presets, gap, a 1-pixel line, gap, calendar, then a trailing gap.
    // Without presets it is the calendar alone.
    if (!options_.presets.empty()) {
        presets_ = new QuickSelectorWidget(&theme_, calendar_, options_.presets);
        presets_->setFixedWidth(presetsWidth - gap);
        row->addWidget(presets_);
        row->addSpacing(gap);
        row->addWidget(new VerticalLine(1, [] { return QColor(0, 0, 0, 31); }));
        row->addSpacing(gap);
    }
    row->addLayout(calendar);
    if (presets_) row->addSpacing(gap);
    setFixedHeight(static_cast<int>(options_.height));
    // Fills both grids and the presets before the first paint.
    refresh();
}

DateRangePickerWidget::~DateRangePickerWidget() {
    // The views point at the theme and the controllers, so they go first.
    disconnect(calendar_, nullptr, this, nullptr);
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    delete calendar_;
}

std::optional<DateRange> DateRangePickerWidget::dateRange() const { return rangePicker_->dateRange(); }

void DateRangePickerWidget::onDayTapped(const QDateTime& day) { calendar_->onDateChanged(day); }

void DateRangePickerWidget::refresh() {
    left_->setMonth(calendar_->retrieveDatesForMonth(), calendar_->retrieveDeltaForMonth());
    right_->setMonth(calendar_->retrieveDatesForNextMonth(), calendar_->retrieveDeltaForNextMonth());
    selector_->update();
    if (presets_) presets_->refresh();
}

void DateRangePickerWidget::refreshTheme() {
    // An explicit theme always wins; otherwise the theme is derived from the ambient application
    // theme.
    theme_ = options_.theme ? *options_.theme : CalendarTheme::fromTheme(*ApplicationTheme::themeOf(this));
}

void DateRangePickerWidget::showEvent(QShowEvent* event) {
    // The ambient theme is known once the picker stands in its window.
    if (!options_.theme) {
        refreshTheme();
        refresh();
    }
    ThemedWidget::showEvent(event);
}

void DateRangePickerWidget::appearanceChanged() {
    refreshTheme();
    refresh();
    ThemedWidget::appearanceChanged();
}

void DateRangePickerWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(theme_.backgroundColor));
    const double r = theme_.radius;
    // Only the top two corners are rounded; the bottom edge meets the dialog's border strip.
    painter.drawPath(roundedRectPath(QRectF(rect()), {r, r, 0, 0}));
}

}  // namespace zt
