/*
 * Draws one step's overlay on the window layer: a grey layer with a padded hole over the target,
 * and a tooltip placed beside it. setActive switches it on and off, and while it is on, an
 * application-wide event filter stays installed. That filter follows moves of the target and of
 * the layer and catches left-button releases inside the hole. Releases on the grey layer arrive as
 * the overlay's own mouse events. Both kinds of tap call the step's nextIfAny. refresh recomputes
 * the hole, the tooltip's place and the input mask from where the target is now.
 */
#include "presentation/widgets/showcaseview/ShowcaseOverlay.h"

#include "presentation/widgets/showcaseview/Showcase.h"
#include "presentation/widgets/showcaseview/ToolTipWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace zt {

ShowcaseOverlay::ShowcaseOverlay(Showcase* step, QWidget* layer) : QWidget(layer), step_(step) {
    const ShowcaseOptions& options = step->options();
    clipper_.radius = options.targetBorderRadius;
    clipper_.padding = options.targetPadding;
    tooltip_ = new ToolTipWidget(options.content, QSizeF(options.width, options.height), options.tooltipPosition, this);
    // These filters feed eventFilter, which acts only while the overlay is active.
    layer->installEventFilter(this);
    if (options.child) options.child->installEventFilter(this);
    hide();
}

ShowcaseOverlay::~ShowcaseOverlay() {
    if (filteringTaps_) qApp->removeEventFilter(this);
}

void ShowcaseOverlay::setActive(bool active) {
    active_ = active;
    // filteringTaps_ keeps the application filter installed at most once, and removes it only when
    // it was installed.
    if (active && !filteringTaps_) qApp->installEventFilter(this);
    if (!active && filteringTaps_) qApp->removeEventFilter(this);
    filteringTaps_ = active;
    if (!active) {
        hide();
        return;
    }
    followTarget();
    // Layouts settle after this frame: take the target's place again then.
    QTimer::singleShot(0, this, [this] {
        // The check covers a deactivation that comes before the deferred call runs. With this as
        // the context object, the call is dropped if the overlay is destroyed first.
        if (active_) refresh();
    });
}

void ShowcaseOverlay::followTarget() {
    // A target that is not on screen (a hidden tab, a page behind another) has no place to show.
    if (!step_ || !step_->isTargetShown()) {
        hide();
        return;
    }
    refresh();
    // raise keeps the overlay above window children added since it was created.
    if (!isVisible()) {
        show();
        raise();
    }
}

void ShowcaseOverlay::refresh() {
    if (!step_ || !parentWidget()) return;
    QWidget* layer = parentWidget();
    // The overlay always covers the whole layer from its origin, so its coordinates are the
    // layer's.
    setGeometry(layer->rect());
    clipper_.area = targetRectIn(step_->target(), layer);
    GetPosition position(step_->target(), clipper_.padding, layer);
    position.getRenderBox();
    // The tooltip gets the padded target edges and the layer's size to place itself.
    tooltip_->place(position, QSizeF(layer->size()));
    // Taps in the hole go through to the target below.
    QRegion open(rect());
    // The mask takes whole-pixel regions, so the rounded hole is flattened to a polygon and
    // rounded to integers.
    open -= QRegion(clipper_.holePath().toFillPolygon().toPolygon());
    setMask(open);
    update();
}

bool ShowcaseOverlay::eventFilter(QObject* watched, QEvent* event) {
    // Every branch returns false: the overlay only watches and never stops an event.
    if (!active_) return false;
    const QEvent::Type type = event->type();
    // Show and Hide count as moves, so a target shown or hidden with its tab makes the overlay
    // follow it.
    const bool moved = type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show || type == QEvent::Hide;
    if (moved && step_ && watched == step_->target()) {
        followTarget();
        return false;
    }
    if (moved && watched == parentWidget()) {
        refresh();
        return false;
    }
    // Any other event, including those seen through the application-wide filter, is tested as a
    // tap in the hole.
    if (isTargetTap(watched, event) && step_) step_->nextIfAny();
    return false;
}

bool ShowcaseOverlay::isTargetTap(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(receiver);
    // Releases with other buttons, on non-widgets or in other windows are ignored.
    if (mouse->button() != Qt::LeftButton || !widget || widget->window() != window()) return false;
    // An event passed on to the parents of its receiver is seen again: count it once.
    if (event == lastTap_ && mouse->timestamp() == lastTapTime_) return false;
    // The release's global position is mapped into this overlay, whose coordinates match the
    // hole's.
    if (!clipper_.holePath().contains(mapFromGlobal(mouse->globalPosition()))) return false;
    lastTap_ = event;
    lastTapTime_ = mouse->timestamp();
    return true;
}

void ShowcaseOverlay::paintEvent(QPaintEvent*) {
    if (!step_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor grey = step_->options().overlayColor;
    // The opacity replaces the colour's own alpha rather than scaling it.
    grey.setAlphaF(static_cast<float>(step_->options().overlayOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(grey);
    painter.drawPath(clipper_.getClip(rect()));
}

// Presses are accepted so they stop at the grey layer and do not reach the views beneath.
void ShowcaseOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ShowcaseOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // The mask keeps the hole out of this widget, so only releases on the grey layer arrive here.
    if (event->button() == Qt::LeftButton && step_) step_->nextIfAny();
}

}  // namespace zt
