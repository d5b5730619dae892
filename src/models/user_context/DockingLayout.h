#pragma once

#include <QString>
#include <memory>

#include "models/user_context/DockingLayoutHook.h"

namespace zt {

// The docking state of the charting section: its saved layout text, and the live tree of the
// section's view reached through a weakly held hook. Without a hook, building does nothing and
// the text stays as it is.
class DockingLayout {
public:
    QString dockingLayout;  // the saved layout text; "" when none is saved

    // The hook is held weakly: a view that is gone leaves the layout without one.
    std::shared_ptr<DockingLayoutHook> layoutParser() const { return hook_.lock(); }
    // Stores the hook, then build().
    void setLayoutParser(const std::shared_ptr<DockingLayoutHook>& hook);
    // The view is gone: no hook again; the text stays.
    void clearLayoutParser() { hook_.reset(); }

    // With a hook: an empty text empties the tree, another text rebuilds it (reading errors reach
    // the caller). Without a hook: nothing.
    void build();
    // With a hook, the text becomes the tree's current text; else nothing.
    void updateLayout();
    // With a hook, empties the tree; the text stays.
    void clearTree();
    bool isLoaded() const { return !dockingLayout.isEmpty(); }

private:
    std::weak_ptr<DockingLayoutHook> hook_;
};

}  // namespace zt
