/*
 * Places a tour step's tooltip content next to its target. tooltipContentRect turns the target's
 * edges and centre, the step's declared size and the content's measured size into a rectangle, and
 * ToolTipWidget makes that rectangle its own geometry. place stores the position and screen size
 * so that the MeasureSize callback, which fires when the content's size changes, can run the same
 * placement again. Before the first place call that callback does nothing. Presses and releases
 * are accepted, so they stop at the tooltip.
 */
#include "presentation/widgets/showcaseview/ToolTipWidget.h"

#include "presentation/widgets/showcaseview/MeasureSize.h"

#include <QMouseEvent>

namespace zt {

QRectF tooltipContentRect(const GetPosition& position, QSizeF screen, QSizeF declared, QSizeF content,
                          TooltipPosition placement) {
    const double w = declared.width();
    const double h = declared.height();
    // Centres the declared width, not the content width, on the target. Near the right edge it is
    // pinned 8 in from the screen; when the start is less than half the width, it goes to 16.
    // Example, w 300 on a screen 800 wide: centre 700 gives s 550, and 850 > 800, so it becomes
    // 492; centre 100 gives s -50, which is below 150, so it becomes 16.
    auto horizontalStart = [&] {
        const double s = position.getCenter() - w / 2;
        if (s + w > screen.width()) return screen.width() - w - 8;
        if (s < w / 2) return 16.0;
        return s;
    };
    QPointF topLeft;
    switch (placement) {
    case TooltipPosition::top:
        // The content's bottom sits padding minus overlap (15) above the target's top. Example:
        // top 200 and content height 50 give a y of 135.
        topLeft = {horizontalStart(),
                   position.getTop() + tooltipBoxOverlap - tooltipBoxPadding - content.height()};
        break;
    case TooltipPosition::bottom:
        // The content's top sits 15 below the target's bottom.
        topLeft = {horizontalStart(), position.getBottom() - tooltipBoxOverlap + tooltipBoxPadding};
        break;
    case TooltipPosition::top_right:
        // Side placements keep the target's x edge plus the gap. The top_ variants align the
        // content's top with the target's top. The bottom_ variants align the declared height, not
        // the content height, with the target's bottom.
        topLeft = {position.getRight() + tooltipSideGap, position.getTop()};
        break;
    case TooltipPosition::bottom_right:
        topLeft = {position.getRight() + tooltipSideGap, position.getBottom() - h};
        break;
    case TooltipPosition::top_left:
        topLeft = {position.getLeft() - tooltipSideGap - content.width(), position.getTop()};
        break;
    case TooltipPosition::bottom_left:
        topLeft = {position.getLeft() - tooltipSideGap - content.width(), position.getBottom() - h};
        break;
    }
    // The box takes the content's size, so the declared size only steers the position.
    return {topLeft, content};
}

ToolTipWidget::ToolTipWidget(QWidget* content, QSizeF declared, TooltipPosition placement, QWidget* parent)
    : QWidget(parent), declared_(declared), placement_(placement) {
    // Measures the content and places the tooltip again on each size change, using the last
    // position and screen that place received.
    measure_ = new MeasureSize(
        content,
        [this](QSizeF) {
            if (position_) place(*position_, screen_);
        },
        this);
}

QWidget* ToolTipWidget::content() const { return measure_->child(); }

QSizeF ToolTipWidget::contentSize() const {
    // An invalid or empty measure falls back to declared_.
    const QSizeF size = measure_->measure();
    // A content without a size of its own takes the step's declared size.
    if (!size.isValid() || size.isEmpty()) return declared_;
    return size;
}

void ToolTipWidget::place(const GetPosition& position, QSizeF screen) {
    // Kept for the size-change callback in the constructor.
    position_ = position;
    screen_ = screen;
    measured_ = contentSize();
    const QRectF box = tooltipContentRect(position, screen, declared_, measured_, placement_);
    // Both the origin and the size are rounded to whole pixels.
    setGeometry(QRect(QPoint(qRound(box.x()), qRound(box.y())), box.size().toSize()));
    // The measuring wrapper fills the whole tooltip.
    measure_->setGeometry(rect());
}

// Accepting the event keeps it from passing to the parent underneath.
void ToolTipWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ToolTipWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

}  // namespace zt
