/*
 * Builds the two kinds of icon and moves a loading picture to ready or failed at most once,
 * posting each move on the change stream so the views can redraw.
 */
#include "services/brokers/icons/TickerIcon.h"

#include "core/system/Clock.h"

namespace zt {

TickerIconPtr TickerIcon::fromImage(QImage image) {
    TickerIconPtr icon(new TickerIcon());
    icon->image_ = std::move(image);
    return icon;
}

TickerIconPtr TickerIcon::picture(std::shared_ptr<Clock> clock, TickerIconPtr fallback,
                                  std::function<void()> onPlaceholderTimeout) {
    TickerIconPtr icon(new TickerIcon());
    icon->kind_ = Kind::picture;
    icon->state_ = PictureState::loading;
    icon->clock_ = std::move(clock);
    icon->fallback_ = std::move(fallback);
    icon->onPlaceholderTimeout_ = std::move(onPlaceholderTimeout);
    return icon;
}

// An image icon has no clock set, so the system clock answers.
Clock& TickerIcon::clock() const { return clock_ ? *clock_ : *Clock::system(); }

void TickerIcon::placeholderTimedOut() {
    if (onPlaceholderTimeout_) onPlaceholderTimeout_();
}

void TickerIcon::setReady(QByteArray svg) {
    // Only the first outcome counts: a later setReady or setFailed, or either on an image icon,
    // does nothing and posts nothing.
    if (kind_ != Kind::picture || state_ != PictureState::loading) return;
    svg_ = std::move(svg);
    state_ = PictureState::ready;
    changes_.post({state_});
}

void TickerIcon::setFailed() {
    if (kind_ != Kind::picture || state_ != PictureState::loading) return;
    state_ = PictureState::failed;
    changes_.post({state_});
}

}  // namespace zt
