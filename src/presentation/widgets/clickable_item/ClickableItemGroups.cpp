/*
 * Finds an item's position by pointer in a group's list, giving -1 when absent, and sets the
 * toggle index with a change signal.
 */
#include "presentation/widgets/clickable_item/ClickableItemGroups.h"

#include "presentation/widgets/clickable_item/ClickableItem.h"

namespace zt {

namespace {
// A linear scan. A deleted member's QPointer reads null and matches nothing, yet keeps its slot,
// so later members keep their indices.
int indexIn(const std::vector<QPointer<ClickableItem>>& items, const ClickableItem* item) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == item) return static_cast<int>(i);
    return -1;
}
}  // namespace

int ClickableItemGroup::indexOf(const ClickableItem* item) const { return indexIn(items, item); }

int ClickableItemToggleGroup::indexOf(const ClickableItem* item) const { return indexIn(items, item); }

void ClickableItemToggleGroup::setToggleIndex(int index) {
    // No range or equality check: every call emits, and -1 or an index past the end leaves no
    // member toggled.
    toggleIndex_ = index;
    emit changed();
}

}  // namespace zt
