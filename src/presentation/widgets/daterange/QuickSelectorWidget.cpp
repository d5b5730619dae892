/*
 * Lists date-range presets as rows in a vertically scrolling column. Each row reads the
 * controller's current range at paint time. It paints a marker when that range equals its preset,
 * a hover fill, an optional icon and a wrapped label. A left-button release inside the label area
 * hands the preset's range to the controller. A row's height follows its label's wrapping at the
 * row's width: it is computed first for a width of 92 px, then again on every resize. `refresh`
 * only repaints the rows, which is enough because the marker state is read from the controller on
 * each paint.
 */
#include "presentation/widgets/daterange/QuickSelectorWidget.h"

#include "core/log/LogService.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/daterange/CalendarWidgetController.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace zt {

namespace {
constexpr double markerWidth = 4;
constexpr double markerHeight = 20;
constexpr double markerGap = 8;
constexpr double iconSize = 16;
constexpr double iconGap = 4;
constexpr double labelPadding = 4;
constexpr int minimumRowHeight = 24;
constexpr int rowWidth = 92;
}  // namespace

QuickSelectorRow::QuickSelectorRow(const CalendarTheme* theme, CalendarWidgetController* controller,
                                   QuickDateRange preset, QWidget* parent)
    : QWidget(parent), theme_(theme), controller_(controller), preset_(std::move(preset)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The height is fixed vertically, so it has to be set from the label. The default row width
    // stands in until the row is laid out.
    setFixedHeight(heightForWidth(rowWidth));
}

bool QuickSelectorRow::isMarked() const { return preset_.dateRange == controller_->rangePicker().dateRange(); }

QRectF QuickSelectorRow::labelArea() const {
    // The label area starts after the marker strip and its gap, 4 + 8 = 12 px from the left.
    // Clicks in the strip do nothing.
    const double left = markerWidth + markerGap;
    return {left, 0, width() - left, static_cast<double>(height())};
}

QRectF QuickSelectorRow::textRect(double width) const {
    // The text starts at 4 + 8 + 4 = 16 px, or at 16 + 16 + 4 = 36 px when the preset has an icon.
    // Its width also leaves padding on the right and never goes below 0. The height is left at 0
    // for the caller to set.
    double left = markerWidth + markerGap + labelPadding;
    if (!preset_.icon.isNull()) left += iconSize + iconGap;
    return {left, 0, std::max(0.0, width - left - labelPadding), 0};
}

int QuickSelectorRow::heightForWidth(int width) const {
    const QFontMetricsF metrics(theme_->presetTextStyle.font());
    const QRectF box = textRect(width);
    const QRectF text =
        metrics.boundingRect(QRectF(0, 0, box.width(), 1000), Qt::TextWordWrap | Qt::AlignLeft, label());
    // The label height plus 4 px above and below, but never under 24. For example, one 15.2 px
    // line gives ceil(23.2) = 24, and two lines of 30.4 px give ceil(38.4) = 39.
    return std::max(minimumRowHeight, static_cast<int>(std::ceil(text.height() + 2 * labelPadding)));
}

QSize QuickSelectorRow::sizeHint() const { return {rowWidth, height()}; }

void QuickSelectorRow::resizeEvent(QResizeEvent*) {
    // The row takes the height its label needs at its width.
    const int h = heightForWidth(width());
    // The fixed height is set only when it changes, so a resize that keeps the label's height does
    // not start another layout pass.
    if (h != height()) setFixedHeight(h);
}

void QuickSelectorRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double h = height();
    if (isMarked()) {
        // The theme's marker colour is used when set; otherwise the row falls back to the accent
        // panel's background.
        const Color marker = theme_->presetMarkerColor.value_or(
            ApplicationTheme::panelOf(this, PanelThemeLevel::accent).backgroundColor);
        painter.setBrush(toQColor(marker));
        // The 4 × 20 px marker is centred vertically in the row, whatever the row's height.
        painter.drawPath(roundedRectPath(QRectF(0, (h - markerHeight) / 2, markerWidth, markerHeight), {0, 2, 2, 0}));
    }
    const QRectF area = labelArea();
    if (hovered_) {
        // The hover fill covers only the label area, not the marker strip.
        painter.setBrush(toQColor(withOpacity(theme_->rangeColor, 0.35)));
        painter.drawRoundedRect(area, theme_->radius, theme_->radius);
    }
    QRectF text = textRect(width());
    // The text rect is stretched to the full row height, so `AlignVCenter` centres one-line and
    // wrapped labels alike.
    text.setTop(0);
    text.setHeight(h);
    if (!preset_.icon.isNull())
        paintIcon(painter, preset_.icon, QRectF(text.left() - iconSize - iconGap, 0, iconSize, h), iconSize,
                  theme_->presetTextStyle.qcolor());
    painter.setFont(theme_->presetTextStyle.font());
    painter.setPen(theme_->presetTextStyle.qcolor());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, label());
}

void QuickSelectorRow::mouseReleaseEvent(QMouseEvent* event) {
    // Other buttons, and releases in the marker strip or after dragging out of the label area, are
    // ignored.
    if (event->button() != Qt::LeftButton || !labelArea().contains(event->position())) return;
    try {
        controller_->setDateRange(preset_.dateRange);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Date range presets"));
    }
}

void QuickSelectorRow::enterEvent(QEnterEvent*) {
    // The hover flag only affects painting, so a repaint is all it needs.
    hovered_ = true;
    update();
}

void QuickSelectorRow::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

QuickSelectorWidget::QuickSelectorWidget(const CalendarTheme* theme, CalendarWidgetController* controller,
                                         const std::vector<QuickDateRange>& presets, QWidget* parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // With horizontal scrolling off and a resizable widget, the column takes the viewport's width,
    // so long labels wrap instead of scrolling.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    auto* column = new QWidget();
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const QuickDateRange& preset : presets) {
        auto* row = new QuickSelectorRow(theme, controller, preset, column);
        rows_.push_back(row);
        layout->addWidget(row);
    }
    // The stretch keeps the rows at the top when they are shorter than the viewport.
    layout->addStretch(1);
    setWidget(column);
    // The column shows the picker's background through it.
    column->setAutoFillBackground(false);
}

void QuickSelectorWidget::refresh() {
    for (QuickSelectorRow* row : rows_) row->update();
}

}  // namespace zt
