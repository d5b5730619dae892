#pragma once

#include "presentation/theming/PanelThemeData.h"
#include "presentation/widgets/datatable/ExtCellBuilder.h"

#include <QObject>
#include <QVariantAnimation>
#include <vector>

namespace zt {

// The view of one row in view: its cells, laid out in a row, and its hover animation. The row
// list keeps these for the rows in view only and hands them to other rows as it scrolls.
class ExtendedListRow : public QObject {
    Q_OBJECT
public:
    static constexpr int hoverAnimationMs = 140;
    static constexpr int hoverSteps = 30;
    static constexpr double boxPadding = 2;
    static constexpr double cornerRadius = 3;
    static constexpr double gap = 5;
    static constexpr double dragHandleWidth = 16;

    ExtendedListRow();

    // Shows the row. A row built while it is the hovered row starts fully lit.
    void bind(ExtDataRowPtr row, int rowIndex, bool selected, bool hovered);
    void unbind();
    // The same row at another index or with another selected look; the cells are built again.
    void refresh(int rowIndex, bool selected);
    void markDirty() { dirty_ = true; }
    // Only these cells (by column position) are built again at the next ensureContent.
    void markCellsDirty(std::size_t firstColumn, std::size_t lastColumn);

    const ExtDataRowPtr& row() const { return row_; }
    int rowIndex() const { return rowIndex_; }
    bool isSelected() const { return selected_; }

    // Hover fraction t: the animation's step over 30.
    double hoverFraction() const;
    // The blend of the look: 1 for the selected row, t for the others.
    double blend() const { return selected_ ? 1.0 : hoverFraction(); }
    QVariantAnimation* hoverAnimation() { return &animation_; }
    void runHover(bool forward);

    // Level2 background towards the level2 hover colour, level2 text towards accent text.
    QColor background(const PanelThemeData& level2) const;
    QColor foreground(const PanelThemeData& level2, const PanelThemeData& accent) const;

    // Builds the cells when the row, its look or its colour changed since the last build.
    void ensureContent(ExtCellBuilder& builder, const QWidget* context, const std::vector<ExtDataColumnPtr>& columns,
                       bool dragHandle, const QColor& color);
    int cellBuildCount() const { return static_cast<int>(cells_.size()) + (dragIcon_ ? 1 : 0); }
    // The height of the content (cells and drag handle), without any padding.
    double naturalContentHeight() const;

    // Places the cells in the content rectangle (the box less its 2 px padding).
    void layout(const QRectF& content, const std::vector<ExtDataColumnPtr>& columns);
    // Paints the box (rounded, in the background colour) and the clipped content; with `only`,
    // the cells outside that rectangle (in the box's coordinates) are left out.
    void paint(QPainter& painter, const QRectF& box, const QColor& background, std::optional<QPointF> pointer,
               std::optional<QRectF> only = std::nullopt) const;

    // Hits, in the coordinates given to layout.
    ExtCellView* cellAt(const QPointF& position, QRectF* rect = nullptr) const;
    bool isOnDragHandle(const QPointF& position) const;
    const ExtCellView* cell(std::size_t column) const;
    QRectF cellRect(std::size_t column) const;

signals:
    void repaintNeeded(ExtendedListRow* row);

private:
    struct Slot {
        ExtCellPtr cell;
        QRectF rect;
    };

    ExtDataRowPtr row_;
    int rowIndex_ = -1;
    bool selected_ = false;
    bool dirty_ = true;
    QColor builtColor_;
    std::vector<Slot> cells_;
    std::vector<bool> staleCells_;  // cells to build again while the row is not dirty as a whole
    ExtCellPtr dragIcon_;
    QRectF dragRect_;
    QVariantAnimation animation_;
};

}  // namespace zt
