#pragma once

#include "core/collection/ObjectsPool.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/datatable/ExtendedListRow.h"

#include <QModelIndex>
#include <QPointer>
#include <QTimer>
#include <unordered_map>

class QScrollBar;

namespace zt {

class ExtendedDataTable;

// The scrolling list of an ExtendedDataTable's rows. Rows of tables with a comparator are
// 26 px tall, the others take their natural height (measured as they come into view, an
// estimate until then). Row views exist for the rows in view only and are handed to other rows
// as the list scrolls; the scroll bar lies over the rows' right padding.
class ExtRowListView : public ThemedWidget {
    Q_OBJECT
public:
    explicit ExtRowListView(ExtendedDataTable* table, QWidget* parent = nullptr);
    ~ExtRowListView() override;

    // The table rebuilt: every row view takes its row's index and look again.
    void rebuildRows();
    // The row views build their cells again at the next layout.
    void markRowsDirty();
    // The displayed rows changed in place (or as a whole): heights and views follow.
    void rowsChanged();

    // Geometry, in the list's coordinates.
    int rowCount() const;
    double rowHeight(int position) const;
    double rowTop(int position) const;  // in the content, before scrolling
    double contentHeight() const;
    QRectF itemRect(int position) const;  // the whole slot, paddings included
    QRectF boxRect(int position) const;   // the row's box, inside the row padding
    int positionAt(const QPointF& point) const;  // the row whose box holds the point, or -1

    int scrollOffset() const { return offset_; }
    void setScrollOffset(int offset);
    void scrollBy(int delta) { setScrollOffset(offset_ + delta); }
    int maximumScrollOffset() const;
    QScrollBar* scrollBar() const { return bar_; }

    // The row views in view, by displayed position.
    std::vector<std::pair<int, ExtendedListRow*>> rowViews() const;
    ExtendedListRow* rowViewAt(int position) const;
    int rowViewCount() const { return static_cast<int>(active_.size()); }
    int pooledRowViewCount() const { return static_cast<int>(pool_.freeCount()); }
    // The row a context menu opened at this global position belongs to, or none.
    ExtDataRowPtr rowAtGlobal(const QPoint& globalPosition) const;

    // A tap waits this long for a second tap; a double tap does not tap.
    void setTapDelayMs(int ms) { tapTimer_.setInterval(ms); }
    bool isDraggingRow() const { return drag_.active; }
    int dragInsertPosition() const { return drag_.insertAt; }

    // Sends the visibility notices of rows whose visible part changed (normally done shortly
    // after each layout).
    void flushVisibility();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void appearanceChanged() override;

private:
    struct RowDrag {
        bool pending = false;  // pressed on a drag handle
        bool active = false;
        int from = -1;
        int insertAt = -1;
        QPointF pressPoint;
        double grabOffset = 0;  // pointer below the row's top
        double pointerY = 0;
    };

    bool fixedHeights() const;
    void styleScrollBar();
    void ensureOffsets() const;
    void relayout();
    using ViewsByRow = std::unordered_map<const ExtDataRow*, ExtendedListRow*>;
    void syncRowViews();
    // Widens the fixed columns to the cells in view; true when one grew (laid out again then).
    bool growColumnsToCells();
    // Marks the changed cells of the rows in view and repaints their rectangles; false when a
    // view shows another row now (the rows moved: lay out again).
    bool refreshCellsInPlace(const QModelIndex& from, const QModelIndex& to);
    // The views of the rows now in view, taken from `previous` where a row had one.
    std::unordered_map<int, ExtendedListRow*> takeViewsInView(ViewsByRow& previous);
    void releaseViews(ViewsByRow& views);
    // Builds what changed and measures natural heights; true when a height changed.
    bool prepareViews(const std::unordered_map<int, ExtendedListRow*>& views);
    ExtendedListRow* acquireView();
    double measureRow(ExtendedListRow* view) const;
    void prepareView(ExtendedListRow* view, int position) const;

    void hoverAt(const QPointF& point, bool fromPointer);
    void leaveHovered(bool notify);
    void runTap();
    int insertPositionAt(double y) const;
    void finishRowDrag();
    void scheduleVisibility();
    void updateScrollBar();
    template <typename F>
    void guarded(const char* what, F&& action) const;

    ExtendedDataTable* table_;
    QScrollBar* bar_;
    int offset_ = 0;

    // Heights of the displayed rows (0: not measured yet, the estimate counts) and their tops.
    mutable std::vector<double> heights_;
    mutable std::vector<double> tops_;
    mutable bool offsetsDirty_ = true;
    double estimate_ = 26;
    bool measuredAny_ = false;

    ObjectsPool<ExtendedListRow> pool_;
    std::unordered_map<int, ExtendedListRow*> active_;  // by displayed position
    bool syncing_ = false;

    ExtendedListRow* hovered_ = nullptr;
    std::optional<QPointF> pointer_;

    QTimer tapTimer_;
    ExtDataRowPtr pendingTapRow_;
    int pendingTapPosition_ = -1;
    bool swallowRelease_ = false;
    int pressPosition_ = -1;
    bool pressMoved_ = false;
    QPointF pressPoint_;

    RowDrag drag_;

    std::unordered_map<const ExtDataRow*, std::pair<ExtDataRowPtr, double>> visibility_;
    bool visibilityScheduled_ = false;
};

}  // namespace zt
