#pragma once

#include <QObject>
#include <QPointer>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

#include "core/enums/EnumInfo.h"
#include "core/system/Clock.h"

namespace zt {

class TradingWidgetController;

// How the start of a replay is chosen: picked on the chart, or at random by the controls.
ZT_ENUM(ReplayMode, selectDate, random)

// The bar replay of one chart view: whether it is on, how its start is chosen, the replay time
// within its range, playback at a speed in bars per second, and the pointer-driven choice of the
// start. It hides nothing itself: the sub-windows, the candle layer and the indicators read its
// state. Times are epoch milliseconds; a step is one bar of the chart's timeframe. Playback
// runs on the injected clock.
class ReplayEngine : public QObject {
    Q_OBJECT
public:
    static constexpr const char* speedError = "Speed must be greater than 0";

    explicit ReplayEngine(std::shared_ptr<Clock> clock = Clock::system(), QObject* parent = nullptr);
    ~ReplayEngine() override;

    bool enabled() const { return enabled_; }
    // Ends date picking, clears the replay time; switching off also stops playback.
    void setEnabled(bool value);
    ReplayMode mode() const { return mode_; }
    // Stops playback and clears the replay time; selectDate starts picking a start.
    void setMode(ReplayMode value);

    std::optional<qint64> hoverTime() const { return hoverTime_; }
    bool isSelectingDate() const { return isSelectingDate_; }
    qint64 rangeStart() const { return rangeStart_; }
    qint64 rangeEnd() const { return rangeEnd_; }
    std::optional<qint64> currentTime() const { return currentTime_; }
    double speed() const { return speed_; }
    bool isPlaying() const { return isPlaying_; }
    Clock& clock() const { return *clock_; }

    // Told each new replay time (the chart view rebuilds on it).
    std::function<void(qint64)> onTimeChanged;
    // Gives the timeframe and the time mapping; set by the controller's attach.
    QPointer<TradingWidgetController> controller;

    // Raises std::invalid_argument "Speed must be greater than 0" for s <= 0 and keeps the
    // speed; while playing, the new period applies at once.
    void setSpeed(double s);
    void play();
    void pause();
    // Pauses and reports the current time again.
    void stop();
    // One bar on; nothing without a replay time (picking ends either way).
    void forward();
    // n bars back (rounded to whole milliseconds); nothing without a replay time.
    void backward(double n = 1);
    // The time kept within the range, reported.
    void seekTo(qint64 time);
    void setRange(qint64 start, qint64 end);

    // While picking: the time under the pointer, nothing reported.
    void onHover(double x);
    // While picking: picking ends at the time under the pointer (not limited to the range).
    void onTapDown(double x);

    // The period of playback at the current speed, round(1000 / speed) ms.
    qint64 periodMs() const;

private:
    qint64 step() const;
    std::optional<qint64> timeAt(double x) const;
    void startTimer();
    void onTick();
    void triggerTimeUpdate();

    std::shared_ptr<Clock> clock_;
    bool enabled_ = false;
    ReplayMode mode_ = ReplayMode::selectDate;
    std::optional<qint64> hoverTime_;
    bool isSelectingDate_ = false;
    qint64 rangeStart_;
    qint64 rangeEnd_;
    std::optional<qint64> currentTime_;
    std::unique_ptr<ClockTimer> timer_;
    double speed_ = 1;
    bool isPlaying_ = false;
};

}  // namespace zt
