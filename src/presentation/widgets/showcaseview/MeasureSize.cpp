/*
 * Wraps a child view, keeps it filling this widget, and reports to a callback each change of the
 * child's clamped size hint. The first size is taken at construction and is not reported.
 */
#include "presentation/widgets/showcaseview/MeasureSize.h"

#include <QEvent>

namespace zt {

MeasureSize::MeasureSize(QWidget* child, std::function<void(QSizeF)> onChange, QWidget* parent)
    : QWidget(parent), child_(child), onChange_(std::move(onChange)) {
    if (child_) {
        child_->setParent(this);
        child_->show();
    }
    last_ = measure();
}

QSizeF MeasureSize::measure() const {
    if (!child_) return {};
    // The hint is raised to the minimum, then cut to the maximum. When the minimum equals the
    // maximum, that fixed size wins over the hint.
    return QSizeF(child_->sizeHint().expandedTo(child_->minimumSize()).boundedTo(child_->maximumSize()));
}

bool MeasureSize::event(QEvent* event) {
    // The child asks for a new size.
    if (event->type() == QEvent::LayoutRequest) {
        const QSizeF size = measure();
        // A repeated layout request with an unchanged size reports nothing.
        if (size != last_) {
            last_ = size;
            if (onChange_) onChange_(size);
        }
    }
    return QWidget::event(event);
}

void MeasureSize::resizeEvent(QResizeEvent*) {
    if (child_) child_->setGeometry(rect());
}

}  // namespace zt
