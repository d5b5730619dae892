/*
 * Resumes an awaiting coroutine through a low-priority custom event posted to a one-shot QObject.
 * The event queues behind those already posted, and on delivery the object schedules its own
 * deletion and resumes the waiter.
 */
#include "core/async/AfterPostedEvents.h"

#include <QCoreApplication>
#include <QEvent>

namespace zt {

namespace {

int resumeEventType() {
    // Registered on the first call only, so every resume event shares that type.
    static const int type = QEvent::registerEventType();
    return type;
}

// Receives the resume event, deletes itself and resumes the waiter.
class Resumer final : public QObject {
public:
    explicit Resumer(std::coroutine_handle<> waiter) : waiter_(waiter) {}

    bool event(QEvent* event) override {
        if (event->type() != resumeEventType()) return QObject::event(event);
        deleteLater();
        waiter_.resume();
        return true;
    }

private:
    std::coroutine_handle<> waiter_;
};

}  // namespace

void AfterPostedEvents::await_suspend(std::coroutine_handle<> waiter) {
    QCoreApplication::postEvent(new Resumer(waiter), new QEvent(static_cast<QEvent::Type>(resumeEventType())),
                                Qt::LowEventPriority);
}

}  // namespace zt
