/*
 * Wraps one tour step around its target and joins the nearest tour when it is shown. Joining
 * registers the step, follows the tour's active-key signal and creates the overlay on the tour's
 * window; updateActive then switches that overlay on and off. Taps go through nextIfAny, which
 * hides the tooltip at once and, after a delay timed by the tour's clock, completes this step's
 * key.
 */
#include "presentation/widgets/showcaseview/Showcase.h"

#include "core/log/LogService.h"
#include "core/system/Clock.h"
#include "presentation/widgets/showcaseview/ShowCaseWidget.h"
#include "presentation/widgets/showcaseview/ShowcaseOverlay.h"

#include <QVBoxLayout>

namespace zt {

Showcase::Showcase(ShowcaseOptions options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (options_.child) layout->addWidget(options_.child);
    // The content waits here, hidden, until the overlay takes it.
    if (options_.content) {
        options_.content->setParent(this);
        options_.content->hide();
    }
}

Showcase::~Showcase() {
    // The timers go first, since their callbacks capture this step.
    taps_.clear();
    // The overlay's parent is the window, not this step, so the step deletes it itself.
    if (overlay_) delete overlay_.data();
}

ShowcaseOverlay* Showcase::overlay() const { return overlay_.data(); }

bool Showcase::isTargetShown() const { return options_.child && options_.child->isVisible(); }

bool Showcase::event(QEvent* event) {
    if (event->type() == QEvent::Show) attach();
    return QWidget::event(event);
}

void Showcase::attach() {
    // Joins only once while the tour still exists; later Show events do nothing.
    if (root_) return;
    try {
        root_ = &ShowCaseWidget::of(this);
    } catch (const ShowCaseContextError& error) {
        LogService::error(error, QStringLiteral("Showcase ") + key());
        return;
    }
    root_->registerStep(this);
    connect(root_, &ShowCaseWidget::activeKeyChanged, this, &Showcase::updateActive);
    overlay_ = new ShowcaseOverlay(this, root_->window());
    updateActive();
}

void Showcase::updateActive() {
    active_ = root_ && root_->activeKey() == key();
    if (overlay_) overlay_->setActive(active_);
}

void Showcase::nextIfAny() {
    if (!root_ || !root_->isRunning()) return;
    tooltipDismissed_ = true;
    if (overlay_) overlay_->update();
    // Finished timers are dropped, so taps_ holds only pending ones.
    std::erase_if(taps_, [](const std::unique_ptr<ClockTimer>& timer) { return !timer->isActive(); });
    taps_.push_back(root_->clock().startTimer(std::chrono::milliseconds(tapDelayMs), [this] {
        tooltipDismissed_ = false;
        // completed acts only while this key is still the active one. With several quick taps, the
        // first timer moves the tour on and the rest do nothing.
        if (root_ && root_->isRunning()) root_->completed(key());
    }));
}

void Showcase::runOnComplete() {
    if (!options_.onComplete) return;
    try {
        options_.onComplete();
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Showcase ") + key());
    }
}

}  // namespace zt
