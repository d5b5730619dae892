#include "presentation/widgets/tradingwidget/indicatorsengine/DensePolyline.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zt::DensePolyline {

namespace {

bool finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Segments per ribbon: one outline of thousands of points costs far more to fill.
constexpr size_t ribbonSegments = 64;

// The unit normal of the segment from a to b, or none for a segment of no length.
QPointF normalOf(const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    if (!(length > 0)) return {};
    return {-d.y() / length, d.x() / length};
}

// Fills one unbroken run [begin, end) of finite points as ribbons.
void strokeRun(QPainter& canvas, const QPointF* begin, const QPointF* end, double half) {
    const size_t n = size_t(end - begin);
    if (n < 2) return;
    // The offset at each point: along the mean of its segments' normals, as long as a miter
    // joint needs (so the line keeps its width where it turns), at most twice as long.
    std::vector<QPointF> offsets(n);
    QPointF previous = normalOf(begin[0], begin[1]);
    for (size_t i = 0; i < n; ++i) {
        const QPointF next = i + 1 < n ? normalOf(begin[i], begin[i + 1]) : previous;
        const QPointF sum = previous + next;
        const double length = std::hypot(sum.x(), sum.y());  // 2 cos of half the turn
        if (length > 1e-9) offsets[i] = sum / length * (half * std::min(2.0, 2.0 / length));
        else offsets[i] = (next.isNull() ? previous : next) * half;
        if (!next.isNull()) previous = next;
    }
    std::vector<QPointF> outline;
    outline.reserve(2 * (ribbonSegments + 1));
    for (size_t start = 0; start + 1 < n; start += ribbonSegments) {
        const size_t stop = std::min(n, start + ribbonSegments + 1);
        outline.clear();
        for (size_t i = start; i < stop; ++i) outline.push_back(begin[i] + offsets[i]);
        for (size_t i = stop; i-- > start;) outline.push_back(begin[i] - offsets[i]);
        canvas.drawPolygon(outline.data(), int(outline.size()), Qt::WindingFill);
    }
}

}  // namespace

std::vector<QPointF> columnExtremes(const std::vector<QPointF>& points) {
    std::vector<QPointF> out;
    out.reserve(points.size());
    size_t i = 0;
    while (i < points.size()) {
        if (!finite(points[i])) {
            out.push_back(points[i++]);
            continue;
        }
        const double column = std::floor(points[i].x());
        size_t j = i, lowest = i, highest = i;
        while (j < points.size() && finite(points[j]) && std::floor(points[j].x()) == column) {
            if (points[j].y() < points[lowest].y()) lowest = j;
            if (points[j].y() > points[highest].y()) highest = j;
            ++j;
        }
        // The four indices never decrease: each is kept once.
        size_t kept = i;
        out.push_back(points[i]);
        for (size_t k : {std::min(lowest, highest), std::max(lowest, highest), j - 1}) {
            if (k == kept) continue;
            out.push_back(points[k]);
            kept = k;
        }
        i = j;
    }
    return out;
}

void strokeWide(QPainter& canvas, const std::vector<QPointF>& points, double width, const QColor& color) {
    canvas.save();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    const QPointF* run = points.data();
    const QPointF* end = points.data() + points.size();
    for (const QPointF* p = run; p != end; ++p) {
        if (finite(*p)) continue;
        strokeRun(canvas, run, p, width / 2);
        run = p + 1;
    }
    strokeRun(canvas, run, end, width / 2);
    canvas.restore();
}

}  // namespace zt::DensePolyline
