/*
 * Carries out the replay engine's state changes. Switching mode or turning replay on or off ends
 * date picking and clears the replay time. Playback restarts the clock's timer on each tick and
 * steps one bar. Each move of the replay time goes through seekTo or a tap and is reported through
 * onTimeChanged. The bar length and the pixel-to-time mapping come from the attached controller,
 * with a daily bar when none is attached. Playback pauses itself once a tick reaches the range's
 * end.
 */
#include "presentation/widgets/tradingwidget/replayengine/ReplayEngine.h"

#include <cmath>
#include <stdexcept>

#include "models/addin/SubWindowSnapshot.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidgetController.h"

namespace zt {

ReplayEngine::ReplayEngine(std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), rangeStart_(clock_->nowMs()), rangeEnd_(rangeStart_) {}

ReplayEngine::~ReplayEngine() = default;

void ReplayEngine::setEnabled(bool value) {
    isSelectingDate_ = false;
    currentTime_.reset();
    enabled_ = value;
    if (!value) stop();
}

void ReplayEngine::setMode(ReplayMode value) {
    mode_ = value;
    stop();
    isSelectingDate_ = false;
    currentTime_.reset();
    if (value == ReplayMode::selectDate) isSelectingDate_ = true;
}

void ReplayEngine::setSpeed(double s) {
    // Written as !(s > 0) so that NaN is refused as well as zero and negatives, since NaN > 0 is
    // false.
    if (!(s > 0)) throw std::invalid_argument(speedError);
    speed_ = s;
    // Restarting the timer makes the new period count from now instead of after the old period
    // runs out.
    if (isPlaying_) startTimer();
}

// For example, speed 3 gives 1000 / 3 = 333.3, so 333 ms; speed 0.5 gives 2000 ms.
qint64 ReplayEngine::periodMs() const { return std::llround(1000.0 / speed_); }

void ReplayEngine::startTimer() {
    // The previous timer is dropped before a new one is made, so a speed change or a tick never
    // leaves two timers held.
    timer_.reset();
    timer_ = clock_->startTimer(std::chrono::milliseconds(periodMs()), [this] { onTick(); });
}

void ReplayEngine::onTick() {
    // Periodic: the next tick is due one period after this one, whatever the step does.
    startTimer();
    forward();
    // seekTo clamps to rangeEnd_, so the last step lands exactly on the end and playback stops
    // there.
    if (currentTime_ && *currentTime_ >= rangeEnd_) pause();
    else triggerTimeUpdate();
}

void ReplayEngine::triggerTimeUpdate() {
    // Nothing is reported while there is no replay time or no listener.
    if (currentTime_ && onTimeChanged) onTimeChanged(*currentTime_);
}

void ReplayEngine::play() {
    if (isPlaying_) return;
    isSelectingDate_ = false;
    isPlaying_ = true;
    startTimer();
}

void ReplayEngine::pause() {
    if (!isPlaying_) return;
    isSelectingDate_ = false;
    isPlaying_ = false;
    timer_.reset();
}

void ReplayEngine::stop() {
    pause();
    // pause returns early when not playing, but the time is reported anyway, so stop also serves
    // to resend the current time.
    triggerTimeUpdate();
}

qint64 ReplayEngine::step() const {
    // Without a controller a step is one daily bar.
    const InstrumentTimeframe timeframe = controller ? controller->timeframe() : InstrumentTimeframe::d1;
    return InstrumentTimeframeExtension::toDuration(timeframe).count();
}

void ReplayEngine::forward() {
    isSelectingDate_ = false;
    if (currentTime_) seekTo(*currentTime_ + step());
}

void ReplayEngine::backward(double n) {
    isSelectingDate_ = false;
    // For example, with one-minute bars (60000 ms) and n = 2.5, this moves 150000 ms back, then
    // clamps to rangeStart_.
    if (currentTime_) seekTo(*currentTime_ - std::llround(static_cast<double>(step()) * n));
}

void ReplayEngine::seekTo(qint64 time) {
    // The range is [1000, 5000]: seekTo(6000) gives 5000 and seekTo(0) gives 1000. If start
    // exceeds end, the end wins, because it is applied last.
    if (time < rangeStart_) time = rangeStart_;
    if (time > rangeEnd_) time = rangeEnd_;
    currentTime_ = time;
    triggerTimeUpdate();
}

void ReplayEngine::setRange(qint64 start, qint64 end) {
    rangeStart_ = start;
    rangeEnd_ = end;
}

std::optional<qint64> ReplayEngine::timeAt(double x) const {
    if (!controller) return std::nullopt;
    // With leftTime 1000000, 60000 ms per pixel and x = 10, the time is 1600000 before
    // truncatedTime.
    return truncatedTime(static_cast<double>(controller->leftTime()) + x * controller->pixelToTimeRatio());
}

void ReplayEngine::onHover(double x) {
    if (!isSelectingDate_) return;
    // Without a controller the previous hover time is kept.
    if (auto time = timeAt(x)) hoverTime_ = time;
}

void ReplayEngine::onTapDown(double x) {
    if (!isSelectingDate_) return;
    isSelectingDate_ = false;
    // Without a controller this clears the replay time, and then nothing is reported.
    currentTime_ = timeAt(x);
    triggerTimeUpdate();
}

}  // namespace zt
