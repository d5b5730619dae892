#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include "core/async/AfterPostedEvents.h"
#include "support/AsyncTestSupport.h"

namespace zt {
namespace {

class CountingWidget final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

QCoro::Task<int> paintsOnResume(const CountingWidget& widget) {
    AfterPostedEvents afterPaint;
    co_await afterPaint;
    co_return widget.paints;
}

// A view changed and then awaited: the coroutine resumes once the view has been painted, and
// once the calls queued before it have run.
TEST(AfterPostedEvents, ResumesAfterThePendingPaintAndTheQueuedCalls) {
    CountingWidget widget;
    widget.resize(200, 100);
    widget.show();
    ASSERT_TRUE(test::pumpUntil([&] { return widget.paints > 0; }));
    const int before = widget.paints;

    bool queuedRan = false;
    QMetaObject::invokeMethod(&widget, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
    widget.update();
    auto resumed = test::startTask(paintsOnResume(widget));
    EXPECT_FALSE(resumed->done) << "resumed before the event loop ran";
    ASSERT_TRUE(test::pumpUntil([&] { return resumed->done; }));
    EXPECT_TRUE(queuedRan);
    EXPECT_EQ(resumed->get(), before + 1) << "resumed before the pending paint";
}

}  // namespace
}  // namespace zt
