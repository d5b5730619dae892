#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "presentation/widgets/editable_layout/EditableItemBox.h"
#include "presentation/widgets/editable_layout/EditableLayoutRenderer.h"
#include "presentation/widgets/editable_layout/EditableLayoutSession.h"
#include "presentation/widgets/editable_layout/EditableLayoutSettings.h"

namespace zt {

class DragSupervisor;
class EditableLayoutController;

// The view of an editable grid: the items on the 44 px grid in a two-way scrolling area. In edit
// mode it draws the cells and a header bar on every item, and the pointer moves and resizes items
// in whole cells; the items are written at release, and the controller notifies once after it.
// Only the items near the visible area have views.
class EditableLayout : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The view of an item, made when the item comes near the visible area.
    using ItemBuilder = std::function<QWidget*(QWidget* context, const EditableLayoutItemPtr& item)>;
    // What is painted behind the item's view; an empty function paints nothing.
    using DecorationBuilder = std::function<EditableItemDecoration(QWidget* context, const EditableLayoutItemPtr& item)>;

    EditableLayout(EditableLayoutController& controller, ItemBuilder itemBuilder, DecorationBuilder decorationBuilder,
                   EditableLayoutSettings settings = {}, QWidget* parent = nullptr);
    // Stops listening, then has the controller notify its remaining listeners once.
    ~EditableLayout() override;

    const EditableLayoutSettings& settings() const { return settings_; }
    EditableLayoutSession& session() { return session_; }
    const EditableLayoutRenderer& renderer() const { return renderer_; }
    QPoint scrollOffset() const;
    // The view of the item when it has one now.
    EditableItemBox* boxFor(const EditableLayoutItem* item) const;
    int boxCount() const { return static_cast<int>(boxes_.size()); }

    // Lays the item views out for the current scroll position and repaints.
    void relayout();

protected:
    bool viewportEvent(QEvent* event) override;
    // Paints the cells and shadows on the viewport, behind the item views.
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onControllerChanged();
    void dropBoxes();
    EditableItemBox* obtainBox(const EditableLayoutItemPtr& item);
    void updateScrollRanges();
    void onMouseMove(QPoint pointer);
    void onPanDown(QPoint pointer);
    void onPanUpdate(QPoint pointer);
    void onPanEnd();
    void onPanCancel();

    QPointer<EditableLayoutController> controller_;
    ItemBuilder itemBuilder_;
    DecorationBuilder decorationBuilder_;
    EditableLayoutSettings settings_;
    EditableLayoutSession session_;
    std::vector<std::unique_ptr<DragSupervisor>> supervisors_;
    EditableLayoutRenderer renderer_;
    std::unordered_map<const EditableLayoutItem*, EditableItemBox*> boxes_;
    bool panning_ = false;
    bool panMoved_ = false;
    bool layingOut_ = false;
};

}  // namespace zt
