#include "presentation/widgets/editable_layout/EditableLayoutController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace zt {

namespace {

using LayoutZone = EditableLayoutController::Zone;

// Appends the non-empty pieces of the zone left around r, in the order above, below, left, right.
void splitLayoutZone(const LayoutZone& zone, const LayoutZone& r, std::vector<LayoutZone>& out) {
    const auto keep = [&out](LayoutZone piece) {
        if (piece.width() > 0 && piece.height() > 0) out.push_back(piece);
    };
    const int top = std::max(r.top, zone.top);
    const int bottom = std::min(r.bottom, zone.bottom);
    if (r.top > zone.top) keep({zone.left, zone.top, zone.right, r.top});
    if (r.bottom < zone.bottom) keep({zone.left, r.bottom, zone.right, zone.bottom});
    if (r.left > zone.left) keep({zone.left, top, r.left, bottom});
    if (r.right < zone.right) keep({r.right, top, zone.right, bottom});
}

}  // namespace

EditableLayoutController::EditableLayoutController(Items& items, QObject* parent) : QObject(parent), items_(&items) {}

void EditableLayoutController::setItems(Items items) {
    *items_ = std::move(items);
    emit changed();
}

void EditableLayoutController::setEditing(bool editing) {
    if (editing == editing_) return;
    editing_ = editing;
    emit changed();
}

std::vector<EditableLayoutController::Zone> EditableLayoutController::freeZones(const Items& items) {
    int minX = 0, minY = 0, maxRight = 0, maxBottom = 0;
    for (const auto& item : items) {
        minX = std::min(minX, item->x);
        minY = std::min(minY, item->y);
        maxRight = std::max(maxRight, item->right());
        maxBottom = std::max(maxBottom, item->bottom());
    }
    std::vector<LayoutZone> zones{{minX, minY, maxRight + 10, maxBottom + 10}};
    std::vector<LayoutZone> next;
    for (const auto& item : items) {
        const LayoutZone r{item->x, item->y, item->right(), item->bottom()};
        next.clear();
        next.reserve(zones.size() + 3);
        for (const LayoutZone& zone : zones) {
            const bool overlaps =
                r.left < zone.right && r.right > zone.left && r.top < zone.bottom && r.bottom > zone.top;
            if (overlaps)
                splitLayoutZone(zone, r, next);
            else
                next.push_back(zone);
        }
        zones.swap(next);
    }
    return zones;
}

QPoint EditableLayoutController::placementFor(const Items& items, int width, int height) {
    for (const LayoutZone& zone : freeZones(items))
        if (zone.width() >= width && zone.height() >= height) return {zone.left, zone.top};
    int minX = 0;
    int maxBottom = 0;
    for (const auto& item : items) {
        minX = std::min(minX, item->x);
        maxBottom = std::max(maxBottom, item->bottom());
    }
    return {minX, maxBottom + 1};
}

void EditableLayoutController::addItem(const EditableLayoutItemPtr& item) {
    const QPoint at = placementFor(*items_, item->width, item->height);
    item->x = at.x();
    item->y = at.y();
    items_->push_back(item);
    emit changed();
}

void EditableLayoutController::removeItem(const EditableLayoutItem* item) {
    auto it = std::find_if(items_->begin(), items_->end(), [item](const auto& each) { return each.get() == item; });
    if (it != items_->end()) items_->erase(it);
    emit changed();
}

Json EditableLayoutController::toJson() const {
    Json list = Json::array();
    for (const auto& item : *items_) list.push_back(item->toJson());
    Json j = Json::object();
    j["items"] = std::move(list);
    return j;
}

}  // namespace zt
