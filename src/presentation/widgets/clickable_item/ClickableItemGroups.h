#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

namespace zt {

class ClickableItem;

// Joins items into one strip with rounded outer corners. Items join at construction, so an
// owner makes the group and all its members together, in screen order.
class ClickableItemGroup {
public:
    std::vector<QPointer<ClickableItem>> items;
    int indexOf(const ClickableItem* item) const;
};

// Marks one member of a set as toggled. Setting the index notifies the members.
class ClickableItemToggleGroup : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::vector<QPointer<ClickableItem>> items;

    int toggleIndex() const { return toggleIndex_; }
    void setToggleIndex(int index);
    int indexOf(const ClickableItem* item) const;

signals:
    void changed();

private:
    int toggleIndex_ = 0;
};

}  // namespace zt
