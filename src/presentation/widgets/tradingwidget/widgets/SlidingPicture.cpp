#include "presentation/widgets/tradingwidget/widgets/SlidingPicture.h"

#include <algorithm>
#include <cstring>

namespace zt {

void SlidingPicture::resize(QSize pixels, QImage::Format format) {
    if (image_.size() == pixels && image_.format() == format && isWindow()) return;
    // Room for about half a width of moves before the pixels are copied back.
    const int slack = std::max(64, pixels.width() / 2);
    store_ = QImage(pixels.width() + slack, pixels.height(), format);
    size_ = pixels;
    offset_ = 0;
    place();
}

bool SlidingPicture::canMoveLeft(int shift) const {
    return isWindow() && store_.depth() % 8 == 0 && shift > 0 && shift < size_.width();
}

bool SlidingPicture::moveLeft(int shift) {
    if (!canMoveLeft(shift)) return false;
    const int pixelBytes = store_.depth() / 8;
    const qreal ratio = image_.devicePixelRatio();
    if (offset_ + shift + size_.width() > store_.width()) {
        // The window reached the store's end: what it keeps goes back to the start.
        const size_t kept = size_t(size_.width() - shift) * pixelBytes;
        const size_t from = size_t(offset_ + shift) * pixelBytes;
        for (int y = 0; y < store_.height(); ++y) {
            uchar* line = store_.scanLine(y);
            std::memmove(line, line + from, kept);
        }
        offset_ = 0;
    } else {
        offset_ += shift;
    }
    place();
    image_.setDevicePixelRatio(ratio);
    return true;
}

bool SlidingPicture::isWindow() const {
    return !store_.isNull() && image_.constBits() == store_.constBits() + qsizetype(offset_) * (store_.depth() / 8);
}

void SlidingPicture::place() {
    // A window written in place: the store's pixels, the store's line length.
    image_ = QImage(store_.bits() + qsizetype(offset_) * (store_.depth() / 8), size_.width(), size_.height(),
                    store_.bytesPerLine(), store_.format());
}

}  // namespace zt
