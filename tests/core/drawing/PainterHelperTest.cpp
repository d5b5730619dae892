// Paints with the canvas helpers into an image and checks pixels where each mark must (and
// must not) be. The image is saved as test-output/painter_helper.png for review.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <cmath>
#include <numbers>

#include "core/drawing/IconFonts.h"
#include "core/drawing/PainterHelper.h"

using namespace zt;

namespace {

TextPaintStyle textStyle(const QColor& color = Qt::blue) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    return {font, color};
}

// A pixel counts as ink of a colour when it is clearly not white and nearer to that colour
// (antialiased thin strokes come out half-tone).
bool isInk(const QImage& image, int x, int y, const QColor& color) {
    const QColor p = image.pixelColor(x, y);
    const int toColor = std::abs(p.red() - color.red()) + std::abs(p.green() - color.green()) + std::abs(p.blue() - color.blue());
    const int toWhite = (255 - p.red()) + (255 - p.green()) + (255 - p.blue());
    return toWhite > 90 && toColor * 2 < toWhite * 3;
}

// Bounding box of the ink of a colour inside an area; empty when there is none.
QRect inkBox(const QImage& image, const QRect& area, const QColor& color) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(image, x, y, color)) box |= QRect(x, y, 1, 1);
    return box;
}

QImage blankImage(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

void save(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral("test-output"));
    const QString path = QDir::current().filePath(QStringLiteral("test-output/") + name);
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

}  // namespace

TEST(PainterHelper, DrawsBoxAlignmentsTextOnALineArrowsAndDottedLines) {
    QImage image = blankImage(640, 420);
    QPainter canvas(&image);
    const TextPaintStyle style = textStyle();
    const QString text = QStringLiteral("Ag");
    const QSizeF size = PainterHelper::getTextSize(text, style);
    ASSERT_GT(size.width(), 5);
    ASSERT_GT(size.height(), 10);

    // Nine boxes, 120 × 60, in a 3 × 3 grid; one alignment pair in each.
    const TextHAlignValue hs[] = {TextHAlignValue::left, TextHAlignValue::center, TextHAlignValue::right};
    const TextVAlignValue vs[] = {TextVAlignValue::top, TextVAlignValue::middle, TextVAlignValue::bottom};
    struct Cell {
        QRectF box, expected;
    };
    std::vector<Cell> cells;
    canvas.setPen(QColor(200, 200, 200));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF box(20 + col * 130, 10 + row * 70, 120, 60);
            canvas.drawRect(box);
            PainterHelper::drawText(canvas, text, style, hs[col], vs[row], box.left(), box.top(), box.right(), box.bottom());
            const double x = col == 0 ? box.left() : col == 1 ? box.left() + (box.width() - size.width()) / 2 : box.right() - size.width();
            const double y = row == 0 ? box.top() : row == 1 ? box.top() + std::ceil((box.height() - size.height()) / 2) : box.bottom() - size.height();
            cells.push_back({box, QRectF(QPointF(x, y), size)});
        }
    }

    // Text along a line rising at 30°, sitting on it.
    const QPointF lineStart(60, 400);
    const double rad = 30 * std::numbers::pi / 180;
    const QPointF lineEnd = lineStart + QPointF(200 * std::cos(rad), -200 * std::sin(rad));
    const TextPaintStyle lineStyle = textStyle(Qt::darkGreen);
    const QString lineText = QStringLiteral("ALONG THE LINE");
    PainterHelper::drawText(canvas, lineText, lineStyle, TextHAlignValue::left, TextVAlignValue::top, lineStart.x(),
                            lineStart.y(), lineEnd.x(), lineEnd.y(), true);

    // The four arrow heads at the right end of horizontal lines (the lines themselves are not
    // drawn), a straight head at a start point, and a full head on a line going down.
    const QPen pen(Qt::red, 1);
    const ArrowType types[] = {ArrowType::none, ArrowType::straight, ArrowType::full, ArrowType::dot};
    for (int i = 0; i < 4; ++i)
        PainterHelper::drawArrow(canvas, pen, QPointF(440, 240 + i * 25), QPointF(500, 240 + i * 25), false, types[i]);
    PainterHelper::drawArrow(canvas, pen, QPointF(540, 240), QPointF(600, 240), true, ArrowType::straight);
    PainterHelper::drawArrow(canvas, pen, QPointF(560, 270), QPointF(560, 320), false, ArrowType::full);

    // A dotted line and the order icon.
    PainterHelper::drawDottedLine(canvas, Qt::magenta, QPointF(400, 380), QPointF(620, 380));
    PainterHelper::drawIcon(canvas, QPointF(420, 20), QColor(Qt::black));
    // Empty texts paint nothing, in a box or on a line.
    PainterHelper::drawText(canvas, QString(), style, TextHAlignValue::left, TextVAlignValue::top, 500, 100, 620, 160);
    PainterHelper::drawText(canvas, QString(), style, TextHAlignValue::left, TextVAlignValue::top, 500, 100, 620, 160, true);
    canvas.end();
    save(image, QStringLiteral("painter_helper.png"));

    // Each text's ink lies in the rectangle its alignment gives (a pixel of slack) and reaches
    // the edges it is aligned to.
    for (size_t i = 0; i < cells.size(); ++i) {
        const QRect ink = inkBox(image, cells[i].box.toRect().adjusted(1, 1, -1, -1), Qt::blue);
        ASSERT_FALSE(ink.isEmpty()) << "cell " << i;
        const QRectF allowed = cells[i].expected.adjusted(-1, -1, 1, 1);
        EXPECT_TRUE(allowed.contains(QRectF(ink))) << "cell " << i;
        EXPECT_GE(ink.width(), size.width() * 0.6) << "cell " << i;
    }

    // The line text: every ink pixel lies above the line within the text's height, and the ink
    // rises along the line.
    const QPointF dir(std::cos(rad), -std::sin(rad));
    const QPointF down(std::sin(rad), std::cos(rad));  // perpendicular, towards the lower side
    const QSizeF lineSize = PainterHelper::getTextSize(lineText, lineStyle);
    const QRect lineArea(40, 250, 230, 160);
    int inkCount = 0;
    double minAlong = 1e9, maxAlong = -1e9;
    for (int y = lineArea.top(); y <= lineArea.bottom(); ++y) {
        for (int x = lineArea.left(); x <= lineArea.right(); ++x) {
            if (!isInk(image, x, y, Qt::darkGreen)) continue;
            const QPointF p = QPointF(x + 0.5, y + 0.5) - lineStart;
            const double along = p.x() * dir.x() + p.y() * dir.y();
            const double across = p.x() * down.x() + p.y() * down.y();
            ++inkCount;
            minAlong = std::min(minAlong, along);
            maxAlong = std::max(maxAlong, along);
            EXPECT_LE(across, 1.5) << "ink below the line at " << x << "," << y;
            EXPECT_GE(across, -lineSize.height() - 1.5) << "ink too far above the line at " << x << "," << y;
        }
    }
    EXPECT_GT(inkCount, 100);
    EXPECT_LT(minAlong, 3);
    EXPECT_NEAR(maxAlong, lineSize.width(), 4);

    const QColor red(Qt::red);
    // none
    EXPECT_TRUE(inkBox(image, QRect(485, 225, 30, 30), red).isEmpty());
    // straight: arms drawn, inside of the V open, nothing beyond the tip
    EXPECT_TRUE(isInk(image, 496, 261, red));
    EXPECT_TRUE(isInk(image, 496, 268, red));
    EXPECT_FALSE(isInk(image, 495, 265, red));
    EXPECT_FALSE(isInk(image, 503, 265, red));
    // full: the inside is filled
    EXPECT_TRUE(isInk(image, 495, 290, red));
    EXPECT_TRUE(isInk(image, 497, 290, red));
    EXPECT_FALSE(isInk(image, 503, 290, red));
    // dot: a disc of radius 5 round the end point, also beyond it
    EXPECT_TRUE(isInk(image, 503, 315, red));
    EXPECT_TRUE(isInk(image, 497, 315, red));
    EXPECT_FALSE(isInk(image, 507, 315, red));
    // at the start: the V sits at the start point and opens to the right
    EXPECT_TRUE(isInk(image, 543, 236, red));
    EXPECT_TRUE(isInk(image, 543, 243, red));
    EXPECT_FALSE(isInk(image, 536, 236, red));
    EXPECT_FALSE(isInk(image, 545, 240, red));
    // full on a line going down: the tip points down at the end point
    EXPECT_TRUE(isInk(image, 560, 316, red));
    EXPECT_FALSE(isInk(image, 560, 323, red));

    // Dotted line: about half of it drawn, in dashes of 6 px repeating every 12 px.
    const QColor magenta(Qt::magenta);
    int drawn = 0;
    for (int x = 400; x < 616; ++x) drawn += isInk(image, x, 380, magenta) ? 1 : 0;
    EXPECT_NEAR(drawn, 108, 12);
    for (int x = 410; x < 600; ++x) {
        // The pattern repeats along x + y every 12 px; compare each pixel with the next period.
        EXPECT_EQ(isInk(image, x, 380, magenta), isInk(image, x + 12, 380, magenta)) << x;
    }
    EXPECT_NE(isInk(image, 412, 380, magenta), isInk(image, 418, 380, magenta)) << "dash and gap alternate";

    // The icon glyph is painted in its 18 px box.
    const QRect icon = inkBox(image, QRect(415, 15, 30, 30), Qt::black);
    ASSERT_FALSE(icon.isEmpty());
    EXPECT_GE(icon.left(), 420);
    EXPECT_GE(icon.top(), 20);
    EXPECT_LE(icon.right(), 420 + 18);
    EXPECT_GE(icon.width(), 10);

    // Nothing where the empty texts would have gone.
    EXPECT_TRUE(inkBox(image, QRect(501, 101, 118, 58), Qt::blue).isEmpty());
}

TEST(PainterHelper, MiddleRoundsHalfAPixelDownAndTextAtUsesTheBottomEdge) {
    const TextPaintStyle style = textStyle();
    const QSizeF size = PainterHelper::getTextSize(QStringLiteral("Hx"), style);
    // A box one pixel higher than the text: the middle position is 0.5 rounded up to 1.
    QImage top = blankImage(100, 60), middle = blankImage(100, 60), at = blankImage(100, 60);
    {
        QPainter p(&top);
        PainterHelper::drawTextOnBox(p, QStringLiteral("Hx"), style, TextHAlignValue::left, TextVAlignValue::top, 10, 10,
                                     90, 10 + size.height() + 1);
    }
    {
        QPainter p(&middle);
        PainterHelper::drawTextOnBox(p, QStringLiteral("Hx"), style, TextHAlignValue::left, TextVAlignValue::middle, 10,
                                     10, 90, 10 + size.height() + 1);
    }
    {
        QPainter p(&at);
        PainterHelper::drawTextAt(p, QStringLiteral("Hx"), style, 10, 11 + size.height());
    }
    const QRect all(0, 0, 100, 60);
    EXPECT_EQ(inkBox(middle, all, Qt::blue).top(), inkBox(top, all, Qt::blue).top() + 1);
    EXPECT_EQ(inkBox(at, all, Qt::blue), inkBox(middle, all, Qt::blue)) << "bottom edge at y means top at y - height";
}

TEST(PainterHelper, MaterialIconsFontIsLoaded) {
    const QString family = IconFonts::materialIconsFamily();
    EXPECT_EQ(family, "Material Icons");
    QFont font(family);
    font.setPixelSize(18);
    EXPECT_EQ(QFontInfo(font).family(), family);
    EXPECT_TRUE(QRawFont::fromFont(font).supportsCharacter(QChar(0xE868)));
}

TEST(PointMath, PointWiseMaxAndMin) {
    EXPECT_EQ(PointMath::max(QPointF(1, 5), QPointF(3, 2)), QPointF(3, 5));
    EXPECT_EQ(PointMath::min(QPointF(1, 5), QPointF(3, 2)), QPointF(1, 2));
    const QPointF withNaN = PointMath::max(QPointF(std::nan(""), 1), QPointF(2, 3));
    EXPECT_TRUE(std::isnan(withNaN.x()));
    EXPECT_EQ(withNaN.y(), 3);
    EXPECT_TRUE(std::isnan(PointMath::min(QPointF(0, 0), QPointF(1, std::nan(""))).y()));
}
