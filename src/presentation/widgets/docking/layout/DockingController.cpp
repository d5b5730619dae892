/*
 * Owns the docking tree and changes it as a whole. Each add, move or remove is a list of layout
 * modifiers applied in turn to the current root, giving a new tree. That tree is checked against
 * the layout text limits, swapped in and renumbered in pre-order. Areas that left it are disposed,
 * the maximised area is found again and listeners are notified. Maximise, restore and tab
 * selection change flags in place and notify, and every lookup walks the tree in pre-order from
 * the root.
 */
#include "presentation/widgets/docking/layout/DockingController.h"

#include <QRandomGenerator>
#include <unordered_set>

#include "presentation/widgets/docking/layout/DockingErrors.h"
#include "presentation/widgets/docking/layout/LayoutFactory.h"
#include "presentation/widgets/docking/layout/LayoutStringify.h"

namespace zt {

namespace {

// Pre-order walk from the root; stops when the visitor returns true.
template <typename Visit>
void walk(const DockingAreaPtr& root, Visit&& visit) {
    if (!root) return;
    std::vector<const DockingArea*> stack{root.get()};
    while (!stack.empty()) {
        const DockingArea* area = stack.back();
        stack.pop_back();
        if (visit(*area)) return;
        if (area->kind() == DockingAreaKind::item) continue;
        const auto& children = static_cast<const DockingParentArea&>(*area).children();
        // Children are pushed in reverse so the first child is popped next: for a row holding A
        // and B, B is pushed and then A, and A is visited first.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
    }
}

// Valid because every area lives in a shared_ptr; the visitor only receives a const reference.
DockingAreaPtr shared(const DockingArea& area) { return const_cast<DockingArea&>(area).shared_from_this(); }

bool isMaximized(const DockingArea& area) {
    if (area.kind() == DockingAreaKind::item) return static_cast<const DockingItem&>(area).maximized();
    if (area.kind() == DockingAreaKind::tabs) return static_cast<const DockingTabs&>(area).maximized();
    // Rows and columns never count as maximised.
    return false;
}

// A changed tree must stay within what a layout text may hold, so that its text reads back.
void checkReadable(const DockingAreaPtr& root) {
    if (!root) return;
    size_t count = 0;
    // The root is at depth 1; a row holding a tabs area that holds an item reaches depth 3.
    std::vector<std::pair<const DockingArea*, int>> stack{{root.get(), 1}};
    while (!stack.empty()) {
        auto [area, depth] = stack.back();
        stack.pop_back();
        // Each area is counted before its children are pushed, so the first area over a limit
        // throws before the tree is swapped in.
        if (++count > static_cast<size_t>(LayoutFactory::maxAreas))
            throw DockingStateError(QStringLiteral("The layout would hold more than %1 areas.").arg(LayoutFactory::maxAreas));
        if (depth > LayoutFactory::maxDepth)
            throw DockingStateError(QStringLiteral("The layout would be nested deeper than %1 levels.").arg(LayoutFactory::maxDepth));
        if (area->kind() == DockingAreaKind::item) continue;
        for (const auto& child : static_cast<const DockingParentArea&>(*area).children()) stack.emplace_back(child.get(), depth + 1);
    }
}

}  // namespace

DockingController::DockingController(DockingIdSource ids)
    : ids_(std::move(ids)), layoutId_(static_cast<qint64>(QRandomGenerator::global()->generate64() >> 2) + 1) {}

std::vector<DockingAreaPtr> DockingController::layoutAreas() const {
    std::vector<DockingAreaPtr> areas;
    walk(root_, [&](const DockingArea& area) {
        areas.push_back(shared(area));
        return false;
    });
    return areas;
}

// Validates the whole new tree before touching the current one: no disposed area, no area standing
// twice and at most one maximised area. Unlike rebuild, this does not notify listeners.
void DockingController::buildFromRoot(DockingAreaPtr root) {
    int maximized = 0;
    std::unordered_set<const DockingArea*> kept;
    walk(root, [&](const DockingArea& area) {
        if (area.disposed()) throw DockingStateError(QStringLiteral("Disposed area"));
        // insert reports false when the same area object was already seen, for example one item
        // placed under two parents.
        if (!kept.insert(&area).second) throw DockingArgumentError(QStringLiteral("An area cannot stand twice in a tree."));
        if (isMaximized(area)) ++maximized;
        return false;
    });
    if (maximized > 1) throw DockingArgumentError(QStringLiteral("Multiple maximized areas."));
    const auto old = layoutAreas();
    // Areas found in both trees stay alive and are only renumbered below.
    for (const auto& area : old)
        if (!kept.count(area.get())) area->dispose();
    root_ = std::move(root);
    number();
    findMaximizedArea();
}

void DockingController::buildFromLayout(AreaBuilder& builder, const QString& layout, const LayoutParser& parser) {
    buildFromRoot(LayoutFactory::buildRoot(builder, layout, parser));
}

QString DockingController::stringify(const LayoutParser& parser) const {
    return LayoutStringify::stringify(layoutAreas(), parser);
}

// Numbers areas in the same pre-order as walk, giving each child its parent. Example: row(A,
// tabs(B)) yields row 1, A 2, tabs 3 and B 4.
void DockingController::number() {
    if (!root_) return;
    int index = 1;
    std::vector<std::pair<DockingArea*, std::shared_ptr<DockingParentArea>>> stack{{root_.get(), nullptr}};
    while (!stack.empty()) {
        auto [area, parent] = stack.back();
        stack.pop_back();
        area->updateHierarchy(parent, index++, layoutId_);
        if (area->kind() == DockingAreaKind::item) continue;
        // Every non-item kind is a parent area, so the static cast holds; the shared pointer
        // becomes the children's weak parent link.
        auto self = std::static_pointer_cast<DockingParentArea>(area->shared_from_this());
        const auto& children = self->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(it->get(), self);
    }
}

void DockingController::findMaximizedArea() {
    maximizedArea_.reset();
    walk(root_, [&](const DockingArea& area) {
        // Should several areas be flagged, the last one in pre-order wins.
        if (isMaximized(area)) maximizedArea_ = dropAreaOf(shared(area));
        return false;
    });
}

void DockingController::rebuild(const std::vector<std::unique_ptr<LayoutModifier>>& changes) {
    // The new tree is made aside; the current one stays untouched until every change succeeded.
    DockingAreaPtr next = root_;
    // Each change receives the tree produced by the previous one; a throwing change or a failed
    // check propagates before root_ is replaced.
    for (const auto& change : changes) next = change->newLayout(*this, next);
    checkReadable(next);
    const auto old = layoutAreas();
    // Items lose their location first, so number() gives an index back only to the items the new
    // tree still holds.
    for (const auto& area : old)
        if (area->kind() == DockingAreaKind::item) area->resetLocationInLayout();
    root_ = std::move(next);
    number();
    for (const auto& area : old)
        if (area->kind() != DockingAreaKind::item || area->index() == -1) area->dispose();
    findMaximizedArea();
    // Listeners run only after the tree, its numbering and the maximised area are consistent.
    notify();
}

void DockingController::addItemOn(int dropIndex, DockingItemPtr item, std::shared_ptr<DropArea> target) {
    std::vector<std::unique_ptr<LayoutModifier>> changes;
    changes.push_back(std::make_unique<AddItem>(std::move(item), std::move(target), dropIndex));
    rebuild(changes);
}

void DockingController::moveItem(DockingItemPtr item, std::shared_ptr<DropArea> target, std::optional<int> dropIndex,
                                 std::optional<DropPosition> dropPosition) {
    std::vector<std::unique_ptr<LayoutModifier>> changes;
    changes.push_back(std::make_unique<MoveItem>(std::move(item), std::move(target), dropIndex, dropPosition));
    rebuild(changes);
}

void DockingController::removeItem(DockingItemPtr item) {
    std::vector<std::unique_ptr<LayoutModifier>> changes;
    changes.push_back(std::make_unique<RemoveItem>(std::move(item)));
    rebuild(changes);
}

void DockingController::removeItemByIds(const std::vector<DockingId>& ids) {
    std::vector<std::unique_ptr<LayoutModifier>> changes;
    // All removals share one rebuild: one check and one notification, and if any removal throws,
    // none is applied.
    for (const auto& id : ids) changes.push_back(std::make_unique<RemoveItemById>(id));
    rebuild(changes);
}

void DockingController::maximize(DropArea& target) {
    // Already maximised: no change and no notification.
    if (target.maximized()) return;
    walk(root_, [&](const DockingArea& area) {
        // Every drop area is cleared first, so at most one area stays maximised.
        if (auto drop = dropAreaOf(shared(area))) drop->maximized_ = false;
        return false;
    });
    target.maximized_ = true;
    maximizedArea_ = dropAreaOf(target.area().shared_from_this());
    notify();
}

void DockingController::maximizeDockingItem(const DockingItemPtr& item) {
    // A matching layout id means number() placed the item in this controller's tree; after
    // disposal it is -1.
    if (!item || item->layoutId() != layoutId_)
        throw DockingArgumentError(QStringLiteral("DockingItem does not belong to this layout."));
    maximize(*item);
}

void DockingController::maximizeDockingTabs(const DockingTabsPtr& tabs) {
    if (!tabs || tabs->layoutId() != layoutId_)
        throw DockingArgumentError(QStringLiteral("DockingTabs does not belong to this layout."));
    maximize(*tabs);
}

// Clears every flag and notifies even when nothing was maximised.
void DockingController::restore() {
    walk(root_, [&](const DockingArea& area) {
        if (auto drop = dropAreaOf(shared(area))) drop->maximized_ = false;
        return false;
    });
    maximizedArea_.reset();
    notify();
}

void DockingController::selectDockingTabs(const DockingTabsPtr& tabs, int index) {
    if (!tabs || tabs->layoutId() != layoutId_)
        throw DockingArgumentError(QStringLiteral("DockingTabs does not belong to this layout."));
    if (index < 0) throw DockingArgumentError(QStringLiteral("selectedIndex cannot be negative"));
    // Stored directly on the tabs area with no rebuild, so the tree and its numbering stay
    // unchanged.
    tabs->selectedIndex_ = index;
    notify();
}

DockingAreaPtr DockingController::firstWhereOrNull(const std::function<bool(const DockingArea&)>& test) const {
    DockingAreaPtr found;
    walk(root_, [&](const DockingArea& area) {
        if (!test(area)) return false;
        found = shared(area);
        // Returning true stops the walk, so the first match in pre-order is returned.
        return true;
    });
    return found;
}

DockingItemPtr DockingController::findDockingItem(const DockingId& id) const {
    // Only the first area with this id is considered; if it is not an item the result is null.
    auto area = firstWhereOrNull([&](const DockingArea& a) { return a.id() == id; });
    if (!area || area->kind() != DockingAreaKind::item) return nullptr;
    return std::static_pointer_cast<DockingItem>(area);
}

DockingTabsPtr DockingController::findDockingTabsWithItem(const DockingId& id) const {
    auto item = findDockingItem(id);
    auto parent = item ? item->parent() : nullptr;
    // The item counts only when its direct parent is a tabs area.
    if (!parent || parent->kind() != DockingAreaKind::tabs) return nullptr;
    return std::static_pointer_cast<DockingTabs>(parent);
}

int DockingController::addListener(std::function<void()> listener) {
    // Numbers are increasing and never reused, so removing one listener cannot affect another.
    listeners_.emplace(nextListener_, std::move(listener));
    return nextListener_++;
}

// An unknown number erases nothing.
void DockingController::removeListener(int number) { listeners_.erase(number); }

void DockingController::notify() {
    // Listeners are copied first, so a listener may add or remove listeners during the call; one
    // removed meanwhile still runs this round.
    std::vector<std::function<void()>> listeners;
    listeners.reserve(listeners_.size());
    for (const auto& [number, listener] : listeners_) listeners.push_back(listener);
    for (const auto& listener : listeners) listener();
}

}  // namespace zt
