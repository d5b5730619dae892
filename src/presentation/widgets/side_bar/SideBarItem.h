#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "presentation/widgets/Icons.h"

class QWidget;

namespace zt {

// One node of the side bar's tree; an item with children is a group. Built anew by the owner
// whenever its data change; selection and expansion go by id.
struct SideBarItem {
    QString id{};
    std::optional<IconData> icon{};          // shown when selected (else inactiveIcon), and in the hover panel
    std::optional<IconData> inactiveIcon{};  // shown when not selected (else icon)
    QString label{};
    std::function<void()> onTap{};  // after the item became selected by a tap
    std::vector<SideBarItem> children{};
    std::function<void()> onAddChild{};
    std::function<void()> onEdit{};
    std::function<void()> onDelete{};
    bool canAddChildren = false;
    bool isEditable = false;
    bool isDeletable = false;
    bool initiallyExpanded = false;
    // Wraps the item's view where the bar places it (as a guided tour's target, say); none: the
    // view as it is.
    std::function<QWidget*(QWidget* view)> wrapView{};

    bool isGroup() const { return !children.empty(); }
    bool hasIcon() const { return icon || inactiveIcon; }
    // The icon for the selection state, each falling back to the other.
    std::optional<IconData> iconFor(bool selected) const {
        if (selected) return icon ? icon : inactiveIcon;
        return inactiveIcon ? inactiveIcon : icon;
    }
};

}  // namespace zt
