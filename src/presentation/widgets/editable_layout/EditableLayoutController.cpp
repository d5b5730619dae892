/*
 * Keeps the host's item list and finds free space for new items. Free space starts as one zone,
 * the items' bounding box (origin included) grown by 10 cells right and down, which is cut by each
 * item's cell rectangle into disjoint pieces; addItem takes the first piece large enough.
 * currentZones keeps the pieces between calls and cuts only by items appended since, so reuse
 * needs the earlier items unchanged and in place. setItems, addItem and removeItem always emit
 * changed(); setEditing emits only on a real change.
 */
#include "presentation/widgets/editable_layout/EditableLayoutController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace zt {

namespace {

using LayoutZone = EditableLayoutController::Zone;

// Appends the non-empty pieces of the zone left around r, in the order above, below, left, right.
void splitLayoutZone(const LayoutZone& zone, const LayoutZone& r, std::vector<LayoutZone>& out) {
    // Guards against zero-area pieces, so every zone kept has at least one cell.
    const auto keep = [&out](LayoutZone piece) {
        if (piece.width() > 0 && piece.height() > 0) out.push_back(piece);
    };
    // The left and right pieces span only the rows r shares with the zone, so no two pieces
    // overlap; zone {0,0,10,10} cut by r {2,3,5,6} gives {0,0,10,3}, {0,6,10,10}, {0,3,2,6} and
    // {5,3,10,6}.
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

namespace {

LayoutZone searchAreaOf(const EditableLayoutController::Items& items) {
    // Starting at 0 keeps the origin inside the area, and items at negative cells stretch it left
    // or up; no items give {0,0,10,10}.
    int minX = 0, minY = 0, maxRight = 0, maxBottom = 0;
    for (const auto& item : items) {
        minX = std::min(minX, item->x);
        minY = std::min(minY, item->y);
        maxRight = std::max(maxRight, item->right());
        maxBottom = std::max(maxBottom, item->bottom());
    }
    // With the furthest right() 5 and bottom() 3 the area is {0,0,15,13}, leaving room to place to
    // the right of and below everything.
    return {minX, minY, maxRight + 10, maxBottom + 10};
}

LayoutZone cellsOfItem(const EditableLayoutItem& item) { return {item.x, item.y, item.right(), item.bottom()}; }

// Replaces every zone the rectangle overlaps by its pieces, at its place.
void cutZones(std::vector<LayoutZone>& zones, std::vector<LayoutZone>& scratch, const LayoutZone& r) {
    scratch.clear();
    scratch.reserve(zones.size() + 3);
    for (const LayoutZone& zone : zones) {
        // Strict comparisons because right and bottom are excluded: a rectangle that only touches
        // a zone's edge leaves the zone whole.
        const bool overlaps = r.left < zone.right && r.right > zone.left && r.top < zone.bottom && r.bottom > zone.top;
        if (overlaps)
            splitLayoutZone(zone, r, scratch);
        else
            scratch.push_back(zone);
    }
    // Swapping keeps both buffers' capacity for the next cut.
    zones.swap(scratch);
}

QPoint firstFit(const std::vector<LayoutZone>& zones, const EditableLayoutController::Items& items, int width,
                int height) {
    for (const LayoutZone& zone : zones)
        if (zone.width() >= width && zone.height() >= height) return {zone.left, zone.top};
    const LayoutZone area = searchAreaOf(items);
    // area.bottom - 10 + 1 is the lowest item bottom plus one, so with bottom() 3 the item goes to
    // row 4 at the area's left column, one empty row below everything.
    return {area.left, area.bottom - 10 + 1};
}

}  // namespace

std::vector<EditableLayoutController::Zone> EditableLayoutController::freeZones(const Items& items) {
    std::vector<LayoutZone> zones{searchAreaOf(items)};
    std::vector<LayoutZone> scratch;
    for (const auto& item : items) cutZones(zones, scratch, cellsOfItem(*item));
    return zones;
}

QPoint EditableLayoutController::placementFor(const Items& items, int width, int height) {
    return firstFit(freeZones(items), items, width, height);
}

const std::vector<EditableLayoutController::Zone>& EditableLayoutController::currentZones() {
    const Items& items = *items_;
    const LayoutZone area = searchAreaOf(items);
    // Reuse needs the same top-left and a list at least as long as the one cut before; then the
    // area can only have kept or grown its right and bottom edges.
    bool reuse = zonesArea_ && zonesArea_->left == area.left && zonesArea_->top == area.top &&
                 zonesCutBy_.size() <= items.size();
    // Each earlier cut must still match the item at the same index, so a removed, moved, resized
    // or reordered item forces a rebuild.
    for (size_t i = 0; reuse && i < zonesCutBy_.size(); ++i) reuse = zonesCutBy_[i] == cellsOfItem(*items[i]);
    if (reuse) {
        // The items cut before lie inside the old area; only its right and bottom edges moved.
        for (LayoutZone& zone : zones_) {
            if (zone.right == zonesArea_->right) zone.right = area.right;
            if (zone.bottom == zonesArea_->bottom) zone.bottom = area.bottom;
        }
    } else {
        // Rebuild: the whole area is one zone again and nothing has cut it.
        zones_.assign(1, area);
        zonesCutBy_.clear();
    }
    // Cuts only by the items not yet recorded, which after a reuse are the ones appended since.
    for (size_t i = zonesCutBy_.size(); i < items.size(); ++i) {
        zonesCutBy_.push_back(cellsOfItem(*items[i]));
        cutZones(zones_, zonesScratch_, zonesCutBy_.back());
    }
    zonesArea_ = area;
    return zones_;
}

void EditableLayoutController::addItem(const EditableLayoutItemPtr& item) {
    const QPoint at = firstFit(currentZones(), *items_, item->width, item->height);
    item->x = at.x();
    item->y = at.y();
    items_->push_back(item);
    emit changed();
}

void EditableLayoutController::removeItem(const EditableLayoutItem* item) {
    // Matches by pointer identity, not by equal contents.
    auto it = std::find_if(items_->begin(), items_->end(), [item](const auto& each) { return each.get() == item; });
    if (it != items_->end()) items_->erase(it);
    emit changed();
}

Json EditableLayoutController::toJson() const {
    Json list = Json::array();
    // Items in list order, each in its own JSON form.
    for (const auto& item : *items_) list.push_back(item->toJson());
    Json j = Json::object();
    j["items"] = std::move(list);
    return j;
}

}  // namespace zt
