/*
 * Runs in-window drags without the platform's drag and drop. start shows a floating pixmap widget
 * and installs an application-wide event filter, which routes mouse moves, releases and Escape to
 * moveTo, releaseAt and cancel until finish removes the filter. moveTo tracks the drop target
 * under the pointer: it tells a new target dragEntered once, then sends dragMoved only while that
 * target accepts. releaseAt asks the target to take the drop, and finish resets the state and runs
 * the matching callback. Each top-level window holds one controller as a named direct child.
 */
#include "presentation/widgets/tabbed_view/DragController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace zt {

namespace {

// The pixmap that follows the pointer; never hit by the pointer.
class DragImageWidget : public QWidget {
public:
    DragImageWidget(const QPixmap& pixmap, QWidget* window) : QWidget(window), pixmap_(pixmap) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("dragImage"));
        resize(pixmap.deviceIndependentSize().toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(0, 0, pixmap_);
    }

private:
    QPixmap pixmap_;
};

// Walks from the widget up through its parents to the first DropTarget, and stops at the window so
// a target in an enclosing window is never reached.
QWidget* dropTargetFrom(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (dynamic_cast<DropTarget*>(w)) return w;
        if (w->isWindow()) break;
    }
    return nullptr;
}

// Returns null when the window is hidden or the point lies outside it; a point on the window but
// on no child is tested from the window itself.
QWidget* hitIn(QWidget* window, const QPoint& globalPos) {
    if (!window || !window->isVisible()) return nullptr;
    const QPoint local = window->mapFromGlobal(globalPos);
    if (!window->rect().contains(local)) return nullptr;
    QWidget* child = window->childAt(local);
    return dropTargetFrom(child ? child : window);
}

}  // namespace

DragController::DragController(QWidget* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("dragController"));
}

// Looks the controller up by object name among the window's direct children, so one is made per
// window; the window owns it as its QObject parent.
DragController* DragController::of(QWidget* widget) {
    QWidget* window = widget->window();
    if (auto* existing = window->findChild<DragController*>(QStringLiteral("dragController"), Qt::FindDirectChildrenOnly))
        return existing;
    return new DragController(window);
}

bool DragController::start(QWidget* source, const QPoint& globalPos, Options options) {
    if (active_) return false;
    active_ = true;
    options_ = std::move(options);
    source_ = source;
    accepting_ = false;
    moved_ = false;
    target_ = nullptr;
    // The image is a child of the controller's window and transparent to the mouse, so childAt in
    // hitIn sees through it.
    auto* image = new DragImageWidget(options_.pixmap, window_);
    image_ = image;
    image->show();
    image->raise();
    qApp->installEventFilter(this);
    emit started();
    // The first moveTo always runs because moved_ is false; it places the image and finds the
    // first target at once.
    moveTo(globalPos);
    return true;
}

void DragController::moveTo(const QPoint& globalPos) {
    // A pointer that did not move changes no target, even when a target changed its size under it.
    if (!active_ || (moved_ && globalPos == lastPos_)) return;
    moved_ = true;
    lastPos_ = globalPos;
    if (image_) image_->move(window_->mapFromGlobal(globalPos) - options_.hotSpot);
    QWidget* hit = targetAt(globalPos, window_);
    if (hit != target_) {
        leaveTarget();
        target_ = hit;
        if (hit) {
            auto* target = dynamic_cast<DropTarget*>(hit);
            // A refusing target still becomes current, so it is not asked again until the pointer
            // leaves it, and it never gets dragMoved, dragLeft or dropped.
            accepting_ = target->dragEntered(DragEvent{options_.payload, hit->mapFromGlobal(globalPos), globalPos});
        }
    }
    if (target_ && accepting_)
        dynamic_cast<DropTarget*>(target_.data())
            ->dragMoved(DragEvent{options_.payload, target_->mapFromGlobal(globalPos), globalPos});
}

void DragController::releaseAt(const QPoint& globalPos) {
    if (!active_) return;
    // A target may have changed its size under a still pointer (a preview): keep it.
    if (globalPos != lastPos_) moveTo(globalPos);
    bool completed = false;
    if (target_ && accepting_) {
        // target_ and accepting_ are cleared before dropped runs, so a cancel triggered from
        // inside the drop does not send this target dragLeft.
        QPointer<QWidget> target = target_;
        auto* dropTarget = dynamic_cast<DropTarget*>(target.data());
        accepting_ = false;
        target_ = nullptr;
        completed = dropTarget->dropped(DragEvent{options_.payload, target->mapFromGlobal(globalPos), globalPos});
    }
    finish(completed);
}

void DragController::cancel() {
    if (!active_) return;
    leaveTarget();
    finish(false);
}

void DragController::leaveTarget() {
    if (target_ && accepting_) dynamic_cast<DropTarget*>(target_.data())->dragLeft();
    target_ = nullptr;
    accepting_ = false;
}

void DragController::finish(bool completed) {
    qApp->removeEventFilter(this);
    active_ = false;
    target_ = nullptr;
    accepting_ = false;
    if (image_) image_->deleteLater();
    image_ = nullptr;
    source_ = nullptr;
    // The callbacks may start another drag: take them out first.
    Options done = std::move(options_);
    options_ = Options{};
    if (completed && done.onCompleted) done.onCompleted();
    if (!completed && done.onCancelled) done.onCancelled();
    emit finished(completed);
}

QWidget* DragController::targetAt(const QPoint& globalPos, QWidget* preferredWindow) {
    if (QWidget* hit = hitIn(preferredWindow, globalPos)) return hit;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == preferredWindow) continue;
        if (QWidget* hit = hitIn(top, globalPos)) return hit;
    }
    return nullptr;
}

bool DragController::eventFilter(QObject* watched, QEvent* event) {
    // While active, mouse presses, moves, releases and key presses are swallowed for every object
    // in the application; only Escape cancels, and ApplicationDeactivate cancels but is still
    // passed on.
    if (!active_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        moveTo(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        releaseAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) cancel();
        return true;
    case QEvent::ApplicationDeactivate:
        cancel();
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}

bool DragGesture::moveStartsDrag(const QPoint& pos) {
    // The distance is the Manhattan length. A press at (0,0) moved to (6,4) measures 10, which
    // starts a drag when the start distance is 10 or less. Clearing pressed_ allows one drag per
    // press.
    if (!pressed_ || (pos - origin_).manhattanLength() < QApplication::startDragDistance()) return false;
    pressed_ = false;
    return true;
}

}  // namespace zt
