#pragma once

#include <QPoint>
#include <QRect>

namespace zt {

class EditableLayoutSession;
struct EditableItemSession;
struct EditableLayoutSettings;

// One move or resize in progress. Pointer updates change only the item session's deltas; a
// refused update is rolled back, so the deltas always hold the last accepted position.
class DragAction {
public:
    DragAction(EditableLayoutSession& session, EditableItemSession& item) : session_(session), item_(item) {}
    virtual ~DragAction() = default;

    EditableItemSession& itemSession() const { return item_; }

    // The pointer is at that position of the viewport.
    virtual void onPanUpdate(QPoint pointer, const EditableLayoutSettings& settings) = 0;
    // Writes the shadow rectangle into the item.
    virtual void onPanEnd(const EditableLayoutSettings& settings) = 0;
    // The cells where the item lands: left, top, width and height.
    virtual QRect getShadowCoordinates(const EditableLayoutSettings& settings) const = 0;

    // Pixels to whole cells, halves away from zero.
    static int cells(int pixels, const EditableLayoutSettings& settings);

protected:
    void constraintTransaction();
    void constraintTransactionRollback();
    // The shadow keeps the item's limits, stays right of and below the grid's origin, and overlaps
    // no other item that has a session (at its stored position; touching edges do not overlap).
    bool constraintsCheck(const EditableLayoutSettings& settings) const;
    // Checks the new deltas and rolls back when they are refused.
    void settle(const EditableLayoutSettings& settings);

    EditableLayoutSession& session_;
    EditableItemSession& item_;
};

class DragMoveAction : public DragAction {
public:
    using DragAction::DragAction;
    void onPanUpdate(QPoint pointer, const EditableLayoutSettings& settings) override;
    void onPanEnd(const EditableLayoutSettings& settings) override;
    QRect getShadowCoordinates(const EditableLayoutSettings& settings) const override;
};

class DragResizeAction : public DragAction {
public:
    // The edges the pointer held at the press.
    struct Edges {
        bool left;
        bool right;
        bool top;
        bool bottom;
    };

    DragResizeAction(EditableLayoutSession& session, EditableItemSession& item, Edges edges)
        : DragAction(session, item), edges_(edges) {}

    const Edges& edges() const { return edges_; }
    void onPanUpdate(QPoint pointer, const EditableLayoutSettings& settings) override;
    void onPanEnd(const EditableLayoutSettings& settings) override;
    QRect getShadowCoordinates(const EditableLayoutSettings& settings) const override;

private:
    Edges edges_;
};

}  // namespace zt
