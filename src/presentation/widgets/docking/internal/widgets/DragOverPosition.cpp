/*
 * Stores the drag-over flag and emits changed only when its value actually differs.
 */
#include "presentation/widgets/docking/internal/widgets/DragOverPosition.h"

namespace zt {

void DragOverPosition::setEnable(bool enable) {
    if (enable_ == enable) return;
    enable_ = enable;
    emit changed();
}

}  // namespace zt
