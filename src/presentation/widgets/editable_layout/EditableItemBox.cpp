/*
 * Builds the widgets for one grid item: a box that paints its decoration, holds the item's view as
 * a child and, in edit mode, lays a header bar with a drag handle and a close button over the
 * view's top. The close button turns a left release inside it into clicked(), which the box
 * forwards as closeRequested.
 */
#include "presentation/widgets/editable_layout/EditableItemBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/Icons.h"
#include "presentation/widgets/editable_layout/EditableLayoutSettings.h"

namespace zt {

namespace {
constexpr IconData headerDragHandle{0xE25D};
// Space on either side of the drag handle, and right of the close button.
constexpr int headerHandlePadding = 8;
constexpr int headerCloseMargin = 4;
}  // namespace

EditableItemCloseButton::EditableItemCloseButton(const EditableLayoutSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    // Hover passes on to the grid, which chooses the cursor.
    setMouseTracking(true);
    // The button is a square of the icon size, truncated to whole pixels.
    const int size = static_cast<int>(settings.iconSize);
    setFixedSize(size, size);
}

void EditableItemCloseButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintIcon(painter, Icons::close, rect(), settings_.iconSize, settings_.iconColor);
}

// Accepting the press keeps it from reaching the grid, so pressing the close button never starts a
// drag.
void EditableItemCloseButton::mousePressEvent(QMouseEvent* event) { event->accept(); }

void EditableItemCloseButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A press that slides off the button before release sends nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

EditableItemHeader::EditableItemHeader(const EditableLayoutSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), close_(new EditableItemCloseButton(settings, this)) {
    setMouseTracking(true);
}

void EditableItemHeader::resizeEvent(QResizeEvent*) {
    // Right-aligned with the margin and centred vertically: a width of 200 and a 14 px button put
    // it at x 182.
    close_->move(width() - headerCloseMargin - close_->width(), (height() - close_->height()) / 2);
}

void EditableItemHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = settings_.headerRadius;
    // Only the top corners are rounded, as the bar lies flush on the item's top edge.
    painter.fillPath(roundedRectPath(rect(), BorderRadius{r, r, 0, 0}), settings_.headerColor);
    const double icon = settings_.iconSize;
    paintIcon(painter, headerDragHandle, QRectF(headerHandlePadding, (height() - icon) / 2, icon, icon), icon,
              settings_.iconColor);
}

EditableItemBox::EditableItemBox(EditableLayoutItemPtr item, QWidget* view, EditableItemDecoration decoration,
                                 bool editing, const EditableLayoutSettings& settings, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), view_(view), decoration_(std::move(decoration)) {
    if (view_) {
        view_->setParent(this);
        // Outside edit mode the view gets its own pointer events.
        view_->setAttribute(Qt::WA_TransparentForMouseEvents, editing);
    }
    // In edit mode pointer moves over the box go on to the grid (a widget that does not track the
    // mouse would swallow them).
    setMouseTracking(editing);
    if (editing) {
        header_ = new EditableItemHeader(settings, this);
        connect(header_->closeButton(), &EditableItemCloseButton::clicked, this, &EditableItemBox::closeRequested);
    }
}

void EditableItemBox::resizeEvent(QResizeEvent*) {
    if (view_) view_->setGeometry(rect());
    if (header_) {
        header_->setGeometry(0, 0, width(), EditableLayoutSettings::headerHeight);
        // raise() keeps the header above the view, which fills the same area.
        header_->raise();
    }
}

void EditableItemBox::paintEvent(QPaintEvent*) {
    if (!decoration_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Children paint after this, so the decoration ends up behind the view.
    decoration_(painter, QRectF(rect()));
}

}  // namespace zt
