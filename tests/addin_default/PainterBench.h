#pragma once

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>

#include "ToolTestSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"
#include "presentation/widgets/tradingwidget/ChartViewFixture.h"

namespace zt::test {

// A tool bench whose drawings are painted alone on a black canvas of the pane's size, so that
// pixel checks see only the painter's work.
struct PainterBench : ToolBench {
    QImage paint(DrawingCommand& command, DrawingCommandPainter& painter) {
        QImage image(static_cast<int>(chart->width), static_cast<int>(pane.height), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter canvas(&image);
        painter.draw(command, canvas, *chart, pane);
        canvas.end();
        return image;
    }
    template <typename T>
    std::shared_ptr<T> placed(std::initializer_list<QPointF> at) {
        auto command = tool<T>();
        presses(*command, at);
        return command;
    }
};

// Whether some pixel of the square of the given half-size around (x, y) has the colour.
inline bool anyNear(const QImage& image, int x, int y, QColor color, int half = 1, int tolerance = 40) {
    for (int dx = -half; dx <= half; ++dx)
        for (int dy = -half; dy <= half; ++dy)
            if (image.valid(x + dx, y + dy) && near(image.pixelColor(x + dx, y + dy), color, tolerance)) return true;
    return false;
}

// Whether a pixel of the 3 × 3 square around (x, y) matches: for thin smoothed lines, whose
// pixels blend with what lies below.
inline bool around(const QImage& image, int x, int y, const std::function<bool(QColor)>& match) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (image.valid(x + dx, y + dy) && match(image.pixelColor(x + dx, y + dy))) return true;
    return false;
}
inline bool greenish(QColor c) { return c.green() > 90 && c.green() > c.red() + 40 && c.green() > c.blue() + 40; }
inline bool magentaish(QColor c) { return c.red() > 90 && c.blue() > 90 && c.green() + 40 < std::min(c.red(), c.blue()); }

// The bounds of the pixels that differ from black by more than the threshold.
inline QRect paintedBounds(const QImage& image, const QRect& within, int threshold = 30) {
    QRect bounds;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() > threshold) bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

}  // namespace zt::test
