#pragma once

#include <QColor>
#include <QPainterPath>
#include <QSizeF>
#include <vector>

class QPainter;

namespace zt {

// The branch lines of an open group's children: one vertical stroke down to each child's
// centre, a small curve, then a short stroke towards the child.
class HierarchyLinePainter {
public:
    HierarchyLinePainter(std::vector<double> centres, double height, double lineX, QColor color = QColor::fromRgba(0x40666666),
                         double strokeWidth = 0.5);

    // The centres of n children rows of the given height: h / 2 + 4 + k * (h + 4).
    static std::vector<double> childCentres(int count, double height);
    // The drawing's size for n children: 200 wide, h / 2 + 4 + n * (h + 4) high.
    static QSizeF drawingSize(int count, double height);

    const std::vector<double>& centres() const { return centres_; }
    double lineX() const { return lineX_; }
    // One path per child, from (x, y - 20) to (x + 12, y).
    std::vector<QPainterPath> branches() const;
    void paint(QPainter& painter) const;
    bool shouldRepaint(const HierarchyLinePainter& old) const;

private:
    std::vector<double> centres_;
    double height_;
    double lineX_;
    QColor color_;
    double strokeWidth_;
};

}  // namespace zt
