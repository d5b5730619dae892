#include "presentation/widgets/showcaseview/ToolTipWidget.h"

#include <QEvent>
#include <QMouseEvent>

namespace zt {

QRectF tooltipContentRect(const GetPosition& position, QSizeF screen, QSizeF declared, QSizeF content,
                          TooltipPosition placement) {
    const double w = declared.width();
    const double h = declared.height();
    auto horizontalStart = [&] {
        const double s = position.getCenter() - w / 2;
        if (s + w > screen.width()) return screen.width() - w - 8;
        if (s < w / 2) return 16.0;
        return s;
    };
    QPointF topLeft;
    switch (placement) {
    case TooltipPosition::top:
        topLeft = {horizontalStart(),
                   position.getTop() + tooltipBoxOverlap - tooltipBoxPadding - content.height()};
        break;
    case TooltipPosition::bottom:
        topLeft = {horizontalStart(), position.getBottom() - tooltipBoxOverlap + tooltipBoxPadding};
        break;
    case TooltipPosition::top_right:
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
    return {topLeft, content};
}

ToolTipWidget::ToolTipWidget(QWidget* content, QSizeF declared, TooltipPosition placement, QWidget* parent)
    : QWidget(parent), content_(content), declared_(declared), placement_(placement) {
    if (content_) {
        content_->setParent(this);
        content_->show();
    }
}

QSizeF ToolTipWidget::contentSize() const {
    if (!content_) return {};
    // The size the content asks for, within its own limits (a fixed size wins).
    const QSize hint = content_->sizeHint().expandedTo(content_->minimumSize()).boundedTo(content_->maximumSize());
    // A content without a size of its own takes the step's declared size.
    if (!hint.isValid() || hint.isEmpty()) return declared_;
    return QSizeF(hint);
}

void ToolTipWidget::place(const GetPosition& position, QSizeF screen) {
    position_ = position;
    screen_ = screen;
    measured_ = contentSize();
    const QRectF box = tooltipContentRect(position, screen, declared_, measured_, placement_);
    setGeometry(QRect(QPoint(qRound(box.x()), qRound(box.y())), box.size().toSize()));
    if (content_) content_->setGeometry(rect());
}

bool ToolTipWidget::event(QEvent* event) {
    // The content asks for a new size: it is measured and placed again, the same way.
    if (event->type() == QEvent::LayoutRequest && position_ && contentSize() != measured_) place(*position_, screen_);
    return QWidget::event(event);
}

void ToolTipWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ToolTipWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

}  // namespace zt
