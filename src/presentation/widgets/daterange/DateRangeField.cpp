/*
 * Draws an outlined field that shows the selected date range or its label, and opens the date
 * range picker dialog on a click or on Enter, Return or Space. Once a range is set, the label
 * floats over a gap in the outline; otherwise it sits inside the field. runDialog awaits the
 * dialog as a coroutine, stores an accepted range and passes it to onDateRangeSelected. Meanwhile
 * open_ keeps a second dialog from opening.
 */
#include "presentation/widgets/daterange/DateRangeField.h"

#include "core/log/LogService.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace zt {

namespace {
constexpr int fieldHeight = 36;
constexpr double horizontalPadding = 10;
constexpr double labelScale = 0.85;
}  // namespace

DateRangeField::DateRangeField(DateRangeFieldOptions options, QWidget* parent)
    : ThemedWidget(parent), options_(std::move(options)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DateRangeField::setSelectedDateRange(const std::optional<DateRange>& range) {
    options_.selectedDateRange = range;
    update();
}

QString DateRangeField::text() const {
    return options_.selectedDateRange ? options_.selectedDateRange->toString() : QString();
}

QSize DateRangeField::sizeHint() const {
    const QFontMetricsF metrics(ThemeManager::defaultTextStyle().font());
    // The width fits a full range in the default text style or the label, whichever is wider, plus
    // 10 px on each side; the height stays fixed at 36.
    const double textWidth = metrics.horizontalAdvance(QStringLiteral("00/00/0000 - 00/00/0000"));
    const TextStyle label = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level2).normal;
    const double labelWidth =
        QFontMetricsF(label.font()).horizontalAdvance(options_.decoration.labelText.resolve(this));
    return {static_cast<int>(std::ceil(std::max(textWidth, labelWidth) + 2 * horizontalPadding)), fieldHeight};
}

void DateRangeField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelThemeData& panel = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level2);
    const double radius = *ApplicationTheme::of(this).prebuiltRadius();
    const QString label = options_.decoration.labelText.resolve(this);
    const bool filled = options_.selectedDateRange.has_value();

    TextStyle labelStyle = panel.normal;
    labelStyle.color = withOpacity(panel.normal.color, 0.6);
    // A set range shrinks the label to 85% of its size as it moves onto the outline.
    if (filled) labelStyle = labelStyle.withSize(labelStyle.size * labelScale);
    const QFontMetricsF labelMetrics(labelStyle.font());
    // The outline leaves room above it for the floating label.
    const double top = std::ceil(labelMetrics.height() / 2);
    // The half-pixel insets put the 1 px pen on pixel centres, so the antialiased outline stays
    // sharp.
    const QRectF outline = QRectF(rect()).adjusted(0.5, top + 0.5, -0.5, -0.5);
    // Without a border colour in the options, the outline is the text colour at 80% opacity with
    // focus and 35% without it.
    const Color border = options_.decoration.borderColor.value_or(
        withOpacity(panel.normal.color, hasFocus() ? 0.8 : 0.35));
    painter.setPen(QPen(toQColor(border), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, radius, radius);

    const QRectF content = outline.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    if (filled) {
        if (!label.isEmpty()) {
            // The label sits on the outline, over a gap cut in it.
            const double w = labelMetrics.horizontalAdvance(label);
            // The box reaches 3 px past the text on each side and starts at the field's top, so
            // its background fill hides the outline behind the label.
            const QRectF box(content.left() - 3, 0, w + 6, labelMetrics.height());
            painter.fillRect(box, panel.qbackground());
            painter.setFont(labelStyle.font());
            painter.setPen(labelStyle.qcolor());
            painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, label);
        }
        const TextStyle style = ThemeManager::defaultTextStyle();
        painter.setFont(style.font());
        painter.setPen(style.qcolor());
        painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    } else if (!label.isEmpty()) {
        painter.setFont(labelStyle.font());
        painter.setPen(labelStyle.qcolor());
        painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
    }
}

void DateRangeField::mouseReleaseEvent(QMouseEvent* event) {
    // Opens only when the left button is released inside the field; a release outside does
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
}

void DateRangeField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        open();
        return;
    }
    ThemedWidget::keyPressEvent(event);
}

void DateRangeField::open() {
    // Nothing opens while a dialog is already showing or when no picker builder was given.
    if (open_ || !options_.pickerBuilder) return;
    runDialog();
}

QCoro::Task<> DateRangeField::runDialog() {
    // The guard tells whether the field still exists after the await; members are touched after it
    // only if it does.
    QPointer<DateRangeField> self(this);
    open_ = true;
    try {
        DateRangePickerOnWidgetOptions dialog;
        dialog.widgetContext = this;
        dialog.pickerBuilder = options_.pickerBuilder;
        const DateRangePickerResult result = co_await showDateRangePickerDialogOnWidget(std::move(dialog));
        if (!self) co_return;
        open_ = false;
        // A dismissed dialog leaves the current selection and the callback untouched.
        if (!result.accepted) co_return;
        setSelectedDateRange(result.dateRange);
        // The callback runs after the field already shows the new range.
        if (options_.onDateRangeSelected) options_.onDateRangeSelected(result.dateRange);
    } catch (const std::exception& error) {
        // Errors from the dialog are logged here instead of leaving the coroutine; open_ is reset
        // below when the field still exists.
        LogService::error(error, QStringLiteral("Date range field"));
    }
    if (self) open_ = false;
}

}  // namespace zt
