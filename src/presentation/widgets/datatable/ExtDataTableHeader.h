#pragma once

#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/Icons.h"
#include "presentation/widgets/datatable/ExtDataTableTypes.h"

#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

namespace zt {

class ExtendedDataTable;

// The draggable title box of one column. A drag moves a copy of it (on the level3 box) with
// the pointer while the box stays in place; dropped on another title box, that box's table
// moves the dragged column to its place. Every title box is a drop target.
class ReorderableColumnCell : public ThemedWidget {
    Q_OBJECT
public:
    using DropCallback = std::function<void(const ExtDataColumn* dragged, const ExtDataColumn* target)>;
    static constexpr double arrowSize = 14;

    ReorderableColumnCell(ExtDataColumnPtr column, QWidget* title, DropCallback onDrop, QWidget* parent = nullptr);
    ~ReorderableColumnCell() override;

    const ExtDataColumnPtr& column() const { return column_; }
    QWidget* title() const { return title_; }
    // The sort arrow after the title: downward when ascending, upward when descending.
    void setArrow(std::optional<bool> ascending);
    std::optional<bool> arrow() const { return arrow_; }
    // The icon of the arrow: none, downward when ascending, upward when descending.
    IconData arrowIcon() const;
    QWidget* dragCopy() const { return copy_; }
    void acceptDrop(const ExtDataColumn* dragged);
    int titleHeight() const;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placeTitle();
    void moveCopy(const QPointF& globalPosition);
    ReorderableColumnCell* targetAt(const QPointF& globalPosition) const;

    ExtDataColumnPtr column_;
    QWidget* title_;
    DropCallback onDrop_;
    std::optional<bool> arrow_;
    bool pressed_ = false;
    QPointF pressPoint_;
    QPointer<QWidget> copy_;
};

// The header group of one column ("C_" + id): the title box and, for resizable columns, the
// 12 px handle, with the filter field under them for text columns. A tap sorts by the column;
// a horizontal drag that starts on the handle resizes it.
class ExtColumnHeaderGroup : public QWidget {
    Q_OBJECT
public:
    static constexpr double handleWidth = 12;
    static constexpr double fieldGap = 2;

    ExtColumnHeaderGroup(ExtendedDataTable* table, ExtDataColumnPtr column, QWidget* headerCell,
                         QWidget* parent = nullptr);

    const ExtDataColumnPtr& column() const { return column_; }
    // None when the column is too narrow for a title box.
    ReorderableColumnCell* titleBox() const { return hasBox_ ? titleBox_ : nullptr; }
    QWidget* filterField() const { return field_; }
    QRectF handleRect() const;
    // Lays the group out for the column's width and the table's sort state.
    void refresh(bool withArrow, bool ascending, bool withFilter);
    QSize groupSize() const { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ensureField();

    ExtendedDataTable* table_;
    ExtDataColumnPtr column_;
    ReorderableColumnCell* titleBox_;
    QWidget* field_ = nullptr;
    bool hasBox_ = true;
    QSize size_;
    double rowHeight_ = 14;
    bool pressed_ = false;
    bool moved_ = false;
    QPointF pressGlobal_;
    double startWidth_ = 0;
};

// The header row of an ExtendedDataTable: the "DH" spacer (16 px above the drag handles of a
// table without a comparator, 5 px otherwise), one group per column that has a header cell,
// each followed by a 5 px gap, then the panel's headerRightContent in the remaining width.
class ExtDataTableHeader : public ThemedWidget {
    Q_OBJECT
public:
    explicit ExtDataTableHeader(ExtendedDataTable* table, QWidget* parent = nullptr);

    void rebuild();
    QWidget* spacer() const { return spacer_; }
    const std::vector<ExtColumnHeaderGroup*>& groups() const { return groups_; }
    ExtColumnHeaderGroup* group(const QString& id) const;
    std::vector<QWidget*> filterFields() const;

    // Whether the horizontal drag going on changes a width.
    bool isResizing() const { return resizing_; }
    void setResizing(bool resizing) { resizing_ = resizing; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();

    ExtendedDataTable* table_;
    QWidget* spacer_;
    std::vector<ExtColumnHeaderGroup*> groups_;
    QPointer<QWidget> right_;
    bool resizing_ = false;
    int height_ = 0;
};

}  // namespace zt
