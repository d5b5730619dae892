/*
 * Checks DensePolyline's helpers for lines with many points per pixel column. columnExtremes
 * reduces the points in each column to the first, the extremes and the last, in their order.
 * strokeWide and fillDense paint reduced lines and bands, and each picture is compared pixel by
 * pixel, by alpha, against what QPainter's own pen stroke or antialiased polygon fill covers on a
 * transparent image. Other tests cover translations, device pixel ratios and scaling, coordinates
 * far off the device, NaN breaks and too few points.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "presentation/widgets/tradingwidget/indicatorsengine/DensePolyline.h"

namespace zt {
namespace {

// A point with NaN coordinates marks a break in a line.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Columns are one unit wide in x. A point that is neither first, lowest, highest nor last in its
// column, such as (0.7, 4), is dropped, and where the first and last are already the extremes only
// those two remain.
TEST(DensePolyline, EachColumnKeepsItsFirstExtremesAndLastInOrder) {
    const struct {
        const char* name;
        std::vector<QPointF> in, out;
    } cases[] = {
        {"lowest before highest",
         {{0.1, 5}, {0.3, 1}, {0.5, 9}, {0.7, 4}, {0.9, 6}},
         {{0.1, 5}, {0.3, 1}, {0.5, 9}, {0.9, 6}}},
        {"highest before lowest", {{3.0, 5}, {3.2, 9}, {3.4, 7}, {3.6, 1}, {3.8, 2}}, {{3.0, 5}, {3.2, 9}, {3.6, 1}, {3.8, 2}}},
        {"first and last are the extremes", {{1.0, 1}, {1.5, 3}, {1.9, 9}}, {{1.0, 1}, {1.9, 9}}},
        {"one point per column", {{0, 1}, {1, 2}, {2, 3}}, {{0, 1}, {1, 2}, {2, 3}}},
        {"columns in turn", {{0.2, 1}, {0.4, 8}, {0.6, 2}, {1.1, 5}, {1.5, 0}, {1.9, 4}},
         {{0.2, 1}, {0.4, 8}, {0.6, 2}, {1.1, 5}, {1.5, 0}, {1.9, 4}}},
        {"a break is kept and splits its column", {{0.1, 1}, {0.2, 9}, {nan, nan}, {0.3, 5}, {0.4, 6}, {0.5, 2}},
         {{0.1, 1}, {0.2, 9}, {nan, nan}, {0.3, 5}, {0.4, 6}, {0.5, 2}}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        const std::vector<QPointF> out = DensePolyline::columnExtremes(c.in);
        ASSERT_EQ(out.size(), c.out.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i) {
            // NaN never compares equal, so expected breaks are checked with isnan instead of
            // EXPECT_EQ.
            if (std::isnan(c.out[i].x())) {
                EXPECT_TRUE(std::isnan(out[i].x())) << c.name << " " << i;
                continue;
            }
            EXPECT_EQ(out[i], c.out[i]) << c.name << " " << i;
        }
    }
}

// A random walk of several points per pixel column, as a line over thousands of candles is, or
// with a few columns per point and steps of up to `step` pixels, as a line over a zoomed-in view.
std::vector<QPointF> walk(int count, double width, double step = 1) {
    std::vector<QPointF> points;
    double y = 100;
    // A fixed seed makes the walk the same on every run.
    quint32 seed = 11;
    for (int i = 0; i < count; ++i) {
        // A linear congruential step; bits 8 to 15 of the seed give a change between -1 and +1
        // times step.
        seed = seed * 1103515245u + 12345u;
        // Clamping to 10..190 keeps the line inside the 200-pixel-high images.
        y = std::clamp(y + (double((seed >> 8) & 0xff) / 255.0 * 2 - 1) * step, 10.0, 190.0);
        // x spreads evenly over width: 2000 points over 390 pixels is about five a column, 98 over
        // 390 about four columns a point.
        points.emplace_back(i * width / count, y);
    }
    return points;
}

// Premultiplied and transparent, so each pixel's alpha says how much of it was covered.
QImage blank() {
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

TEST(DensePolyline, AWideLineCoversWhatThePensStrokeCovers) {
    const struct {
        const char* name;
        std::vector<QPointF> points;
    } lines[] = {{"dense", walk(2000, 390)}, {"four columns a point, steep", walk(98, 390, 40)}};
    for (const auto& line : lines) {
        for (double width : {2.0, 3.0}) {
            const std::vector<QPointF>& points = line.points;
            QImage pen = blank(), ribbons = blank();
            {
                QPainter canvas(&pen);
                canvas.setRenderHint(QPainter::Antialiasing);
                // The reference pen has flat caps and round joins; its stroke is what the ribbons
                // must match.
                QPen stroke(Qt::white, width);
                stroke.setCapStyle(Qt::FlatCap);
                stroke.setJoinStyle(Qt::RoundJoin);
                canvas.setPen(stroke);
                canvas.drawPolyline(points.data(), int(points.size()));
            }
            {
                QPainter canvas(&ribbons);
                canvas.setRenderHint(QPainter::Antialiasing);
                // The ribbons are drawn from the column-reduced points rather than the raw walk.
                DensePolyline::strokeWide(canvas, DensePolyline::columnExtremes(points), width, Qt::white);
            }
            double coverPen = 0, coverRibbons = 0;
            int solid = 0, missed = 0, stray = 0;
            for (int y = 0; y < 200; ++y) {
                for (int x = 0; x < 400; ++x) {
                    const int a = qAlpha(pen.pixel(x, y)), b = qAlpha(ribbons.pixel(x, y));
                    coverPen += a;
                    coverRibbons += b;
                    // solid counts pixels the pen covers almost fully; missed counts those the
                    // ribbons leave nearly bare, and stray counts the reverse.
                    solid += a > 200 ? 1 : 0;
                    missed += a > 200 && b < 60 ? 1 : 0;
                    stray += b > 200 && a < 60 ? 1 : 0;
                }
            }
            // A guard that the pen drew a real line, so the ratios below mean something.
            ASSERT_GT(solid, 1000) << line.name;
            // Total coverage may differ by 15%, and missed pixels must stay under 2% of the solid
            // ones.
            EXPECT_NEAR(coverRibbons / coverPen, 1.0, 0.15) << line.name << " " << width;
            EXPECT_LT(missed, solid / 50) << line.name << " " << width;
            // Miter joints reach a little past the pen's round ones where the walk turns sharply.
            EXPECT_LT(stray, solid / 25) << line.name << " " << width;
        }
    }
}

// The dense line's columns follow the device's pixels under a translation and on a device of
// two pixels per point, and a scaled painter still gets the stroke: each covers what the pen does.
TEST(DensePolyline, ADenseLineFollowsThePaintersTranslationAndPixelRatio) {
    const struct {
        const char* name;
        double ratio;
        QTransform transform;
    } cases[] = {
        {"translated by fractions", 1, QTransform::fromTranslate(10.5, -20.25)},
        {"two pixels per point", 2, QTransform::fromTranslate(3, 4)},
        {"scaled", 1, QTransform::fromScale(1.5, 1.5)},
    };
    const std::vector<QPointF> points = walk(2000, 390);
    for (const auto& c : cases) {
        // Both strokes are painted on identically set up images, so only the stroking differs.
        auto paint = [&](auto stroke) {
            // At ratio 2 the image has 800 by 400 device pixels for the same 400 by 200 logical
            // area.
            QImage image(int(400 * c.ratio), int(200 * c.ratio), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.ratio);
            image.fill(Qt::transparent);
            QPainter canvas(&image);
            canvas.setRenderHint(QPainter::Antialiasing);
            canvas.setTransform(c.transform);
            stroke(canvas);
            return image;
        };
        const QImage pen = paint([&](QPainter& canvas) {
            QPen stroke(Qt::white, 2);
            stroke.setCapStyle(Qt::FlatCap);
            stroke.setJoinStyle(Qt::RoundJoin);
            canvas.setPen(stroke);
            canvas.drawPolyline(points.data(), int(points.size()));
        });
        const QImage ours = paint([&](QPainter& canvas) {
            DensePolyline::strokeWide(canvas, DensePolyline::columnExtremes(points), 2, Qt::white);
        });
        double coverPen = 0, coverOurs = 0;
        int solid = 0, missed = 0;
        // The loops run over device pixels, not logical ones.
        for (int y = 0; y < pen.height(); ++y) {
            for (int x = 0; x < pen.width(); ++x) {
                const int a = qAlpha(pen.pixel(x, y)), b = qAlpha(ours.pixel(x, y));
                coverPen += a;
                coverOurs += b;
                solid += a > 200 ? 1 : 0;
                missed += a > 200 && b < 60 ? 1 : 0;
            }
        }
        // Each case needs more than 300 solid pixels before coverage is compared.
        ASSERT_GT(solid, 300) << c.name;
        EXPECT_NEAR(coverOurs / coverPen, 1.0, 0.15) << c.name;
        EXPECT_LT(missed, solid / 50) << c.name;
    }
}

// The area between two walks, the upper left to right and the lower back, filled by columns
// covers what the painter's antialiased fill covers; an outline of a few long edges is left to
// the painter.
TEST(DensePolyline, ADenseBandFillsWhatThePainterFills) {
    std::vector<QPointF> band = walk(2000, 390);
    const std::vector<QPointF> upper = band;
    // The lower edge runs back from right to left, 25 plus or minus 10 pixels below the upper,
    // closing a band between 15 and 35 pixels high.
    for (auto it = upper.rbegin(); it != upper.rend(); ++it) band.emplace_back(it->x(), it->y() + 25 + 10 * std::sin(it->x() / 20));
    const QColor colour(33, 150, 243, 120);
    QImage painter = blank(), ours = blank();
    {
        QPainter canvas(&painter);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(colour);
        canvas.drawPolygon(band.data(), int(band.size()));
    }
    {
        QPainter canvas(&ours);
        canvas.setRenderHint(QPainter::Antialiasing);
        // fillDense returns true when it filled the band by columns; for the rectangle of four
        // long edges it returns false, leaving that fill to the painter.
        ASSERT_TRUE(DensePolyline::fillDense(canvas, band, colour));
        EXPECT_FALSE(DensePolyline::fillDense(canvas, {{10, 10}, {390, 10}, {390, 50}, {10, 50}}, colour));
    }
    double coverPainter = 0, coverOurs = 0;
    int differ = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 400; ++x) {
            const int a = qAlpha(painter.pixel(x, y)), b = qAlpha(ours.pixel(x, y));
            coverPainter += a;
            coverOurs += b;
            differ += std::abs(a - b) > 40 ? 1 : 0;
        }
    }
    // A guard that the painter's fill is substantial: more than an average alpha of 100 over 390
    // columns of 20 rows.
    ASSERT_GT(coverPainter, 390 * 20 * 100);
    // Coverage must agree within 2%, and fewer than two pixels per column may differ by more than
    // 40 in alpha.
    EXPECT_NEAR(coverOurs / coverPainter, 1.0, 0.02);
    EXPECT_LT(differ, 390 * 2);
    // Row 5 lies above both the band, whose walk is clamped at 10, and the rectangle, so it must
    // stay fully transparent.
    EXPECT_EQ(ours.pixel(200, 5), 0u);
}

// Dense lines and outlines far outside the device, or of heights beyond any pixel, paint
// only what lies on it.
TEST(DensePolyline, FarCoordinatesPaintOnlyWhatLiesOnTheDevice) {
    QImage image = blank();
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing);
    // Shifting x by 1e12 either way puts every point far off the device; nothing from these shapes
    // may land on it.
    for (double shift : {1e12, -1e12}) {
        std::vector<QPointF> far = walk(2000, 390);
        for (QPointF& p : far) p.rx() += shift;
        DensePolyline::strokeWide(canvas, far, 2, Qt::white);
        std::vector<QPointF> band = far;
        for (auto it = far.rbegin(); it != far.rend(); ++it) band.emplace_back(it->x(), it->y() + 20);
        DensePolyline::fillDense(canvas, band, Qt::white);
    }
    std::vector<QPointF> tall = walk(2000, 390);
    // Even-indexed points go to -1e300 where the index is a multiple of 4 and to +1e300 otherwise,
    // so each segment between them crosses the whole height.
    for (size_t i = 0; i < tall.size(); i += 2) tall[i].ry() = i % 4 ? 1e300 : -1e300;
    DensePolyline::strokeWide(canvas, tall, 2, Qt::white);
    std::vector<QPointF> tallBand = tall;
    // The band's lower edge mirrors the tall line's y, so the band too reaches past both the top
    // and the bottom.
    for (auto it = tall.rbegin(); it != tall.rend(); ++it) tallBand.emplace_back(it->x(), -it->y());
    DensePolyline::fillDense(canvas, tallBand, Qt::white);
    // Ending the painter finishes the painting before the pixels are read.
    canvas.end();
    // Every seventh column of the top and bottom rows: inside the walk's 390 pixels the tall line
    // and band cover them fully, and beyond it nothing is painted, far-shifted shapes included.
    for (int x = 0; x < 400; x += 7) {
        EXPECT_EQ(qAlpha(image.pixel(x, 0)), x < 390 ? 255 : 0) << x;
        EXPECT_EQ(qAlpha(image.pixel(x, 199)), x < 390 ? 255 : 0) << x;
    }
}

// The NaN splits the first line into two segments with no stroke across the gap.
TEST(DensePolyline, ABreakLeavesAGapAndAFewPointsStillDraw) {
    QImage image = blank();
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing);
    DensePolyline::strokeWide(canvas, {{10, 50}, {100, 50}, {nan, nan}, {300, 50}, {390, 50}}, 4, Qt::white);
    DensePolyline::strokeWide(canvas, {{10, 150}, {20, 150}}, 4, Qt::white);
    DensePolyline::strokeWide(canvas, {{10, 180}}, 4, Qt::white);  // one point: nothing
    canvas.end();
    EXPECT_EQ(qAlpha(image.pixel(50, 50)), 255);
    EXPECT_EQ(qAlpha(image.pixel(350, 50)), 255);
    // x 200 lies between the segment ending at 100 and the one starting at 300.
    EXPECT_EQ(qAlpha(image.pixel(200, 50)), 0);
    // A 4-wide stroke along y 150 covers row 149 but not row 154.
    EXPECT_EQ(qAlpha(image.pixel(15, 149)), 255);
    EXPECT_EQ(qAlpha(image.pixel(15, 154)), 0);
    EXPECT_EQ(qAlpha(image.pixel(10, 180)), 0);
}

}  // namespace
}  // namespace zt
