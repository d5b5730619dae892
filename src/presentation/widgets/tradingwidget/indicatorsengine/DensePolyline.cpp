#include "presentation/widgets/tradingwidget/indicatorsengine/DensePolyline.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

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

// Whether the points go left to right (x never decreasing) over some width, as a series over
// candles does, however many candles a pixel column holds.
bool isForwardSeries(const QPointF* begin, size_t n) {
    for (size_t i = 1; i < n; ++i)
        if (begin[i].x() < begin[i - 1].x()) return false;
    return begin[n - 1].x() > begin[0].x();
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
    const double turn = std::isfinite(slope * slope) ? slope * half / std::sqrt(1 + slope * slope) : std::copysign(half, slope);
    auto heightAt = [&](double t) { return a.y() + slope * (x + t - a.x()); };
    const double up = std::clamp(-turn, left, right), down = std::clamp(turn, left, right);
    top = std::min(top, heightAt(up) - reach(up));
    bottom = std::max(bottom, heightAt(down) + reach(down));
}

// The device pixels of a painter that does no more than translate: its translation, its
// pixels per point and its device's size in pixels.
struct DeviceGrid {
    double ratio;
    QPointF shift;
    double columns, rows;

    QPointF map(const QPointF& p) const { return (p + shift) * ratio; }
};

std::optional<DeviceGrid> deviceGrid(const QPainter& canvas) {
    if (canvas.transform().type() > QTransform::TxTranslate || !canvas.device()) return std::nullopt;
    const double ratio = canvas.device()->devicePixelRatio();
    return DeviceGrid{ratio, QPointF(canvas.transform().dx(), canvas.transform().dy()),
                      canvas.device()->width() * ratio, canvas.device()->height() * ratio};
}

// A part of a device pixel column, from top to bottom, that takes the share of the colour's alpha.
struct Span {
    int column;
    double top, bottom, share;
};

// The nearest whole number to an alpha in [0, 255], halves away from zero as lround gives it,
// without a call into the maths library for each pixel.
int roundedAlpha(double value) {
    const int whole = int(value);
    return value - whole >= 0.5 ? whole + 1 : whole;
}

// Columns of device pixels set into one image each time: a line that travels the height of the
// pane then blends only the rows around it, band by band.
constexpr int bandColumns = 64;

// Sets the spans into images of bands of columns and paints them: each pixel takes the colour
// with the alpha of the part of it a span covers (the larger where two spans meet in one pixel).
// The spans come column by column.
void paintSpans(QPainter& canvas, const DeviceGrid& grid, const std::vector<Span>& spans, const QColor& color) {
    const QRgb opaque = color.rgba();
    // The colour premultiplied at each alpha, made once for the thousands of pixels of a line.
    std::array<QRgb, 256> premultiplied;
    for (int alpha = 0; alpha < 256; ++alpha)
        premultiplied[size_t(alpha)] = qPremultiply(qRgba(qRed(opaque), qGreen(opaque), qBlue(opaque), alpha));
    std::vector<QRgb> bits;  // one band's pixels, reused from band to band
    for (size_t first = 0, last = 0; first < spans.size(); first = last) {
        const int left = spans[first].column;
        int right = left + 1;
        double lowest = grid.rows, highest = 0;
        for (last = first; last < spans.size() && spans[last].column >= left && spans[last].column < left + bandColumns;
             ++last) {
            right = std::max(right, spans[last].column + 1);
            lowest = std::min(lowest, spans[last].top);
            highest = std::max(highest, spans[last].bottom);
        }
        const int y0 = int(std::floor(std::max(0.0, lowest))), y1 = int(std::ceil(std::min(grid.rows, highest)));
        if (y0 >= y1) continue;
        const int width = right - left;
        bits.assign(size_t(width) * size_t(y1 - y0), 0u);
        for (size_t i = first; i < last; ++i) {
            const Span& span = spans[i];
            const double top = std::max(span.top, double(y0)), bottom = std::min(span.bottom, double(y1));
            for (int row = int(std::floor(top)); row < bottom; ++row) {
                const double share = (std::min(bottom, row + 1.0) - std::max(top, double(row))) * span.share;
                const int alpha = roundedAlpha(qAlpha(opaque) * std::clamp(share, 0.0, 1.0));
                QRgb& pixel = bits[size_t(row - y0) * size_t(width) + size_t(span.column - left)];
                if (alpha > qAlpha(pixel)) pixel = premultiplied[size_t(alpha)];
            }
        }
        QImage image(reinterpret_cast<const uchar*>(bits.data()), width, y1 - y0, qsizetype(width) * 4,
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(grid.ratio);
        canvas.drawImage(QPointF(left, y0) / grid.ratio - grid.shift, image);
    }
}

// Paints a left-to-right run column by column of device pixels: in each column the heights the
// stroke covers at a quarter, the middle and three quarters of the part of the column the run
// spans (at the middle alone when the run has fewer points than half its columns: a steep
// segment then covers the height it crosses in the column, not more), as a span whose end
// pixels take the share of them it covers, and the share of the column the run spans. False,
// painting nothing, for a painter that does more than translate.
bool fillColumns(QPainter& canvas, const QPointF* begin, size_t n, double half, const QColor& color) {
    const std::optional<DeviceGrid> grid = deviceGrid(canvas);
    if (!grid) return false;
    std::vector<QPointF> points(n);
    for (size_t i = 0; i < n; ++i) points[i] = grid->map(begin[i]);
    half *= grid->ratio;
    const double first = points[0].x(), last = points[n - 1].x();
    const int left = int(std::clamp(std::floor(first), 0.0, grid->columns));
    const int right = int(std::clamp(std::ceil(last), 0.0, grid->columns));
    std::vector<Span> spans;
    spans.reserve(size_t(std::max(0, right - left)));
    size_t from = 0;  // the first segment that may reach the column
    const bool dense = last - first <= 2.0 * double(n);
    for (int c = left; c < right; ++c) {
        const double a = std::max(first, double(c)), b = std::min(last, double(c + 1));
        if (!(b > a)) continue;
        while (from + 2 < n && points[from + 1].x() < a - half) ++from;
        double top = std::numeric_limits<double>::infinity(), bottom = -top;
        for (size_t k = from; k + 1 < n && points[k].x() <= b + half; ++k)
            for (double at : {a + (b - a) * 0.25, (a + b) / 2, a + (b - a) * 0.75})
                if (dense || at == (a + b) / 2) coverAt(at, points[k], points[k + 1], half, top, bottom);
        top = std::max(top, -1.0);
        bottom = std::min(bottom, grid->rows + 1);
        if (bottom > top) spans.push_back({c, top, bottom, b - a});
    }
    paintSpans(canvas, *grid, spans, color);
    return true;
}

// Fills one unbroken run [begin, end) of finite points: in columns when it goes left to right,
// else as ribbons.
void strokeRun(QPainter& canvas, const QPointF* begin, const QPointF* end, double half, const QColor& color) {
    const size_t n = size_t(end - begin);
    if (n < 2) return;
    if (isForwardSeries(begin, n) && fillColumns(canvas, begin, n, half, color)) return;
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

bool fillDense(QPainter& canvas, const std::vector<QPointF>& points, const QColor& color) {
    const size_t n = points.size();
    if (n < 3 || !std::all_of(points.begin(), points.end(), finite)) return false;
    const std::optional<DeviceGrid> grid = deviceGrid(canvas);
    if (!grid) return false;
    // Coordinates a billion pixels away move nothing on the device, and their differences stay
    // finite (a crossing's height is never NaN).
    constexpr double far = 1e9;
    std::vector<QPointF> mapped(n);
    for (size_t i = 0; i < n; ++i) {
        const QPointF p = grid->map(points[i]);
        mapped[i] = QPointF(std::clamp(p.x(), -far, far), std::clamp(p.y(), -far, far));
    }
    // The columns whose middle each edge crosses, left end included and right end not.
    auto columnsOf = [&](const QPointF& a, const QPointF& b) {
        const double low = std::clamp(std::min(a.x(), b.x()), 0.0, grid->columns);
        const double high = std::clamp(std::max(a.x(), b.x()), 0.0, grid->columns);
        return std::pair<int, int>(int(std::ceil(low - 0.5)), int(std::ceil(high - 0.5)));
    };
    double crossings = 0, outline = 0;
    for (size_t i = 0; i < n; ++i) {
        const QPointF a = mapped[i], b = mapped[(i + 1) % n];
        const auto [from, to] = columnsOf(a, b);
        crossings += std::max(0, to - from);
        outline += std::max(0.0, std::ceil(std::max(a.x(), b.x()) - 0.5) - std::ceil(std::min(a.x(), b.x()) - 0.5));
    }
    // A dense outline has at least two points for each column middle it crosses, told from the
    // whole outline: a canvas that is a window into a picture fills as the picture does.
    if (crossings == 0 || 2 * outline > double(n)) return false;
    std::vector<std::pair<int, double>> at;  // column and height of each crossing
    at.reserve(size_t(crossings));
    for (size_t i = 0; i < n; ++i) {
        const QPointF a = mapped[i], b = mapped[(i + 1) % n];
        const auto [from, to] = columnsOf(a, b);
        for (int c = from; c < to; ++c) at.emplace_back(c, a.y() + (b.y() - a.y()) * (c + 0.5 - a.x()) / (b.x() - a.x()));
    }
    std::sort(at.begin(), at.end());
    std::vector<Span> spans;
    spans.reserve(at.size() / 2);
    for (size_t i = 0; i + 1 < at.size(); ++i) {
        if (at[i + 1].first != at[i].first) continue;
        spans.push_back({at[i].first, std::max(at[i].second, -1.0), std::min(at[i + 1].second, grid->rows + 1), 1.0});
        ++i;  // inside from the first crossing of a pair to the second
    }
    paintSpans(canvas, *grid, spans, color);
    return true;
}

void strokeWide(QPainter& canvas, const std::vector<QPointF>& points, double width, const QColor& color) {
    strokeWide(canvas, points.data(), points.data() + points.size(), width, color);
}

void strokeWide(QPainter& canvas, const QPointF* begin, const QPointF* end, double width, const QColor& color) {
    canvas.save();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    const QPointF* run = begin;
    for (const QPointF* p = run; p != end; ++p) {
        if (finite(*p)) continue;
        strokeRun(canvas, run, p, width / 2, color);
        run = p + 1;
    }
    strokeRun(canvas, run, end, width / 2, color);
    canvas.restore();
}

}  // namespace zt::DensePolyline
