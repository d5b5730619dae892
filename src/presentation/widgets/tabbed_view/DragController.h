#pragma once

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <any>
#include <functional>



namespace zt {

// What a drop target is told about the drag over it.
struct DragEvent {
    const std::any& payload;
    QPoint pos;        // in the target's coordinates
    QPoint globalPos;
};

// A widget that takes part in in-window drags implements this too. The controller looks for it
// from the widget under the pointer up through its parents.
class DropTarget {
public:
    virtual ~DropTarget() = default;
    // The drag came over the target; answers whether the target will take it.
    virtual bool dragEntered(const DragEvent& event) = 0;
    virtual void dragMoved(const DragEvent&) {}
    virtual void dragLeft() {}
    // The drag was released over a target that said it would take it; answers whether it did.
    virtual bool dropped(const DragEvent& event) = 0;
};

// Drags inside the application's windows, without the platform's drag and drop: the controller
// grabs the pointer, shows a pixmap under it, tells the drop targets under the pointer and ends on
// a release (dropped or cancelled) or on Escape (cancelled). One controller per top-level window.
class DragController : public QObject {
    Q_OBJECT
public:
    struct Options {
        QPixmap pixmap;
        QPoint hotSpot;  // where the pointer sits on the pixmap
        std::any payload;
        std::function<void()> onCompleted;  // a target took the drop
        std::function<void()> onCancelled;  // released over no taker, Escape, or cancel()
    };

    // The controller of the widget's window, made on first use.
    static DragController* of(QWidget* widget);

    // Starts a drag from the widget at the pointer's global position; false while another drag runs.
    bool start(QWidget* source, const QPoint& globalPos, Options options);
    void cancel();

    bool active() const { return active_; }
    const std::any& payload() const { return options_.payload; }
    QWidget* source() const { return source_; }
    // The floating pixmap while a drag runs.
    QWidget* image() const { return image_; }
    // The target under the pointer that said it would take the drag, if any.
    QWidget* currentTarget() const { return accepting_ ? target_.data() : nullptr; }

    // Moves and releases as the pointer would; the application's events come here while active.
    void moveTo(const QPoint& globalPos);
    void releaseAt(const QPoint& globalPos);

    // The drop target at a global position (the floating pixmap is never hit), or none.
    static QWidget* targetAt(const QPoint& globalPos, QWidget* preferredWindow);

signals:
    void started();
    void finished(bool completed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DragController(QWidget* window);
    void finish(bool completed);
    void leaveTarget();

    QWidget* window_;
    bool active_ = false;
    Options options_;
    QPointer<QWidget> source_;
    QPointer<QWidget> image_;
    QPointer<QWidget> target_;
    bool accepting_ = false;
    QPoint lastPos_;
    bool moved_ = false;
};

// The press-move gesture that begins a drag: true once the pointer has moved the application's
// drag distance from where it was pressed.
class DragGesture {
public:
    void press(const QPoint& pos) { pressed_ = true, origin_ = pos; }
    void reset() { pressed_ = false; }
    bool pressed() const { return pressed_; }
    QPoint origin() const { return origin_; }
    // Ends the gesture and answers true when the move passes the threshold.
    bool moveStartsDrag(const QPoint& pos);

private:
    bool pressed_ = false;
    QPoint origin_;
};

}  // namespace zt
