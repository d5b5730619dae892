/*
 * Lays out items in runs from left to right at their size hints, wrapping to a new run when the
 * next item would pass the right edge. One pass, place, serves both setGeometry, which moves the
 * items, and heightForWidth, which only measures.
 */
#include "presentation/widgets/WrapLayout.h"

#include <algorithm>

namespace zt {

WrapLayout::WrapLayout(QWidget* parent, int gap) : QLayout(parent), gap_(gap) { setContentsMargins(0, 0, 0, 0); }

WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

QLayoutItem* WrapLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

QSize WrapLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    return size;
}

int WrapLayout::place(const QRect& rect, bool apply) const {
    int x = rect.x(), y = rect.y(), runHeight = 0;
    for (QLayoutItem* item : items_) {
        const QSize size = item->sizeHint();
        // The x > rect.x() test keeps the first item of a run from wrapping, so an item wider than
        // the rect still gets a run of its own. Example: width 100, gap 8, items 60 and 40: the
        // second starts at 68 and would end at 108 > 100, so it wraps.
        if (x > rect.x() && x + size.width() > rect.right() + 1) {
            x = rect.x();
            y += runHeight + gap_;
            runHeight = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + gap_;
        runHeight = std::max(runHeight, size.height());
    }
    return y + runHeight - rect.y();
}

}  // namespace zt
