#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "presentation/widgets/multi_split_view/MultiSplitController.h"

namespace zt {

// Resizable split panes: one child view per pane of its controller, side by side (horizontal) or
// stacked (vertical), with dividers in the split-view theme between them (highlighted while the
// pointer is over one or drags it). Dragging a divider writes the new pane settings into the
// controller and emits panesChanged. Without a bounded size it asks for 500 by 500.
class MultiSplitView : public QWidget {
    Q_OBJECT
public:
    explicit MultiSplitView(Qt::Orientation axis, QWidget* parent = nullptr);

    Qt::Orientation axis() const { return axis_; }
    const MultiSplitController& controller() const { return controller_; }
    // The panes and their views, one each, in order; the views become children of this view.
    // Views of the previous panes that are not given again are left to their owner, unparented.
    void setPanes(MultiSplitController controller, const std::vector<QWidget*>& views);
    const std::vector<QPointer<QWidget>>& views() const { return views_; }

    // The rectangle of the divider after pane i.
    QRect dividerRect(size_t i) const;
    std::optional<size_t> highlightedDivider() const { return highlighted_; }

    QSize sizeHint() const override { return {500, 500}; }

signals:
    // A divider drag changed the pane settings.
    void panesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A view's minimum changed (updateGeometry): the panes are laid out again.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double thickness() const;
    double lengthOf(const QSize& size) const { return axis_ == Qt::Horizontal ? size.width() : size.height(); }
    double along(const QPointF& point) const { return axis_ == Qt::Horizontal ? point.x() : point.y(); }
    std::optional<size_t> dividerAt(const QPoint& point) const;
    // What each view needs along the axis (its minimum size hint), raising its pane's minimum.
    std::vector<double> floors() const;
    void relayout();
    void setHighlighted(std::optional<size_t> divider);

    Qt::Orientation axis_;
    MultiSplitController controller_;
    std::vector<QPointer<QWidget>> views_;
    std::vector<int> starts_;  // the first pixel of each pane
    std::optional<size_t> highlighted_;
    std::optional<size_t> dragged_;
    double dragOrigin_ = 0;
};

}  // namespace zt
