#pragma once

#include <QObject>

namespace zt {

// Whether a tab is being dragged over the docking views, from the drag's start until it ends.
// While it is on, the item and tabs views show their drop feedback layer.
class DragOverPosition : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool enable() const { return enable_; }
    // Tells the listeners when the value changes.
    void setEnable(bool enable);

signals:
    void changed();

private:
    bool enable_ = false;
};

}  // namespace zt
