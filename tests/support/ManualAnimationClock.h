#pragma once

#include <QAnimationDriver>

namespace zt::test {

// Qt's animations on a clock moved by hand: nothing moves until advanceBy.
class ManualAnimationClock : public QAnimationDriver {
public:
    ManualAnimationClock() { install(); }
    ~ManualAnimationClock() override { uninstall(); }
    qint64 elapsed() const override { return now_; }
    void advanceBy(qint64 ms) {
        now_ += ms;
        advance();
    }

private:
    qint64 now_ = 0;
};

}  // namespace zt::test
