/*
 * Owns each item's edit session in creation order, with an index by raw item pointer for lookup.
 * reset drops sessions, index and drag actions together; safeReset waits until no action is in
 * progress.
 */
#include "presentation/widgets/editable_layout/EditableLayoutSession.h"

#include "presentation/widgets/editable_layout/DragActions.h"

namespace zt {

EditableLayoutSession::EditableLayoutSession() = default;
EditableLayoutSession::~EditableLayoutSession() = default;

EditableItemSession* EditableLayoutSession::findFor(const EditableLayoutItem* item) const {
    auto it = byItem_.find(item);
    return it == byItem_.end() ? nullptr : it->second;
}

EditableItemSession& EditableLayoutSession::obtainFor(const EditableLayoutItemPtr& item) {
    // Lookup by raw pointer keeps at most one session per item object.
    if (EditableItemSession* found = findFor(item.get())) return *found;
    itemSessions_.push_back(std::make_unique<EditableItemSession>(item));
    byItem_.emplace(item.get(), itemSessions_.back().get());
    return *itemSessions_.back();
}

void EditableLayoutSession::reset() {
    // The index is cleared before its sessions are destroyed, so it never holds pointers to freed
    // sessions.
    byItem_.clear();
    itemSessions_.clear();
    actions.clear();
    cursor = Qt::ArrowCursor;
}

void EditableLayoutSession::safeReset() {
    if (actions.empty()) reset();
}

}  // namespace zt
