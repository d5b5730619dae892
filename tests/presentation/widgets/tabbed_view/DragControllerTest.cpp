/*
 * Drives DragController through real mouse and key events. A DragSource turns a press and a move
 * past the platform drag distance into start(). Each RecordingTarget logs every enter, leave and
 * drop it is sent, and answers with fixed yes or no values. DragFixture places the source and
 * three targets side by side in one shown window, so the pointer can be moved over each in turn.
 * The tests check when a drag starts, where its image sits, which source callback ends it, that
 * leaving and cancelling notify the current target, and that a new drag can start after one has
 * ended.
 */
#include "presentation/widgets/tabbed_view/DragController.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zt;

namespace {

// A target that records what it was told and answers as set.
class RecordingTarget : public QWidget, public DropTarget {
public:
    RecordingTarget(QWidget* parent, bool willAccept, bool takesDrop)
        : QWidget(parent), willAccept_(willAccept), takesDrop_(takesDrop) {}
    // Reads the payload as a QString, which is what DragSource sends. The answer decides whether
    // this target becomes the willing target of the drag.
    bool dragEntered(const DragEvent& e) override {
        log += "enter ";
        payload = std::any_cast<QString>(e.payload);
        return willAccept_;
    }
    void dragMoved(const DragEvent& e) override { lastPos = e.pos; }
    void dragLeft() override { log += "leave "; }
    // Records the drop position as well, so tests can check that positions arrive in the target's
    // own coordinates. The answer chooses between the source's completed and cancelled callbacks:
    // the taker answers true and ends as completed, declinesDrop answers false and ends as
    // cancelled.
    bool dropped(const DragEvent& e) override {
        log += "drop ";
        lastPos = e.pos;
        return takesDrop_;
    }
    QString log, payload;
    QPoint lastPos;

private:
    bool willAccept_, takesDrop_;
};

// A source that starts a drag through the gesture, as the tabs do.
class DragSource : public QWidget {
public:
    using QWidget::QWidget;
    QString outcome;
    DragGesture gesture;

protected:
    void mousePressEvent(QMouseEvent* e) override { gesture.press(e->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Moves the gesture does not report as starting a drag return here, so the options below
        // are built only when a drag begins.
        if (!gesture.moveStartsDrag(e->position().toPoint())) return;
        QPixmap pixmap(30, 10);
        pixmap.fill(Qt::red);
        // The hot spot (5, 5) is the point of the 30x10 image kept under the pointer. The two
        // callbacks write the outcome the tests read.
        DragController::Options o{pixmap, QPoint(5, 5), QString("tab"), [this] { outcome = "completed"; },
                                  [this] { outcome = "cancelled"; }};
        DragController::of(this)->start(this, e->globalPosition().toPoint(), std::move(o));
    }
};

// A 400x100 window holds the source at x 0 and the taker, refuser and declinesDrop at x 100, 200
// and 300. Each is 50x50, so none of them overlap.
struct DragFixture {
    QWidget window;
    DragSource* source = new DragSource(&window);
    RecordingTarget* taker = new RecordingTarget(&window, true, true);
    RecordingTarget* refuser = new RecordingTarget(&window, false, true);
    RecordingTarget* declinesDrop = new RecordingTarget(&window, true, false);
    DragFixture() {
        window.resize(400, 100);
        source->setGeometry(0, 0, 50, 50);
        taker->setGeometry(100, 0, 50, 50);
        refuser->setGeometry(200, 0, 50, 50);
        declinesDrop->setGeometry(300, 0, 50, 50);
        window.show();
    }
    DragController* controller() { return DragController::of(&window); }
    void begin() {
        QTest::mousePress(source, Qt::LeftButton, {}, QPoint(10, 10));
        // Moving exactly the drag distance from the press is enough to start, as the first test
        // shows.
        QTest::mouseMove(source, QPoint(10 + QApplication::startDragDistance(), 10));
    }
    void moveOver(QWidget* w, QPoint p = QPoint(20, 20)) { QTest::mouseMove(w, p); }
};

}  // namespace

TEST(DragController, StartsOnlyPastTheDragDistanceAndTheImageFollowsWithoutBeingHit) {
    DragFixture f;
    QTest::mousePress(f.source, Qt::LeftButton, {}, QPoint(10, 10));
    // One pixel short of the drag distance: no drag yet.
    QTest::mouseMove(f.source, QPoint(10 + QApplication::startDragDistance() - 1, 10));
    EXPECT_FALSE(f.controller()->active());
    QTest::mouseMove(f.source, QPoint(10 + QApplication::startDragDistance(), 10));
    ASSERT_TRUE(f.controller()->active());
    EXPECT_EQ(f.controller()->source(), f.source);

    // The pointer sits on the hot spot of the image, and the target beneath still gets the drag.
    f.moveOver(f.taker, QPoint(20, 20));
    ASSERT_TRUE(f.controller()->image());
    // The taker's (20, 20) is window point (120, 20). Minus the hot spot (5, 5), that gives the
    // image's top-left of (115, 15).
    EXPECT_EQ(f.controller()->image()->pos(), QPoint(115, 15));
    EXPECT_EQ(f.controller()->currentTarget(), f.taker);
    EXPECT_EQ(f.taker->payload, "tab");
    // The target receives positions in its own coordinates, not the window's.
    EXPECT_EQ(f.taker->lastPos, QPoint(20, 20));
    QTest::mouseRelease(f.taker, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(f.controller()->active());
    EXPECT_EQ(f.source->outcome, "completed");
    // A drop ends the visit without a leave call.
    EXPECT_EQ(f.taker->log, "enter drop ");
}

TEST(DragController, EndsAsCompletedOnlyWhenAWillingTargetTakesTheDrop) {
    struct Case {
        const char* name;
        int over;  // 0 source, 1 taker, 2 refuser, 3 declines the drop, -1 Escape over the taker
        QString outcome;
    } cases[] = {
        {"taker", 1, "completed"},           {"refusing target", 2, "cancelled"},
        {"target declining", 3, "cancelled"}, {"no target", 0, "cancelled"},
        {"escape", -1, "cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragFixture f;
        f.begin();
        QWidget* targets[] = {f.source, f.taker, f.refuser, f.declinesDrop};
        // The Escape case (-1) hovers over the taker, index 1.
        QWidget* over = targets[c.over < 0 ? 1 : c.over];
        f.moveOver(over);
        if (c.over < 0) {
            QTest::keyClick(over, Qt::Key_Escape);
            // Escape cancels the drag and tells the current target it was left.
            EXPECT_EQ(f.taker->log, "enter leave ");
        } else {
            QTest::mouseRelease(over, Qt::LeftButton, {}, QPoint(20, 20));
        }
        EXPECT_FALSE(f.controller()->active());
        EXPECT_EQ(f.source->outcome, c.outcome);
        // In every case, a target that refused the enter never receives the drop.
        EXPECT_EQ(f.refuser->log.contains("drop"), false);
    }
}

TEST(DragController, LeavingATargetTellsItAndTheNextOneIsEntered) {
    DragFixture f;
    f.begin();
    f.moveOver(f.taker);
    f.moveOver(f.declinesDrop);
    EXPECT_EQ(f.taker->log, "enter leave ");
    EXPECT_EQ(f.declinesDrop->log, "enter ");
    f.moveOver(f.taker);
    EXPECT_EQ(f.taker->log, "enter leave enter ");
    // cancel() sends a leave to the target under the pointer and runs the source's cancel
    // callback.
    f.controller()->cancel();
    EXPECT_EQ(f.taker->log, "enter leave enter leave ");
    EXPECT_EQ(f.source->outcome, "cancelled");
    // The drag image is removed by deferred deletion, so posted deletes are flushed before looking
    // for it by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f.window.findChild<QWidget*>("dragImage"));
    // A new drag can start once one has ended.
    f.begin();
    EXPECT_TRUE(f.controller()->active());
    f.controller()->cancel();
}
