/*
 * Keeps an opaque picture of a sub-window's background and price column and copies rectangles of
 * it into a frame. The ground is painted lazily: copy drops every kept row when the key changes,
 * then keepRows paints each missing run of rows once through the caller's Paint. Later copies of
 * those rows are plain memcpy.
 */
#include "presentation/widgets/tradingwidget/widgets/PaneGround.h"

#include <QPainter>
#include <cstring>

namespace zt {

void PaneGround::copy(QImage& picture, const QRect& at, const Key& key, const Paint& paint) {
    if (key != key_) {
        key_ = key;
        // The image is reallocated only on a size change; for other key changes the old pixels
        // stay but are marked unpainted.
        if (ground_.size() != key.pixels) ground_ = QImage(key.pixels, QImage::Format_RGB32);
        rows_.assign(size_t(std::max(0, key.pixels.height())), false);
    }
    // Clipped to both images, so an empty overlap returns before any row is painted.
    const QRect part = at & ground_.rect() & picture.rect();
    if (part.isEmpty()) return;
    keepRows(part.top(), part.bottom() + 1, paint);
    uchar* to = picture.bits();
    const uchar* from = ground_.constBits();
    const qsizetype toLine = picture.bytesPerLine(), fromLine = ground_.bytesPerLine();
    // The same row and byte offsets index both images, which holds because the picture has the
    // key's size; e.g. 32-bit pixels at left 10 start 40 bytes in.
    const qsizetype left = qsizetype(part.left()) * (picture.depth() / 8);
    const size_t bytes = size_t(part.width()) * size_t(picture.depth() / 8);
    for (int row = part.top(); row <= part.bottom(); ++row)
        std::memcpy(to + row * toLine + left, from + row * fromLine + left, bytes);
}

void PaneGround::clear() {
    key_.reset();
    ground_ = QImage();
    rows_.clear();
}

void PaneGround::keepRows(int top, int bottom, const Paint& paint) {
    for (int row = top; row < bottom;) {
        if (rows_[size_t(row)]) {
            ++row;
            continue;
        }
        int end = row;
        while (end < bottom && !rows_[size_t(end)]) rows_[size_t(end++)] = true;
        // A canvas of those rows alone, the whole sub-window's coordinates moved up to them.
        QImage rows(ground_.scanLine(row), ground_.width(), end - row, ground_.bytesPerLine(), ground_.format());
        QPainter painter(&rows);
        painter.translate(0, -row);
        paint(painter);
        row = end;
    }
}

}  // namespace zt
