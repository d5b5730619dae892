/*
 * Checks how DrawingCommandPainter::drawAnchors paints a drawing's handles by drawing a test
 * line's three handles into a small image and reading back its pixels. paintHandles builds the
 * sub-window and the line, sets the path and handle statuses, and paints through a painter whose
 * own draw does nothing, so only handles reach the image. Each case of the status test also saves
 * a fourfold enlarged copy under a screenshots folder for viewing. The colour checks measure
 * against the background, so the same checks hold on both themes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include "models/addin/AddinTestSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {
namespace {

using test::DrawingCommandTestLine;

// Paints nothing of its own, so any pixel that differs from the background comes from drawAnchors;
// it answers with the test line's class name.
struct NoPicture : DrawingCommandPainter {
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandTestLine::name); }
    void draw(DrawingCommand&, QPainter&, ChartingSnapshot&, const SubWindowSnapshot&) override {}
};

const QColor darkBackground(0x13, 0x17, 0x22);
const QColor lightBackground(Qt::white);

// A 200 × 100 sub-window (x = time / 1000, y = 100 - 2 × (price - 100)) with three handles at
// pixel centres: a free one at (40.5, 50.5), a vertical one at (100.5, 50.5) and a horizontal
// one at (160.5, 50.5).
QImage paintHandles(AnchorPathStatus status, bool dark, AnchorPointStatus grabbed = AnchorPointStatus::none) {
    SubWindowSnapshot s = test::subWindow();
    s.height = 100;
    s.darkTheme = dark;
    DrawingCommandTestLine line;
    // Solves the y mapping for y = 50.5: price = 100 + 49.5 / 2 = 124.75, and 100 - 2 × (124.75 -
    // 100) = 50.5, so all three handles sit on the middle pixel row.
    const double price = 100 + (100 - 50.5) / 2;
    line.anchorPath().addPoint(40500, price);
    line.anchorPath().addPoint(100500, price, AnchorPointType::vertical);
    // Only the horizontal handle takes the given point status; the test without hover or selection
    // grabs it to show that even a grabbed handle draws nothing.
    line.anchorPath().addPoint(160500, price, AnchorPointType::horizontal)->status = grabbed;
    line.anchorPath().status = status;

    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(dark ? darkBackground : lightBackground);
    QPainter canvas(&image);
    NoPicture().drawAnchors(line, canvas, s);
    // Painting is ended before the image is returned, so the QPainter is no longer active on it.
    canvas.end();
    return image;
}

void saveForReview(const QImage& image, const QString& name) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    // Fast scaling turns each pixel into a 4 × 4 block with no smoothing, so the saved file shows
    // the exact pixels the test checks.
    image.scaled(image.size() * 4, Qt::KeepAspectRatio, Qt::FastTransformation)
        .save(folder + QStringLiteral("/drawing_anchors_") + name + QStringLiteral(".png"));
}

// Whether an antialiased pixel of a 1-pixel outline leans clearly to the colour (over the
// background b).
bool isRed(const QColor& c, const QColor&) { return c.red() - c.green() > 60 && c.red() - c.blue() > 60; }
// Each channel must exceed the background's by more than 80: over the dark background that means
// red above 99, green above 103 and blue above 114, and over white no pixel can pass.
bool isWhite(const QColor& c, const QColor& b) { return c.red() > b.red() + 80 && c.green() > b.green() + 80 && c.blue() > b.blue() + 80; }
// The mirror of isWhite: over white, each channel must stay below 175.
bool isBlack(const QColor& c, const QColor& b) { return c.red() < b.red() - 80 && c.green() < b.green() - 80 && c.blue() < b.blue() - 80; }

TEST(DrawAnchors, HandlesShowTheStatusOfTheDrawing) {
    struct Case {
        const char* name;
        AnchorPathStatus status;
        bool dark;
        std::function<bool(const QColor&, const QColor&)> colour;
    };
    // Selection is red on both themes; hover is white over dark and black over light.
    const Case cases[] = {
        {"selected_dark", AnchorPathStatus::selected, true, isRed},
        {"selected_light", AnchorPathStatus::selected, false, isRed},
        {"hover_dark", AnchorPathStatus::hover, true, isWhite},
        {"hover_light", AnchorPathStatus::hover, false, isBlack},
    };
    for (const Case& c : cases) {
        const QImage image = paintHandles(c.status, c.dark);
        saveForReview(image, QString::fromLatin1(c.name));
        const QColor background = c.dark ? darkBackground : lightBackground;
        auto at = [&](int x, int y) { return image.pixelColor(x, y); };

        // The free handle: an 8 × 8 outline from (36.5, 46.5), rounded at its corners, not filled.
        for (const QPoint p : {QPoint(36, 50), QPoint(44, 50), QPoint(40, 46), QPoint(40, 54)})
            EXPECT_EQ(at(p.x(), p.y()).rgb(), (c.status == AnchorPathStatus::selected
                                                   ? DrawingCommandPainter::selectedAnchorColor
                                                   : (c.dark ? DrawingCommandPainter::hoverAnchorColorDark
                                                             : DrawingCommandPainter::hoverAnchorColorLight))
                                                  .rgb())
                << c.name << " edge " << p.x() << "," << p.y();
        // The handle's centre pixel (40, 50) keeps the background, so the square is only an
        // outline.
        EXPECT_EQ(at(40, 50), background) << c.name << ": not filled";
        // (36, 46) is the outline's top-left corner; rounding makes it differ from the edge
        // midpoint (36, 50).
        EXPECT_NE(at(36, 46), at(36, 50)) << c.name << ": rounded corner";

        // The edge handles: circles of radius 4, with no square around them.
        for (const int cx : {100, 160}) {
            // Pixel (cx - 4, 50) has its centre exactly 4 from the handle centre (cx + 0.5, 50.5);
            // the diagonal pixels, about 3.6 away, fall on the antialiased ring.
            for (const QPoint p : {QPoint(cx - 4, 50), QPoint(cx, 46), QPoint(cx - 2, 47), QPoint(cx + 2, 53)})
                EXPECT_TRUE(c.colour(at(p.x(), p.y()), background)) << c.name << " circle at " << p.x() << "," << p.y();
            // (cx + 4, 46) lies about 5.7 from the centre: inside where a square's corner would
            // be, but outside the circle.
            EXPECT_EQ(at(cx + 4, 46), background) << c.name << ": no square corner at " << cx;
            EXPECT_EQ(at(cx, 50), background) << c.name << ": not filled at " << cx;
        }
    }
}

TEST(DrawAnchors, NothingWithoutHoverOrSelection) {
    for (const bool dark : {true, false}) {
        // Even with a handle grabbed, a path whose status is none must leave every pixel exactly
        // as filled.
        const QImage image = paintHandles(AnchorPathStatus::none, dark, AnchorPointStatus::grabbed);
        QImage expected(200, 100, QImage::Format_ARGB32);
        expected.fill(dark ? darkBackground : lightBackground);
        EXPECT_EQ(image, expected) << "dark: " << dark;
    }
}

}  // namespace
}  // namespace zt
