/*
 * Draws the branch lines of an open group's children from a list of row centres. The static
 * helpers compute the centres and the drawing's size for n rows of height h. branches turns each
 * centre into one path, and paint strokes them all with a round-capped pen. shouldRepaint compares
 * only the geometry.
 */
#include "presentation/widgets/side_bar/HierarchyLinePainter.h"

#include <QPainter>

namespace zt {

HierarchyLinePainter::HierarchyLinePainter(std::vector<double> centres, double height, double lineX, QColor color,
                                           double strokeWidth)
    : centres_(std::move(centres)), height_(height), lineX_(lineX), color_(color), strokeWidth_(strokeWidth) {}

std::vector<double> HierarchyLinePainter::childCentres(int count, double height) {
    std::vector<double> centres;
    // Example, h 40: the centres are 24, 68 and 112.
    for (int k = 0; k < count; ++k) centres.push_back(height / 2 + 4 + k * (height + 4));
    return centres;
}

QSizeF HierarchyLinePainter::drawingSize(int count, double height) {
    // Example, n 3 and h 40: 20 + 4 + 3 × 44 = 156 high.
    return {200, height / 2 + 4 + count * (height + 4)};
}

std::vector<QPainterPath> HierarchyLinePainter::branches() const {
    std::vector<QPainterPath> paths;
    const double x = lineX_;
    for (double y : centres_) {
        // Starts 20 above the centre and runs straight down to 5 above it. The quadratic curve,
        // with its control point at the corner, turns the line to horizontal, and it ends 12 to
        // the right.
        QPainterPath path(QPointF(x, y - 20));
        path.lineTo(x, y - 5);
        path.quadTo(QPointF(x, y), QPointF(x + 5, y));
        path.lineTo(x + 12, y);
        paths.push_back(path);
    }
    return paths;
}

void HierarchyLinePainter::paint(QPainter& painter) const {
    // save and restore leave the caller's painter state as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, strokeWidth_);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const QPainterPath& path : branches()) painter.drawPath(path);
    painter.restore();
}

bool HierarchyLinePainter::shouldRepaint(const HierarchyLinePainter& old) const {
    // Colour and stroke width are not compared, so a change in only those returns false.
    return centres_ != old.centres_ || height_ != old.height_ || lineX_ != old.lineX_;
}

}  // namespace zt
