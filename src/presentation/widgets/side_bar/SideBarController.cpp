/*
 * Holds the side bar's state: the item tree, the selected id, per-group expansion flags, the
 * collapse flag and the bottom views. It emits changed after each mutation, and SideBar rebuilds
 * on that signal. setItems seeds expansion flags for groups not seen before and repairs the
 * selection. Lookups walk the tree depth-first by id. Bottom views are held through QPointer, so
 * views deleted elsewhere drop out of bottomWidgets.
 */
#include "presentation/widgets/side_bar/SideBarController.h"

namespace zt {

namespace {

// Pre-order, depth-first search. With duplicate ids, the first one found wins.
const SideBarItem* findSideBarItemRecursive(const std::vector<SideBarItem>& items, const QString& id) {
    for (const SideBarItem& item : items) {
        if (item.id == id) return &item;
        if (const SideBarItem* found = findSideBarItemRecursive(item.children, id)) return found;
    }
    return nullptr;
}

// Returns the first non-group in pre-order, or null when the tree holds only groups or is empty.
const SideBarItem* findFirstSideBarLeaf(const std::vector<SideBarItem>& items) {
    for (const SideBarItem& item : items) {
        if (!item.isGroup()) return &item;
        if (const SideBarItem* leaf = findFirstSideBarLeaf(item.children)) return leaf;
    }
    return nullptr;
}

}  // namespace

SideBarController::SideBarController(QObject* parent) : QObject(parent) {}

SideBarController::~SideBarController() {
    // Deletes only surviving views with no parent. Views with a parent are left for that parent to
    // delete.
    for (const QPointer<QWidget>& widget : bottomWidgets_)
        if (widget && !widget->parent()) delete widget;
}

QList<QWidget*> SideBarController::bottomWidgets() const {
    QList<QWidget*> widgets;
    for (const QPointer<QWidget>& widget : bottomWidgets_)
        if (widget) widgets << widget.data();
    return widgets;
}

bool SideBarController::isExpanded(const QString& id) const {
    const auto it = expandedItems_.find(id);
    // An unknown id counts as collapsed.
    return it != expandedItems_.end() && it->second;
}

void SideBarController::setItems(std::vector<SideBarItem> items) {
    items_ = std::move(items);
    initializeDefaultExpansion(items_);
    ensureSelectionExists();
    emit changed();
}

void SideBarController::initializeDefaultExpansion(const std::vector<SideBarItem>& items) {
    for (const SideBarItem& item : items) {
        if (!item.isGroup()) continue;
        // try_emplace keeps existing flags, so user toggles survive a new setItems. Flags for ids
        // that disappear are kept as well.
        expandedItems_.try_emplace(item.id, item.initiallyExpanded);
        initializeDefaultExpansion(item.children);
    }
}

void SideBarController::ensureSelectionExists() {
    // A selection that still exists is kept. Otherwise the first leaf is selected, then the first
    // top-level item, which may be a group, and with no items the selection is cleared.
    if (selectedId_ && findItemById(*selectedId_)) return;
    const SideBarItem* first = findFirstSelectableItem(items_);
    selectedId_ = first ? std::optional<QString>(first->id) : std::nullopt;
}

const SideBarItem* SideBarController::findFirstSelectableItem(const std::vector<SideBarItem>& items) {
    if (const SideBarItem* leaf = findFirstSideBarLeaf(items)) return leaf;
    return items.empty() ? nullptr : &items.front();
}

void SideBarController::selectById(const QString& id) {
    // Reselecting the current id emits nothing and does not call onSelectionChanged.
    if (selectedId_ == id) return;
    selectedId_ = id;
    emit changed();
    // changed is emitted before the callback, so the bar has already rebuilt when the callback
    // runs.
    if (onSelectionChanged) onSelectionChanged(id);
}

const SideBarItem* SideBarController::findItemById(const QString& id) const {
    return findSideBarItemRecursive(items_, id);
}

void SideBarController::toggleCollapse() {
    collapsed_ = !collapsed_;
    emit changed();
}

void SideBarController::toggleExpandById(const QString& id) {
    // An unknown id starts from false and so becomes expanded; operator[] adds its entry.
    expandedItems_[id] = !isExpanded(id);
    emit changed();
}

void SideBarController::addBottomWidget(QWidget* widget) {
    bottomWidgets_ << QPointer<QWidget>(widget);
    emit changed();
}

void SideBarController::removeBottomWidgetAt(int index) {
    // An out-of-range index is ignored, with no signal.
    if (index < 0 || index >= bottomWidgets_.size()) return;
    QPointer<QWidget> widget = bottomWidgets_.takeAt(index);
    if (widget) {
        widget->hide();
        // The view is deleted later, outside the current event.
        widget->deleteLater();
    }
    emit changed();
}

}  // namespace zt
