/*
 * Holds the drop band geometry and the bands' drag protocol. A drag over a band reports the band's
 * position to its view through the callback, or none when the band refuses the item, and leaving
 * reports none. A drop asks the controller to move the item to the band's side of its target and
 * logs any refusal. Item bands target the lone tabs area when there is one, else the item; tabs
 * bands target their tabs area.
 */
#include "presentation/widgets/docking/internal/widgets/DropAnchorBaseWidget.h"

#include "core/log/LogService.h"
#include "presentation/widgets/docking/layout/DockingController.h"

namespace zt {

QRect dropBandRect(DropPosition position, const QSize& content) {
    const int w = content.width(), h = content.height();
    // Example: 100 by 60 gives quarter 25, threeQuarters 75 and half 30, so left is (0,0,25,60),
    // right (75,0,25,60), top (25,0,50,30) and bottom (25,30,50,30). Deriving widths by
    // subtraction tiles odd widths too: at 101 the bands are 25, 51 and 25 wide.
    const int quarter = w / 4, threeQuarters = w - w / 4, half = h / 2;
    switch (position) {
    case DropPosition::left: return QRect(0, 0, quarter, h);
    case DropPosition::right: return QRect(threeQuarters, 0, w - threeQuarters, h);
    case DropPosition::top: return QRect(quarter, 0, threeQuarters - quarter, half);
    case DropPosition::bottom: return QRect(quarter, half, threeQuarters - quarter, h - half);
    }
    // Only reached for a value outside the enum; the band is then empty.
    return {};
}

DropAnchorBaseWidget::DropAnchorBaseWidget(DockingController& controller, DropPosition position, DropPositionCallback callback,
                                           QWidget* parent)
    : QWidget(parent), controller_(controller), position_(position), callback_(std::move(callback)) {
    // Clicks pass through to the content below; a tab drag reaches the band only through the
    // view's explicit calls.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

bool DropAnchorBaseWidget::dragOver(const DockingItemPtr& dragged) {
    // A null dragged item is never accepted, and the view is still told there is no position.
    const bool accepted = dragged && accepts(dragged);
    if (callback_) callback_(accepted ? std::optional(position_) : std::nullopt);
    return accepted;
}

void DropAnchorBaseWidget::dragLeave() {
    if (callback_) callback_(std::nullopt);
}

bool DropAnchorBaseWidget::drop(const DockingItemPtr& dragged) {
    if (!dragged || !accepts(dragged)) return false;
    try {
        // No drop index is given, so the band's position alone decides where the item lands beside
        // the target.
        controller_.moveItem(dragged, target(), std::nullopt, position_);
        return true;
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Docking drop refused"));
        return false;
    }
}

ItemDropAnchorWidget::ItemDropAnchorWidget(DockingController& controller, DockingItemPtr item, DockingTabsPtr loneTabs,
                                           DropPosition position, DropPositionCallback callback, QWidget* parent)
    : DropAnchorBaseWidget(controller, position, std::move(callback), parent), item_(std::move(item)), loneTabs_(std::move(loneTabs)) {}

std::shared_ptr<DropArea> ItemDropAnchorWidget::target() const {
    // A lone item's tabs area takes precedence, so the drop splits the whole tabs area rather than
    // the item inside it.
    if (loneTabs_) return loneTabs_;
    return item_;
}

TabsDropAnchorWidget::TabsDropAnchorWidget(DockingController& controller, DockingTabsPtr tabs, DropPosition position,
                                           DropPositionCallback callback, QWidget* parent)
    : DropAnchorBaseWidget(controller, position, std::move(callback), parent), tabs_(std::move(tabs)) {}

}  // namespace zt
