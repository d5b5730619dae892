#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "presentation/widgets/tradingwidget/widgets/SlidingPicture.h"

namespace zt {
namespace {

// Each column in a colour of its own: column x is x + 1 in the blue and green channels.
void paintColumns(QImage& image, int from = 0) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = from; x < image.width(); ++x) image.setPixel(x, y, qRgb(y % 7, (x + 1) >> 8, (x + 1) & 0xff));
}

int columnOf(const QImage& image, int x, int y) {
    const QRgb pixel = image.pixel(x, y);
    return ((qGreen(pixel) << 8) | qBlue(pixel)) - 1;
}

// Moved again and again, past the end of its store and back to its start, the picture keeps the
// columns a copy moved by the same amounts keeps; painted through a painter it shows it.
TEST(SlidingPicture, MovesKeepTheColumnsThroughEveryReturnToTheStoresStart) {
    SlidingPicture picture;
    picture.resize(QSize(300, 20), QImage::Format_RGB32);
    paintColumns(picture.image());
    int shifted = 0;  // how far the first column has gone
    for (int move = 0; move < 60; ++move) {
        const int shift = 3 + move % 5;
        ASSERT_TRUE(picture.moveLeft(shift));
        shifted += shift;
        QImage& image = picture.image();
        ASSERT_EQ(image.size(), QSize(300, 20));
        for (int y : {0, 11, 19})
            for (int x : {0, 1, 150, 299 - shift}) ASSERT_EQ(columnOf(image, x, y), x + shifted) << move << " " << x;
        // The columns the move uncovered are painted as the picture's owner paints them.
        for (int y = 0; y < image.height(); ++y)
            for (int x = image.width() - shift; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(y % 7, (x + shifted + 1) >> 8, (x + shifted + 1) & 0xff));
    }
    QImage shown(300, 20, QImage::Format_RGB32);
    QPainter(&shown).drawImage(0, 0, picture.image());
    for (int x = 0; x < 300; ++x) EXPECT_EQ(columnOf(shown, x, 5), x + shifted);
}

// A move it cannot make leaves it as it was: a shift out of the width, or an image written
// through a copy of it (which no longer writes into the store); a new size starts again.
TEST(SlidingPicture, AMoveItCannotMakeTouchesNothing) {
    SlidingPicture picture;
    EXPECT_FALSE(picture.moveLeft(1));  // nothing yet
    picture.resize(QSize(100, 4), QImage::Format_RGB32);
    paintColumns(picture.image());
    EXPECT_FALSE(picture.moveLeft(0));
    EXPECT_FALSE(picture.moveLeft(100));
    EXPECT_EQ(columnOf(picture.image(), 0, 0), 0);
    {
        const QImage copy = picture.image();
        picture.image().setPixel(0, 0, qRgb(0, 0, 0));  // written through a shared image: detached
    }
    EXPECT_FALSE(picture.canMoveLeft(5));
    EXPECT_FALSE(picture.moveLeft(5));
    picture.resize(QSize(100, 4), QImage::Format_RGB32);
    paintColumns(picture.image());
    EXPECT_TRUE(picture.moveLeft(5));
    EXPECT_EQ(columnOf(picture.image(), 0, 3), 5);
}

}  // namespace
}  // namespace zt
