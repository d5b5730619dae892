/*
 * Keeps the latest hidden indices and, only when their emptiness flips, posts changed through the
 * event loop, so listeners run after the current layout pass.
 */
#include "presentation/widgets/tabbed_view/tabs_area/HiddenTabs.h"

#include <QMetaObject>

namespace zt {

void HiddenTabs::update(std::vector<int> hidden) {
    indices_ = std::move(hidden);
    const bool has = !indices_.empty();
    if (has == hasHiddenTabs_) return;
    hasHiddenTabs_ = has;
    QMetaObject::invokeMethod(this, &HiddenTabs::changed, Qt::QueuedConnection);
}

}  // namespace zt
