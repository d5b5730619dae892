/*
 * Moves the docking state between its saved text and the live tree reached through the hook. Each
 * method locks the weak hook first and does nothing once it has expired.
 */
#include "models/user_context/DockingLayout.h"

namespace zt {

void DockingLayout::setLayoutParser(const std::shared_ptr<DockingLayoutHook>& hook) {
    hook_ = hook;
    build();
}

void DockingLayout::build() {
    auto hook = layoutParser();
    if (!hook) return;
    if (dockingLayout.isEmpty()) hook->clearTree();
    else hook->buildTree(dockingLayout);
}

void DockingLayout::updateLayout() {
    auto hook = layoutParser();
    if (!hook) return;
    if (auto text = hook->treeText()) dockingLayout = *text;
}

void DockingLayout::clearTree() {
    if (auto hook = layoutParser()) hook->clearTree();
}

}  // namespace zt
