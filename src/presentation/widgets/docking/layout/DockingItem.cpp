/*
 * Builds leaf items. create folds the four pane values of the options into one PaneSettings, and
 * the constructor hands the maximizable and maximized flags to DropArea and keeps the rest as the
 * item's own fields.
 */
#include "presentation/widgets/docking/layout/DockingItem.h"

namespace zt {

DockingItem::DockingItem(DockingHandle content, const DockingItemOptions& o, PaneSettings pane)
    : DockingArea(DockingAreaKind::item, o.id, pane),
      DropArea(o.maximizable, o.maximized),
      content_(std::move(content)),
      name_(o.name),
      closable_(o.closable),
      isVisible_(o.isVisible),
      leadingContentBuilder_(o.leadingContentBuilder) {}

std::shared_ptr<DockingItem> DockingItem::create(DockingHandle content, const DockingItemOptions& o) {
    return std::make_shared<DockingItem>(std::move(content), o, PaneSettings({o.flex, o.size, o.min, o.max}));
}

}  // namespace zt
