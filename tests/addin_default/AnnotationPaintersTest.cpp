/*
 * Paints annotation tools with PainterBench and checks pixels on the black background, using
 * colours that are easy to find. AnnotationBox's size and edge-fitting rules and the arrow mark's
 * outline geometry are checked as plain numbers first. Text is located by textBounds, which scans
 * for light pixels. A final test places every shape and annotation by clicks on a
 * DrawingChartFixture in dark and light themes and saves screenshots.
 */
#include <gtest/gtest.h>

#include "DrawingChartFixture.h"
#include "PainterBench.h"
#include "addin_default/commands/DrawingCommandCircle.h"
#include "addin_default/commands/DrawingCommandPolygons.h"
#include "addin_default/commands/DrawingCommandRectangle.h"
#include "addin_default/commands/AnnotationBox.h"
#include "addin_default/commands/DrawingCommandArrowMark.h"
#include "addin_default/commands/DrawingCommandCallouts.h"
#include "addin_default/commands/DrawingCommandText.h"
#include "core/formatters/Formatter.h"

namespace zt::test {

namespace {

// Pure colours, so near and around can tell lines and outlines apart from the box fills.
const QColor green(0, 255, 0);
const QColor magenta(255, 0, 255);

// The bounds of the white text pixels.
QRect textBounds(const QImage& image) {
    // Grows by a 1 x 1 rect per matching pixel and stays invalid when none match, which the tests
    // assert against.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Light in all channels, leaving out pixels whose red lies within 20 of 0xBD.
            if (c.red() > 150 && c.green() > 150 && c.blue() > 150 && std::abs(c.red() - 0xBD) > 20)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

}  // namespace

TEST(AnnotationPaintersTest, TextBoxesAreAtLeastHundredByThirtyAndFollowLongTexts) {
    // An empty text gives the minimum 100 x 30 box.
    EXPECT_EQ(AnnotationBox::measure(TextValue(QString())), QSizeF(100, 30));
    TextValue longText(QString(60, QLatin1Char('W')), kWhiteColor, 14);
    const QSizeF size = PainterHelper::getTextSize(longText.text, ToolSupport::textStyle(longText));
    // The measured text plus 20 px of width and 10 px of height, with the height never below 30.
    EXPECT_EQ(AnnotationBox::measure(longText), QSizeF(size.width() + 20, std::max(size.height() + 10, 30.0)));
    // Moved against the edge it crosses, on each axis alone.
    EXPECT_EQ(AnnotationBox::fit(QRectF(880, 100, 100, 30), 900, 400), QRectF(800, 100, 100, 30));
    EXPECT_EQ(AnnotationBox::fit(QRectF(-5, -20, 100, 30), 900, 400), QRectF(0, 0, 100, 30));
    // 390 + 30 = 420 passes 400, so the box rises to 370.
    EXPECT_EQ(AnnotationBox::fit(QRectF(10, 390, 100, 30), 900, 400), QRectF(10, 370, 100, 30));
}

TEST(AnnotationPaintersTest, TheTextSitsOnItsPointAndIsMovedInsideNearTheEdge) {
    PainterBench bench;
    DrawingCommandTextPainter painter;
    auto text = bench.placed<DrawingCommandText>({{200, 200}});
    // The box has its bottom-left corner at the point.
    QImage image = bench.paint(*text, painter);
    // The grey dot at the point; the text left-aligned in the box [200, 300] x [170, 200].
    EXPECT_TRUE(near(image.pixelColor(200, 200), DrawingCommandTextPainter::dotColor, 4));
    QRect bounds = textBounds(image);
    ASSERT_TRUE(bounds.isValid());
    EXPECT_GE(bounds.left(), 200);
    EXPECT_LT(bounds.left(), 206);
    EXPECT_GT(bounds.top(), 170);
    EXPECT_LT(bounds.bottom(), 200);

    // 20 px from the right edge of a 600 px chart: the box becomes [500, 600].
    text->points[0] = ToolBench::point(580, 200);
    image = bench.paint(*text, painter);
    bounds = textBounds(image);
    EXPECT_GE(bounds.left(), 500);
    EXPECT_LT(bounds.left(), 506);
    EXPECT_TRUE(near(image.pixelColor(580, 200), DrawingCommandTextPainter::dotColor, 4));
    // Nearer to the top than its height: the box is [0, 30].
    text->points[0] = ToolBench::point(200, 10);
    bounds = textBounds(bench.paint(*text, painter));
    EXPECT_GT(bounds.top(), 0);
    EXPECT_LT(bounds.bottom(), 30);
    EXPECT_GT(bounds.bottom(), 10);
}

TEST(AnnotationPaintersTest, TheCommentFillsItsBoxAndItsDotIsOpaque) {
    PainterBench bench;
    DrawingCommandCommentPainter painter;
    auto comment = bench.placed<DrawingCommandComment>({{200, 200}});
    // An empty text leaves only the background fill to sample.
    comment->findValue<TextValue>("Text")->text.clear();
    auto background = comment->findValue<RGBAColorValue>("Background");
    background->color = Color::fromQColor(Qt::red);
    background->color.a = 0.5;
    const QImage image = bench.paint(*comment, painter);
    // Half-transparent red over black blends to about (128, 0, 0); x 305 and y 165 fall outside
    // the box.
    EXPECT_TRUE(near(image.pixelColor(250, 185), QColor(128, 0, 0), 4));
    EXPECT_TRUE(near(image.pixelColor(296, 173), QColor(128, 0, 0), 4));
    EXPECT_EQ(image.pixelColor(305, 185), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(250, 165), QColor(Qt::black));
    // The dot, fully opaque even over the half-transparent box.
    EXPECT_TRUE(near(image.pixelColor(202, 198), QColor(255, 0, 0), 4));
    EXPECT_TRUE(near(image.pixelColor(200, 203), QColor(255, 0, 0), 4));
}

TEST(AnnotationPaintersTest, ThePriceCalloutShowsTheFormattedPriceInItsBoxAtItsOffset) {
    // Small prices get more decimals: 12.5 shows four, while 0.5 shows seven.
    EXPECT_EQ(Formatter::formatPrice(12.5), "12.5000");
    EXPECT_EQ(Formatter::formatPrice(0.5), "0.5000000");
    PainterBench bench;
    DrawingCommandPriceCalloutPainter painter;
    auto callout = bench.placed<DrawingCommandPriceCallout>({{100, 300}});
    auto line = callout->findValue<LineValue>("Line");
    line->color = Color::fromQColor(green);
    auto background = callout->findValue<RGBAColorValue>("Background");
    background->color = Color::fromQColor(Qt::red);
    background->color.a = 0.5;
    const QImage image = bench.paint(*callout, painter);
    // The box [130, 230] x [235, 265].
    EXPECT_TRUE(near(image.pixelColor(135, 240), QColor(128, 0, 0), 4));
    EXPECT_TRUE(near(image.pixelColor(225, 260), QColor(128, 0, 0), 4));
    EXPECT_EQ(image.pixelColor(235, 250), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(180, 230), QColor(Qt::black));
    // The price "100.0000" centred in it, in the text style's white.
    const QRect text = textBounds(image);
    ASSERT_TRUE(text.isValid());
    EXPECT_NEAR(text.center().x(), 180, 3);
    EXPECT_NEAR(text.center().y(), 250, 3);
    EXPECT_GT(text.width(), 40);
    // The dot at the point and the line to the box's bottom-left corner.
    EXPECT_TRUE(near(image.pixelColor(100, 300), green, 4));
    // Midway between (100, 300) and the corner (130, 265) lies (115, 282.5).
    EXPECT_TRUE(around(image, 115, 283, greenish));
}

TEST(AnnotationPaintersTest, TheTextCalloutHangsItsBoxFromPointOneAndPointsAtPointZero) {
    PainterBench bench;
    DrawingCommandTextCalloutPainter painter;
    auto callout = bench.placed<DrawingCommandTextCallout>({{100, 350}, {400, 150}});
    auto line = callout->findValue<LineValue>("Line");
    line->color = Color::fromQColor(green);
    // A thickness of 0 still draws a visible line, as the green check at (200, 235) requires.
    line->thickness = 0;
    auto background = callout->findValue<RGBAColorValue>("Background");
    background->color = Color::fromQColor(Qt::red);
    QImage image = bench.paint(*callout, painter);
    // The box [300, 400] x [120, 150], the line from (100, 350) to (300, 120), no dot at 0.
    EXPECT_TRUE(near(image.pixelColor(310, 145), Qt::red, 4));
    EXPECT_EQ(image.pixelColor(405, 140), QColor(Qt::black));
    // (200, 235) is midway along the line; no dot may be drawn at (100, 350).
    EXPECT_TRUE(around(image, 200, 235, greenish));
    EXPECT_FALSE(around(image, 100, 353, greenish));
    // Below the pane's bottom edge, the box stands on that edge.
    callout->points[1] = ToolBench::point(400, 430);
    image = bench.paint(*callout, painter);
    EXPECT_TRUE(near(image.pixelColor(310, 395), Qt::red, 4));
    EXPECT_TRUE(near(image.pixelColor(310, 372), Qt::red, 4));
    EXPECT_EQ(image.pixelColor(350, 365), QColor(Qt::black));
}

TEST(AnnotationPaintersTest, TheArrowMarkIsFilledAndOutlinedInProportionToItsLength) {
    // 50 px: a 7.5 px shaft at the head, a head 20 px long and 25 px wide.
    QRectF bounds = DrawingCommandArrowMarkPainter::outline(50).boundingRect();
    EXPECT_NEAR(bounds.left(), 0, 1e-9);
    EXPECT_NEAR(bounds.right(), 50, 1e-9);
    EXPECT_NEAR(bounds.height(), 25, 1e-9);
    // With the shaft centred on y 0, its half width is 3.75, so 3.6 is inside and 3.9 outside; x
    // 29 is on the shaft, since the 20 px head starts at 30.
    EXPECT_TRUE(DrawingCommandArrowMarkPainter::outline(50).contains(QPointF(29, 3.6)));
    EXPECT_FALSE(DrawingCommandArrowMarkPainter::outline(50).contains(QPointF(29, 3.9)));
    // 400 px: a 20 px shaft and a 40 × 40 head.
    bounds = DrawingCommandArrowMarkPainter::outline(400).boundingRect();
    EXPECT_NEAR(bounds.height(), 40, 1e-9);
    // Half of 20 is 10, so 9.9 is inside the shaft and 10.1 outside; x 359 lies just before the 40
    // px head, which starts at 360.
    EXPECT_TRUE(DrawingCommandArrowMarkPainter::outline(400).contains(QPointF(359, 9.9)));
    EXPECT_FALSE(DrawingCommandArrowMarkPainter::outline(400).contains(QPointF(359, 10.1)));

    PainterBench bench;
    DrawingCommandArrowMarkPainter painter;
    // A horizontal 300 px arrow, so its head spans x 360 to the tip at 400.
    auto arrow = bench.placed<DrawingCommandArrowMark>({{100, 200}, {400, 200}});
    arrow->findValue<RGBAColorValue>("Background")->color = Color::fromQColor(Qt::yellow);
    auto outline = arrow->findValue<BorderValue>("Arrow");
    outline->color = Color::fromQColor(magenta);
    outline->thickness = 1;
    const QImage image = bench.paint(*arrow, painter);
    EXPECT_TRUE(near(image.pixelColor(250, 200), Qt::yellow, 4));
    EXPECT_TRUE(near(image.pixelColor(365, 210), Qt::yellow, 4));  // inside the head
    EXPECT_EQ(image.pixelColor(250, 215), QColor(Qt::black));      // beside the shaft
    EXPECT_TRUE(around(image, 360, 218, magentaish));               // the head's back edge
    EXPECT_TRUE(around(image, 400, 200, magentaish));               // the tip
    EXPECT_EQ(image.pixelColor(405, 200), QColor(Qt::black));
}

}  // namespace zt::test

namespace zt::test {

TEST(AnnotationPaintersTest, ScreenshotsOfEveryShapeAndAnnotation) {
    // Each theme gets a fresh fixture and saves one image named after the theme.
    for (const bool dark : {true, false}) {
        DrawingChartFixture f(1, dark);
        // Activates the tool, clicks each point in turn and expects the last click to finish the
        // tool.
        const auto place = [&](DrawingCommandPtr tool, std::initializer_list<QPointF> clicks) {
            f.activate(tool);
            for (const QPointF& at : clicks) f.click(at);
            EXPECT_EQ(tool->interactionStatus, DrawingCommandInteractionStatus::done) << tool->className().toStdString();
        };
        place(std::make_shared<DrawingCommandRectangle>(), {{40, 60}, {180, 150}});
        place(std::make_shared<DrawingCommandCircle>(), {{280, 110}, {330, 110}});
        place(std::make_shared<DrawingCommandTriangle>(), {{400, 160}, {520, 160}, {460, 60}});
        place(std::make_shared<DrawingCommandQuad>(), {{580, 60}, {720, 80}, {700, 170}, {590, 150}});
        place(std::make_shared<DrawingCommandText>(), {{60, 260}});
        place(std::make_shared<DrawingCommandComment>(), {{200, 260}});
        place(std::make_shared<DrawingCommandPriceCallout>(), {{360, 330}});
        place(std::make_shared<DrawingCommandTextCallout>(), {{560, 330}, {700, 250}});
        place(std::make_shared<DrawingCommandArrowMark>(), {{60, 400}, {260, 360}});
        f.hover({800, 440});
        const QImage image = f.grab();
        EXPECT_TRUE(image.save(screenshotFolder() +
                               QStringLiteral("/drawing_shapes_annotations_%1.png").arg(dark ? "dark" : "light")));
        // One drawing per placed tool: nine.
        EXPECT_EQ(f.chart().drawings().size(), 9u);
    }
}

}  // namespace zt::test
