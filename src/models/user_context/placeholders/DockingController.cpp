/*
 * Keeps either a root area or the layout text it was given, never both: installing one clears the
 * other. The parsers are ignored, and stringify returns the stored text, which is empty after
 * buildFromRoot.
 */
#include "models/user_context/placeholders/DockingController.h"

namespace zt {

void DockingController::buildFromRoot(std::shared_ptr<DockingArea> root) {
    root_ = std::move(root);
    layout_.clear();
}

void DockingController::buildFromLayout(DockingLayoutParser&, const QString& layout, DockingLayoutParser&) {
    root_.reset();
    layout_ = layout;
}

QString DockingController::stringify(DockingLayoutParser&) const { return layout_; }

}  // namespace zt
