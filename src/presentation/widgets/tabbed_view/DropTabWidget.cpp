/*
 * Implements the drop-target side of a tab or of the corner. dragEntered accepts any DraggableData
 * payload when acceptsDrops allows. The first dragMoved after that records the dragged tab and
 * turns on a translucent preview, and previewChanged pushes it into the view's layout. dropped
 * hands the payload and dropIndex to the view.
 */
#include "presentation/widgets/tabbed_view/DropTabWidget.h"

#include "presentation/widgets/tabbed_view/TabbedView.h"
#include "presentation/widgets/tabbed_view/TabbedViewPainting.h"

#include <QFontMetricsF>
#include <cmath>
#include <QPainter>

namespace zt {

namespace {

struct PreviewFrame {
    QMarginsF margin{2, 0, 0, 3};
    BoxDecoration decoration;
    QMarginsF padding;
};

// Uses the highlighted decoration when the theme gives one, else the base tab decoration, with the
// text-to-buttons gap as right padding.
PreviewFrame previewFrameOf(const TabbedViewThemeData& theme) {
    const TabStatusThemeData& highlighted = theme.tab.highlightedStatus;
    return {QMarginsF(2, 0, 0, 3), highlighted.decoration.value_or(theme.tab.decoration),
            QMarginsF(2, 0, theme.tab.textToButtonsGap, 0)};
}

}  // namespace

DropTabWidget::DropTabWidget(TabbedView* view, QWidget* parent) : QWidget(parent), view_(view) {}

void DropTabWidget::clearPreview() {
    if (!showPreview_ && !willAccept_) return;
    showPreview_ = willAccept_ = false;
    draggedTab_ = nullptr;
    previewChanged();
}

bool DropTabWidget::dragEntered(const DragEvent& event) {
    if (!acceptsDrops() || !std::any_cast<DraggableData>(&event.payload)) return false;
    willAccept_ = true;
    return true;
}

void DropTabWidget::dragMoved(const DragEvent& event) {
    // Only the first move after an accepted enter builds the preview; later moves change nothing.
    if (!willAccept_ || showPreview_) return;
    draggedTab_ = std::any_cast<const DraggableData&>(event.payload).tab;
    showPreview_ = true;
    // The target keeps its width, so that the pointer stays over it.
    heldWidth_ = width();
    previewChanged();
}

void DropTabWidget::dragLeft() {
    if (showPreview_) clearPreview();
    willAccept_ = false;
}

bool DropTabWidget::dropped(const DragEvent& event) {
    const DraggableData data = std::any_cast<const DraggableData&>(event.payload);
    // The index and view are read before the preview is cleared and the drop runs; afterwards this
    // widget is reached only through the QPointer, in case dropTab destroyed it.
    QPointer<DropTabWidget> self = this;
    const int index = dropIndex;
    TabbedView* view = view_;
    clearPreview();
    view->dropTab(data, index);
    if (self) self->clearPreview();
    return true;
}

void DropTabWidget::previewChanged() {
    view_->relayout();
    update();
}

QSizeF DropTabWidget::previewSize() const {
    const QSizeF preview = previewNaturalSize();
    // A natural preview 80 wide on a target held at 120 gives 120, so the target does not shrink
    // under the pointer.
    return {std::max(preview.width(), heldWidth_), preview.height()};
}

QSizeF DropTabWidget::previewNaturalSize() const {
    const TabbedViewThemeData& theme = view_->theme();
    const PreviewFrame frame = previewFrameOf(theme);
    const QFontMetricsF metrics(theme.tab.textStyle.font());
    // The ceil and +1 round the text's advance up to whole pixels; with no dragged tab the text
    // measures as empty.
    const QSizeF text(std::ceil(metrics.horizontalAdvance(draggedTab_ ? draggedTab_->text : QString())) + 1, std::ceil(metrics.height()));
    return text.grownBy(frameMargins(frame.margin, frame.decoration, frame.padding));
}

void DropTabWidget::paintPreview(QPainter& painter) const {
    const TabbedViewThemeData& theme = view_->theme();
    const PreviewFrame frame = previewFrameOf(theme);
    painter.save();
    painter.setOpacity(0.6);
    QRectF outer = QRectF(rect()).marginsRemoved(frame.margin);
    // The painted box is capped at the natural preview width, so a target held wider shows the
    // preview at its own width from the left.
    outer.setWidth(std::min(outer.width(), previewNaturalSize().width() - frame.margin.left()));
    paintBoxDecoration(painter, outer, frame.decoration);
    const QRectF text = outer.marginsRemoved(frame.decoration.border.widths() + frame.padding);
    painter.setFont(theme.tab.textStyle.font());
    painter.setPen(toQColor(theme.tab.highlightedStatus.fontColor.value_or(theme.tab.textStyle.color)));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(draggedTab_->text, Qt::ElideRight, int(text.width() + 0.5)));
    painter.restore();
}

}  // namespace zt
