/*
 * Builds the light, painted views for table cells: single-line text, icons, buttons, fillers,
 * custom drawings and horizontal rows of cells. Each view reports a natural size, paints itself
 * into a rectangle it is given, and may take a tap at a position inside that rectangle. Composite
 * cells (filler and row) compute their children's rectangles the same way for painting and for
 * taps, so a tap lands on the child drawn under it. Hover feedback depends only on the pointer in
 * ExtCellPaintState, so the views keep no hover state of their own.
 */
#include "presentation/widgets/datatable/ExtCell.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace zt {

// The default cell never consumes a tap, so the tap falls through to the row.
bool ExtCellView::tap(const QPointF&, const QRectF&) { return false; }

ExtTextCell::ExtTextCell(QString text, TextStyle style, Qt::Alignment alignment)
    : text_(std::move(text)), style_(std::move(style)), alignment_(alignment) {}

// Both dimensions are rounded up, so a text 37.2 wide and 15.4 high reports 38 by 16.
QSizeF ExtTextCell::naturalSize() const {
    const QFontMetricsF metrics(style_.font());
    return {std::ceil(metrics.horizontalAdvance(text_)), std::ceil(metrics.height())};
}

void ExtTextCell::paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState&) const {
    const QFont font = style_.font();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(style_.qcolor());
    // The text is elided to the rectangle's width, not to the natural width, so a narrow column
    // shows "Long te…" instead of overflowing into the next cell.
    painter.drawText(rect, static_cast<int>(alignment_), metrics.elidedText(text_, Qt::ElideRight, rect.width()));
}

ExtIconCell::ExtIconCell(IconData icon, QColor color, double size, std::function<void()> onTap)
    : icon_(icon), color_(color), size_(size), onTap_(std::move(onTap)) {}

void ExtIconCell::paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState& state) const {
    // The icon box is square and centred in the cell, whatever the cell's size.
    const QRectF box(rect.center().x() - size_ / 2, rect.center().y() - size_ / 2, size_, size_);
    // The hover background is drawn only for tappable icons, and the pointer counts as hovering
    // within 2 px around the icon as well.
    if (onTap_ && state.hovers(box.adjusted(-2, -2, 2, 2))) {
        QColor hover = color_;
        hover.setAlphaF(0.18f);
        // save/restore keeps the antialiasing hint, empty pen and translucent brush from reaching
        // paintIcon and the cells painted after this one.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(box.adjusted(-2, -2, 2, 2), 3, 3);
        painter.restore();
    }
    paintIcon(painter, icon_, box, size_, color_);
}

// Any tap anywhere in the cell's rectangle runs the action; the position is not checked against
// the icon box.
bool ExtIconCell::tap(const QPointF&, const QRectF&) {
    if (!onTap_) return false;
    onTap_();
    return true;
}

ExtButtonCell::ExtButtonCell(IconData icon, Look look, std::function<void()> onTap)
    : icon_(icon), look_(std::move(look)), onTap_(std::move(onTap)) {}

// With the default Look this is 14 + 2 × 6 = 26 wide and 16 high.
QSizeF ExtButtonCell::naturalSize() const { return {look_.iconSize + 2 * look_.horizontalPadding, look_.height}; }

QRectF ExtButtonCell::buttonRect(const QRectF& rect) const {
    const QSizeF size = naturalSize();
    // The button keeps its natural height even in a shorter cell, but its width is capped to the
    // cell, so a 20-wide cell gets a 20-wide button.
    return {rect.left(), rect.center().y() - size.height() / 2, std::min(size.width(), rect.width()), size.height()};
}

void ExtButtonCell::paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState& state) const {
    const QRectF box = buttonRect(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(state.hovers(box) ? look_.hoverBackground : look_.background);
    painter.drawRoundedRect(box, look_.radius, look_.radius);
    painter.restore();
    paintIcon(painter, icon_, box, look_.iconSize, look_.iconColor);
}

bool ExtButtonCell::tap(const QPointF& position, const QRectF& rect) {
    // Only taps inside the drawn button count; the tap is consumed even when there is no action.
    if (!buttonRect(rect).contains(position)) return false;
    if (onTap_) onTap_();
    return true;
}

ExtFillerCell::ExtFillerCell(ExtCellPtr content) : content_(std::move(content)) {}

QSizeF ExtFillerCell::naturalSize() const { return content_ ? content_->naturalSize() : QSizeF(0, 0); }

void ExtFillerCell::paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState& state) const {
    if (!content_) return;
    // The content is drawn at its natural width from the left edge, never stretched over the free
    // width the filler takes.
    const double width = std::min(rect.width(), content_->naturalSize().width());
    content_->paint(painter, QRectF(rect.left(), rect.top(), width, rect.height()), state);
}

bool ExtFillerCell::tap(const QPointF& position, const QRectF& rect) {
    if (!content_) return false;
    // This uses the same box as paint, so only taps on the visible content reach it.
    const QRectF box(rect.left(), rect.top(), std::min(rect.width(), content_->naturalSize().width()), rect.height());
    return box.contains(position) && content_->tap(position, box);
}

ExtPainterCell::ExtPainterCell(QSizeF size, Painter painter) : size_(size), painter_(std::move(painter)) {}

void ExtPainterCell::paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState&) const {
    if (!painter_) return;
    painter.save();
    // The drawing is centred vertically and its width is capped to the cell; the height is not
    // capped.
    const QRectF box(rect.left(), rect.center().y() - size_.height() / 2, std::min(rect.width(), size_.width()),
                     size_.height());
    painter_(painter, box);
    painter.restore();
}

ExtRowCell::ExtRowCell(std::vector<ExtCellPtr> children, double gap) : children_(std::move(children)), gap_(gap) {}

QSizeF ExtRowCell::naturalSize() const {
    double width = 0, height = 0;
    for (const auto& child : children_) {
        if (!child) continue;
        const QSizeF size = child->naturalSize();
        // The gap is added only once some width has accumulated. For example, an icon of 16 and a
        // text of 40 with gap 4 give 16 + 4 + 40 = 60.
        width += (width > 0 ? gap_ : 0) + size.width();
        height = std::max(height, size.height());
    }
    return {width, height};
}

std::vector<QRectF> ExtRowCell::childRects(const QRectF& rect) const {
    std::vector<QRectF> out;
    double x = rect.left();
    for (const auto& child : children_) {
        const double width = child ? child->naturalSize().width() : 0;
        // Each child gets its natural width, clipped to what remains of the rectangle. In a
        // rectangle 50 wide, the icon above gets 0–16 and the text gets 20–50, i.e. 30. An empty
        // child still advances x by the gap.
        out.emplace_back(x, rect.top(), std::max(0.0, std::min(width, rect.right() - x)), rect.height());
        x += width + gap_;
    }
    return out;
}

void ExtRowCell::paint(QPainter& painter, const QRectF& rect, const ExtCellPaintState& state) const {
    const auto rects = childRects(rect);
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i] && rects[i].width() > 0) children_[i]->paint(painter, rects[i], state);
}

bool ExtRowCell::tap(const QPointF& position, const QRectF& rect) {
    const auto rects = childRects(rect);
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i] && rects[i].contains(position)) return children_[i]->tap(position, rects[i]);
    return false;
}

bool ExtRowCell::isInteractive() const {
    for (const auto& child : children_)
        if (child && child->isInteractive()) return true;
    return false;
}

QString ExtRowCell::text() const {
    QStringList parts;
    for (const auto& child : children_)
        if (child && !child->text().isEmpty()) parts << child->text();
    return parts.join(QLatin1Char(' '));
}

}  // namespace zt
