#pragma once

#include <QPropertyAnimation>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

class QGraphicsOpacityEffect;

namespace zt {

class Clock;
class ClockTimer;
class ExtendedProgressIndicator;

// What a coin icon shows while its picture loads: the busy indicator in a 16 × 16 box. Four
// seconds after it is built (on the clock) it fades out over 1.5 s and calls onTimeout, unless
// it is gone by then.
class TickerIconPlaceholder : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxSize = 16;
    static constexpr std::chrono::milliseconds timeout{4000};
    static constexpr int fadeMs = 1500;

    // The clock must outlive the placeholder.
    TickerIconPlaceholder(Clock& clock, std::function<void()> onTimeout, QWidget* parent = nullptr);
    ~TickerIconPlaceholder() override;

    bool faded() const { return faded_; }
    // The indicator's opacity now: 1 before the fade, 0 once it has ended.
    double opacity() const;
    QPropertyAnimation& fadeAnimation() { return fade_; }
    ExtendedProgressIndicator* indicator() const { return indicator_; }

    QSize sizeHint() const override { return {boxSize, boxSize}; }

private:
    void timedOut();

    std::function<void()> onTimeout_;
    bool faded_ = false;
    ExtendedProgressIndicator* indicator_;
    QGraphicsOpacityEffect* effect_;
    QPropertyAnimation fade_;
    std::unique_ptr<ClockTimer> timer_;
};

}  // namespace zt
