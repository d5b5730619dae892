#pragma once

#include <QObject>
#include <vector>

namespace zt {

// Which tabs of one tabs area did not fit. Listeners hear when `hasHiddenTabs` flips, after the
// layout pass that flipped it.
class HiddenTabs : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::vector<int>& indices() const { return indices_; }
    bool hasHiddenTabs() const { return hasHiddenTabs_; }
    void update(std::vector<int> hidden);

signals:
    void changed();

private:
    std::vector<int> indices_;
    bool hasHiddenTabs_ = false;
};

}  // namespace zt
