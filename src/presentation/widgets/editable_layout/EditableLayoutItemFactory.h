#pragma once

#include <QStringList>

#include "models/user_context/EditableLayoutItem.h"

namespace zt {

// The catalogue of items a grid's host lets the user add.
class EditableLayoutItemFactory {
public:
    virtual ~EditableLayoutItemFactory() = default;

    // The names of the items that can be added, in display order.
    virtual QStringList getKeys() const = 0;
    // A new item of that name; its position is of no account (the controller places it).
    // Raises std::invalid_argument for a name it does not know.
    virtual EditableLayoutItemPtr createEditableLayoutItem(const QString& key) const = 0;
};

}  // namespace zt
