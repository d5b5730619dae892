/*
 * Paints one day of a month grid and passes a tap on it to the owner. dayTileLook turns a DayModel
 * and the CalendarTheme into the number's style, a fill for a selected day and a band for the days
 * of a complete range. paintEvent draws the band first, then the fill, then the number. Taps reach
 * onTap only for selectable days.
 */
#include "presentation/widgets/daterange/DayTileWidget.h"

#include "core/log/LogService.h"
#include "presentation/theming/ApplicationTheme.h"

#include <QMouseEvent>
#include <QPainter>

namespace zt {

// Example with r = 8: the start day of a complete range has innerCorners {8, 0, 0, 8} and
// bandCorners {8, 0, 0, 8}, so its fill stays round on the outside and square where it joins the
// band. A lone selected day outside a range has a fully round fill and no band.
DayTileLook dayTileLook(const DayModel& day, const CalendarTheme& theme) {
    DayTileLook look;
    // A later style wins: today, then range, then selected, then disabled.
    look.textStyle = theme.dayTextStyle;
    if (day.today) look.textStyle = theme.todayTextStyle;
    if (day.inRange) look.textStyle = theme.rangeTextStyle;
    if (day.selected) look.textStyle = theme.selectedTextStyle;
    if (!day.selectable) look.textStyle = theme.disabledTextStyle;

    const double r = theme.radius;
    if (day.selected) look.innerFill = theme.selectedColor;
    const double innerLeft = day.end && day.inRange ? 0 : r;
    const double innerRight = day.start && day.inRange ? 0 : r;
    // When one day is both start and end of a complete range, both inner sides are 0, so the fill
    // is square inside a band rounded on all four corners.
    look.innerCorners = {innerLeft, innerRight, innerRight, innerLeft};

    if (day.inRange) look.band = theme.rangeColor;
    const double bandLeft = day.start ? r : 0;
    const double bandRight = day.end ? r : 0;
    look.bandCorners = {bandLeft, bandRight, bandRight, bandLeft};
    return look;
}

DayTileWidget::DayTileWidget(const CalendarTheme* theme, OnTap onTap, QWidget* parent)
    : QWidget(parent), theme_(theme), onTap_(std::move(onTap)) {
    // A fractional tileSize is truncated to whole pixels.
    setFixedSize(static_cast<int>(theme_->tileSize), static_cast<int>(theme_->tileSize));
    setCursor(Qt::PointingHandCursor);
}

void DayTileWidget::setDay(const DayModel& day) {
    day_ = day;
    // The size is set again because theme_ points at a theme that may have been refreshed with
    // another tile size.
    setFixedSize(static_cast<int>(theme_->tileSize), static_cast<int>(theme_->tileSize));
    update();
}

void DayTileWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const DayTileLook l = look();
    const QRectF box(rect());
    if (l.band) {
        painter.setBrush(toQColor(*l.band));
        painter.drawPath(roundedRectPath(box, l.bandCorners));
    }
    if (l.innerFill) {
        painter.setBrush(toQColor(*l.innerFill));
        painter.drawPath(roundedRectPath(box, l.innerCorners));
    }
    painter.setFont(l.textStyle.font());
    painter.setPen(l.textStyle.qcolor());
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, QString::number(day_.date.date().day()));
}

void DayTileWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the tile, after dragging off it, picks nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (!day_.selectable || !onTap_) return;
    // An exception from the callback is logged instead of passing through Qt's event handling.
    try {
        onTap_(day_.date);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Date range picker"));
    }
}

}  // namespace zt
