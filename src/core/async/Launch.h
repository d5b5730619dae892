#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zt {

// The object a launched task works for: a QObject, or the shared state of an object that is not
// one (its `State` or its liveness flag).
class TaskOwner {
public:
    TaskOwner(const QObject* object) : object_(object), isObject_(true) {}
    template <class T>
    TaskOwner(const QPointer<T>& object) : TaskOwner(static_cast<const QObject*>(object.data())) {}
    template <class T>
    TaskOwner(const std::shared_ptr<T>& state) : state_(std::shared_ptr<const void>(state)) {}
    template <class T>
    TaskOwner(const std::weak_ptr<T>& state) : state_(std::weak_ptr<const void>(state)) {}

    bool isAlive() const { return isObject_ ? !object_.isNull() : !state_.expired(); }

private:
    QPointer<const QObject> object_;
    std::weak_ptr<const void> state_;
    bool isObject_ = false;
};

// The one way to start a task from the event loop (a slot, a timer, a first frame) without
// awaiting it. Its failure goes to the log under the label: errors never cross the event loop.
// The task belongs to its owner and must end before it, or check it after each wait (a weak_ptr
// to the state, a QPointer): a task that ends after its owner is gone is logged as a fault.
void launch(TaskOwner owner, QCoro::Task<> task, QString label);

}  // namespace zt
