#pragma once

#include <QImage>
#include <QSize>

namespace zt {

// A picture whose pixels move left by whole columns without being copied: the image is a window
// into a wider store, and a move slides the window to the right. Only when the window reaches
// the store's end are the pixels it keeps copied back to the store's start.
class SlidingPicture {
public:
    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

    // A picture of that size, its pixels undefined, when it has another size or format.
    void resize(QSize pixels, QImage::Format format);
    // Moves the pixels `shift` columns to the left; the columns uncovered at the right end are
    // undefined. False, touching nothing, when it cannot: a shift not within the width, or an
    // image that is no longer a window into the store (written through a copy of it).
    bool moveLeft(int shift);
    bool canMoveLeft(int shift) const;

private:
    // Whether the image still writes into the store.
    bool isWindow() const;
    // The image made again as the window of `size_` at `offset_`.
    void place();

    QImage store_;
    QImage image_;
    QSize size_;
    int offset_ = 0;  // the window's first column in the store
};

}  // namespace zt
