/*
 * Checks the pixels that the rectangle, circle, triangle and quad painters leave on a
 * PainterBench, where unpainted pixels stay black. Each test styles a placed shape with the local
 * helper, paints it, and then samples pixels inside, on and outside the outline. It uses
 * paintedBounds to show that a region holds nothing. One test changes the bench's price scale
 * between two paints, and another hovers shapes that are still being placed.
 */
#include <gtest/gtest.h>

#include "PainterBench.h"
#include "addin_default/commands/DrawingCommandCircle.h"
#include "addin_default/commands/DrawingCommandPolygons.h"
#include "addin_default/commands/DrawingCommandRectangle.h"

namespace zt::test {

namespace {

const QColor green(0, 255, 0);

// Sets the fill to fill, with alpha as its opacity. It also sets the outline colour and thickness,
// looking the outline up by the name passed in, because the quad calls it "Line" where the other
// shapes say "Border".
void style(DrawingCommand& shape, const char* outline, QColor fill, double alpha, QColor border, int thickness) {
    auto background = shape.findValue<RGBAColorValue>("Background");
    background->color = Color::fromQColor(fill);
    background->color.a = alpha;
    auto line = shape.findValue<BorderValue>(QString::fromLatin1(outline));
    line->color = Color::fromQColor(border);
    line->thickness = thickness;
}

}  // namespace

TEST(ShapePaintersTest, TheRectangleIsFilledAtItsAlphaAndStrokedOnItsEdges) {
    PainterBench bench;
    DrawingCommandRectanglePainter painter;
    // Both corner orders are painted, and the same pixels are expected whichever corner comes
    // first.
    for (const auto& corners : {std::pair<QPointF, QPointF>{{100, 300}, {300, 100}}, {{300, 100}, {100, 300}}}) {
        auto box = bench.placed<DrawingCommandRectangle>({corners.first, corners.second});
        style(*box, "Border", Qt::red, 0.5, green, 2);
        const QImage image = bench.paint(*box, painter);
        // Red at alpha 0.5 over black, inside; the border on the edges; nothing outside.
        EXPECT_TRUE(near(image.pixelColor(200, 200), QColor(128, 0, 0), 4));
        EXPECT_TRUE(near(image.pixelColor(250, 150), QColor(128, 0, 0), 4));
        // Columns 100 and 299 and rows 100 and 299 are the outermost pixel columns and rows of the
        // 200-pixel box.
        for (QPoint edge : {QPoint(100, 200), QPoint(299, 200), QPoint(200, 100), QPoint(200, 299)})
            EXPECT_TRUE(anyNear(image, edge.x(), edge.y(), green, 1, 10)) << edge.x() << ", " << edge.y();
        EXPECT_EQ(image.pixelColor(95, 200), QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(200, 305), QColor(Qt::black));
    }
    // At thickness 0, no outline at all.
    auto box = bench.placed<DrawingCommandRectangle>({{100, 300}, {300, 100}});
    // At thickness 0 with a fully transparent fill, the rectangle must leave the whole 600 × 400
    // image black. The triangle and quad below still draw a hairline at thickness 0.
    style(*box, "Border", Qt::red, 0, green, 0);
    EXPECT_FALSE(paintedBounds(bench.paint(*box, painter), QRect(0, 0, 600, 400)).isValid());
}

TEST(ShapePaintersTest, TheCirclePassesThroughPointOneAtAnyScale) {
    PainterBench bench;
    DrawingCommandCirclePainter painter;
    // Point 0 is the centre and point 1 lies 60 px above it. This gives a 60 px radius that
    // touches (300, 140), (360, 200), (240, 200) and (300, 260).
    auto circle = bench.placed<DrawingCommandCircle>({{300, 200}, {300, 140}});
    style(*circle, "Border", Qt::red, 0.5, green, 1);
    QImage image = bench.paint(*circle, painter);
    for (QPoint on : {QPoint(300, 140), QPoint(360, 200), QPoint(240, 200), QPoint(300, 260)})
        EXPECT_TRUE(around(image, on.x(), on.y(), greenish)) << on.x() << ", " << on.y();
    EXPECT_TRUE(near(image.pixelColor(300, 200), QColor(128, 0, 0), 4));
    // (300, 134) is 66 px from the centre, past the 60 px radius.
    EXPECT_EQ(image.pixelColor(300, 134), QColor(Qt::black));
    // (345, 155) is about 63.6 px from the centre on each axis combined: inside the bounding
    // square, but outside the circle.
    EXPECT_EQ(image.pixelColor(345, 155), QColor(Qt::black));  // outside, by the square's corner

    // Half the pixels per price: the radius halves and the circle stays round.
    bench.pane.pricePerPixel = 2;
    // At two prices per pixel, point 1's 60-price offset spans only 30 px. The horizontal radius
    // is expected to shrink to 30 px as well, rather than stay at 60 px.
    bench.pane.low = -200;
    image = bench.paint(*circle, painter);
    // cy is taken from the pane because the centre's row moves with the new scale.
    const double cy = bench.pane.computeY(circle->points[0].price);
    EXPECT_TRUE(around(image, 330, static_cast<int>(cy), greenish));
    EXPECT_TRUE(around(image, 300, static_cast<int>(cy) - 30, greenish));
    EXPECT_EQ(image.pixelColor(340, static_cast<int>(cy)), QColor(Qt::black));
}

TEST(ShapePaintersTest, TrianglesAndQuadsDrawAHairlineAtThicknessZero) {
    PainterBench bench;
    DrawingCommandTrianglePainter trianglePainter;
    DrawingCommandQuadPainter quadPainter;
    auto triangle = bench.placed<DrawingCommandTriangle>({{100, 300}, {300, 300}, {200, 100}});
    style(*triangle, "Border", Qt::red, 0, green, 0);
    QImage image = bench.paint(*triangle, trianglePainter);
    // Passes when any pixel from y - 1 to y + 1 has green above 60, which tolerates an antialiased
    // hairline falling on a neighbouring row. It captures image by reference, so after the
    // reassignment below it reads the quad's image.
    const auto greenish = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            if (image.pixelColor(x, y + dy).green() > 60) return true;
        return false;
    };
    EXPECT_TRUE(greenish(200, 300));
    // (150, 200) is the midpoint of the left side, which runs from (100, 300) to (200, 100).
    EXPECT_TRUE(greenish(150, 200));
    EXPECT_EQ(image.pixelColor(200, 250), QColor(Qt::black));  // transparent fill
    // The hairline is thin: two pixels off the edge are black.
    EXPECT_EQ(image.pixelColor(200, 303), QColor(Qt::black));

    auto quad = bench.placed<DrawingCommandQuad>({{100, 100}, {300, 100}, {300, 300}, {100, 300}});
    style(*quad, "Line", Qt::red, 0, green, 0);
    image = bench.paint(*quad, quadPainter);
    EXPECT_TRUE(greenish(200, 100));
    EXPECT_TRUE(greenish(100, 200));
}

TEST(ShapePaintersTest, ShapesInProgressGrowWithTheirBand) {
    PainterBench bench;
    DrawingCommandTrianglePainter trianglePainter;
    DrawingCommandQuadPainter quadPainter;
    // A triangle after its first press: its first side only.
    auto triangle = bench.placed<DrawingCommandTriangle>({{100, 300}});
    style(*triangle, "Border", Qt::red, 1, green, 1);
    // The hover at (300, 300) stretches the band into the bottom side only. The bounds check then
    // shows nothing above row 290.
    triangle->onHover(bench.pane, 300, 300);
    QImage image = bench.paint(*triangle, trianglePainter);
    EXPECT_TRUE(around(image, 200, 300, greenish));
    EXPECT_FALSE(paintedBounds(image, QRect(0, 0, 600, 290)).isValid());
    // A quad after two presses: a filled triangle whose third corner is the band.
    auto quad = bench.placed<DrawingCommandQuad>({{100, 300}, {300, 300}});
    style(*quad, "Line", Qt::red, 1, green, 1);
    // The hover becomes the third corner. This puts (200, 250) inside the filled triangle (100,
    // 300), (300, 300), (200, 100) and leaves (120, 150) outside it.
    quad->onHover(bench.pane, 200, 100);
    image = bench.paint(*quad, quadPainter);
    EXPECT_TRUE(near(image.pixelColor(200, 250), Qt::red, 4));
    EXPECT_EQ(image.pixelColor(120, 150), QColor(Qt::black));
}

TEST(ShapePaintersTest, TheTriangleLabelRunsAlongItsBoundsDiagonal) {
    PainterBench bench;
    DrawingCommandTrianglePainter painter;
    // Bounds 200 × 100: the text is slanted by atan(1/2) and centred on (200, 250).
    auto triangle = bench.placed<DrawingCommandTriangle>({{100, 300}, {300, 300}, {100, 200}});
    // A transparent fill and a black border leave only the white text bright, so the bounds
    // measured below come from the label.
    style(*triangle, "Border", Qt::red, 0, Qt::black, 1);
    auto text = triangle->findValue<TextValue>("Text");
    text->text = QStringLiteral("MMMMMMMMMMMM");
    text->color = Color::fromQColor(Qt::white);
    const QImage image = bench.paint(*triangle, painter);
    const QRect bounds = paintedBounds(image, QRect(0, 0, 600, 400), 200);
    ASSERT_TRUE(bounds.isValid());
    EXPECT_NEAR(bounds.center().x(), 200, 4);
    EXPECT_NEAR(bounds.center().y(), 250, 4);
    // Slanted: taller than a level line of 14-pixel text.
    EXPECT_GT(bounds.height(), 40);
}

}  // namespace zt::test
