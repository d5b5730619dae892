/*
 * Draws the month navigation row: a left arrow, the titles of the shown month and the next one,
 * and a right arrow. The arrows call previous and next on the CalendarWidgetController. The titles
 * are read from the controller at paint time, so repainting after a month change shows the new
 * titles. The preferred width is fourteen tiles, two seven-day grids, and the two titles share the
 * space between the arrows, less the theme gap.
 */
#include "presentation/widgets/daterange/MonthSelectorAndDoubleIndicator.h"

#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/daterange/CalendarText.h"
#include "presentation/widgets/daterange/CalendarWidgetController.h"

#include <QPainter>

namespace zt {

namespace {
constexpr double arrowIconSize = 16;
}

MonthSelectorAndDoubleIndicator::MonthSelectorAndDoubleIndicator(const CalendarTheme* theme,
                                                                 CalendarWidgetController* controller,
                                                                 QWidget* parent)
    : QWidget(parent), theme_(theme), controller_(controller) {
    // The tap holds its own copy of the controller. Named as a member inside a generic helper
    // lambda, GCC 12 reached it through the helper's closure, gone once the constructor returns.
    auto arrow = [this](IconData icon, void (CalendarWidgetController::*move)()) {
        ClickableItemOptions options;
        options.leftIcon = icon;
        options.iconSize = arrowIconSize;
        options.backgroundColor = Color{};  // the picker's background shows through
        // move is the pointer-to-member chosen per arrow, so one builder serves both arrows.
        options.onTap = [controller = controller_, move](QPointF) { (controller->*move)(); };
        return new ClickableItem(std::move(options), this);
    };
    previous_ = arrow(Icons::keyboardArrowLeft, &CalendarWidgetController::previous);
    next_ = arrow(Icons::keyboardArrowRight, &CalendarWidgetController::next);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString MonthSelectorAndDoubleIndicator::currentTitle() const { return monthTitle(controller_->currentMonth().date()); }

QString MonthSelectorAndDoubleIndicator::nextTitle() const { return monthTitle(controller_->nextMonth().date()); }

QSize MonthSelectorAndDoubleIndicator::sizeHint() const {
    // Example: tileSize 32 gives a width of 448; the height is the arrow's hint, but never below
    // 24.
    return {static_cast<int>(14 * theme_->tileSize), std::max(previous_->sizeHint().height(), 24)};
}

QRectF MonthSelectorAndDoubleIndicator::currentTitleRect() const {
    const double left = previous_->width();
    // Example: width 448, arrows 32 wide, gap 10: half = (448 - 64 - 10) / 2 = 187. The current
    // title spans 32 to 219 and the next one 229 to 416.
    const double half = (width() - previous_->width() - next_->width() - theme_->gap) / 2;
    return {left, 0, half, static_cast<double>(height())};
}

QRectF MonthSelectorAndDoubleIndicator::nextTitleRect() const {
    const QRectF current = currentTitleRect();
    return {current.right() + theme_->gap, 0, current.width(), static_cast<double>(height())};
}

void MonthSelectorAndDoubleIndicator::resizeEvent(QResizeEvent*) {
    const QSize arrow = previous_->sizeHint();
    // Each arrow keeps its hint size, centred vertically and pinned to its own edge; the titles
    // take the space between them.
    const int top = (height() - arrow.height()) / 2;
    previous_->setGeometry(0, top, arrow.width(), arrow.height());
    next_->setGeometry(width() - arrow.width(), top, arrow.width(), arrow.height());
}

void MonthSelectorAndDoubleIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(theme_->monthTitleStyle.font());
    painter.setPen(theme_->monthTitleStyle.qcolor());
    painter.drawText(currentTitleRect(), Qt::AlignCenter | Qt::TextSingleLine, currentTitle());
    painter.drawText(nextTitleRect(), Qt::AlignCenter | Qt::TextSingleLine, nextTitle());
}

}  // namespace zt
