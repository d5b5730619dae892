#include "presentation/widgets/tradingwidget/indicatorsengine/DensePolyline.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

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

// Whether the points go left to right (x never decreasing) with at least one point per two
// pixel columns, as a series over many candles does.
bool isDenseSeries(const QPointF* begin, size_t n) {
    for (size_t i = 1; i < n; ++i)
        if (begin[i].x() < begin[i - 1].x()) return false;
    const double span = begin[n - 1].x() - begin[0].x();
    return span > 0 && span <= 2.0 * double(n);
}

// Widens [top, bottom] to the heights that the segment a-b, stroked half wide, covers on the
// vertical line at x. The stroke holds the points within half of the segment: at an offset t
// from x it reaches from the segment's height at t minus sqrt(half² - t²) to that height plus
// it. Both are convex (concave) in t, with their extremes at -(+) s·half / sqrt(1 + s²) for the
// slope s, or at the nearer end of the part of the segment within half of x.
void coverAt(double x, const QPointF& a, const QPointF& b, double half, double& top, double& bottom) {
    const double left = std::max(a.x(), x - half) - x, right = std::min(b.x(), x + half) - x;
    if (left > right) return;
    auto reach = [half](double t) { return std::sqrt(std::max(0.0, half * half - t * t)); };
    const double dx = b.x() - a.x();
    if (!(dx > 1e-9)) {
        top = std::min(top, std::min(a.y(), b.y()) - reach(left));
        bottom = std::max(bottom, std::max(a.y(), b.y()) + reach(left));
        return;
    }
    const double slope = (b.y() - a.y()) / dx;
    const double turn = slope * half / std::sqrt(1 + slope * slope);
    auto heightAt = [&](double t) { return a.y() + slope * (x + t - a.x()); };
    const double up = std::clamp(-turn, left, right), down = std::clamp(turn, left, right);
    top = std::min(top, heightAt(up) - reach(up));
    bottom = std::max(bottom, heightAt(down) + reach(down));
}

// Paints a dense left-to-right run column by column of device pixels: in each column the heights
// the stroke covers at a quarter, the middle and three quarters of the part of the column the
// run spans, as a vertical bar whose end pixels take the share of them it covers, and the
// share of the column the run spans. The bars are set into an image of the run painted once.
// Only a painter that does no more than translate can take it; none is painted otherwise.
bool fillColumns(QPainter& canvas, const QPointF* begin, size_t n, double half, const QColor& color) {
    if (canvas.transform().type() > QTransform::TxTranslate || !canvas.device()) return false;
    const double ratio = canvas.device()->devicePixelRatio();
    const QPointF shift(canvas.transform().dx(), canvas.transform().dy());
    // Device pixels of the translated painter, within its device.
    const double columns = canvas.device()->width() * ratio, rows = canvas.device()->height() * ratio;
    std::vector<QPointF> points(n);
    for (size_t i = 0; i < n; ++i) points[i] = (begin[i] + shift) * ratio;
    half *= ratio;
    const double first = points[0].x(), last = points[n - 1].x();
    const int left = int(std::max(0.0, std::floor(first - 1))), right = int(std::min(columns, std::ceil(last + 1)));
    if (left >= right) return true;
    struct Bar { double top, bottom, cover; };
    std::vector<Bar> bars(size_t(right - left), Bar{0, 0, 0});
    double lowest = rows, highest = 0;
    size_t from = 0;  // the first segment that may reach the column
    for (int c = left; c < right; ++c) {
        const double a = std::max(first, double(c)), b = std::min(last, double(c + 1));
        if (!(b > a)) continue;
        while (from + 2 < n && points[from + 1].x() < a - half) ++from;
        double top = std::numeric_limits<double>::infinity(), bottom = -top;
        for (size_t k = from; k + 1 < n && points[k].x() <= b + half; ++k)
            for (double at : {a + (b - a) * 0.25, (a + b) / 2, a + (b - a) * 0.75})
                coverAt(at, points[k], points[k + 1], half, top, bottom);
        top = std::max(top, -1.0);
        bottom = std::min(bottom, rows + 1);
        if (!(bottom > top)) continue;
        bars[size_t(c - left)] = {top, bottom, b - a};
        lowest = std::min(lowest, top);
        highest = std::max(highest, bottom);
    }
    const int y0 = int(std::floor(std::max(0.0, lowest))), y1 = int(std::ceil(std::min(rows, highest)));
    if (y0 >= y1) return true;
    QImage image(right - left, y1 - y0, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const QRgb opaque = color.rgba();
    auto shade = [opaque](double share) {
        const int alpha = int(std::lround(qAlpha(opaque) * std::clamp(share, 0.0, 1.0)));
        return qPremultiply(qRgba(qRed(opaque), qGreen(opaque), qBlue(opaque), alpha));
    };
    for (int c = left; c < right; ++c) {
        const Bar& bar = bars[size_t(c - left)];
        if (!(bar.cover > 0)) continue;
        const double top = std::max(bar.top, double(y0)), bottom = std::min(bar.bottom, double(y1));
        for (int row = int(std::floor(top)); row < bottom && row < y1; ++row) {
            const double share = std::min(bottom, row + 1.0) - std::max(top, double(row));
            reinterpret_cast<QRgb*>(bits + (row - y0) * stride)[c - left] = shade(share * bar.cover);
        }
    }
    image.setDevicePixelRatio(ratio);
    canvas.drawImage(QPointF(left, y0) / ratio - shift, image);
    return true;
}

// Fills one unbroken run [begin, end) of finite points: in columns when dense, else as ribbons.
void strokeRun(QPainter& canvas, const QPointF* begin, const QPointF* end, double half, const QColor& color) {
    const size_t n = size_t(end - begin);
    if (n < 2) return;
    if (isDenseSeries(begin, n) && fillColumns(canvas, begin, n, half, color)) return;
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
        strokeRun(canvas, run, p, width / 2, color);
        run = p + 1;
    }
    strokeRun(canvas, run, end, width / 2, color);
    canvas.restore();
}

}  // namespace zt::DensePolyline
