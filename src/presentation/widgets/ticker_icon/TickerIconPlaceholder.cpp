/*
 * Puts the busy indicator in a fixed box under an opacity effect and arms a clock timer when it is
 * built. When the timer fires, `timedOut` marks the placeholder faded, runs the 1 → 0 animation on
 * the effect's opacity and then calls the callback. The timer is held in `timer_` for as long as
 * the widget lives.
 */
#include "presentation/widgets/ticker_icon/TickerIconPlaceholder.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

#include "core/log/LogService.h"
#include "core/system/Clock.h"
#include "presentation/widgets/ExtendedProgressIndicator.h"

namespace zt {

TickerIconPlaceholder::TickerIconPlaceholder(Clock& clock, std::function<void()> onTimeout, QWidget* parent)
    : QWidget(parent),
      onTimeout_(std::move(onTimeout)),
      indicator_(new ExtendedProgressIndicator(boxSize)),
      effect_(new QGraphicsOpacityEffect(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(boxSize, boxSize);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(indicator_);
    // The effect starts fully opaque, so `opacity()` answers 1 until the fade runs.
    effect_->setOpacity(1.0);
    indicator_->setGraphicsEffect(effect_);
    fade_.setTargetObject(effect_);
    fade_.setPropertyName("opacity");
    fade_.setStartValue(1.0);
    fade_.setEndValue(0.0);
    fade_.setDuration(fadeMs);
    timer_ = clock.startTimer(timeout, [this] { timedOut(); });
}

TickerIconPlaceholder::~TickerIconPlaceholder() = default;

double TickerIconPlaceholder::opacity() const { return effect_->opacity(); }

void TickerIconPlaceholder::timedOut() {
    faded_ = true;
    fade_.start();
    // The flag and the fade are set before the callback, so a throwing callback leaves them in
    // place; its exception is logged and does not leave `timedOut`.
    try {
        if (onTimeout_) onTimeout_();
    } catch (const std::exception& error) {
        LogService::error(error);
    }
}

}  // namespace zt
