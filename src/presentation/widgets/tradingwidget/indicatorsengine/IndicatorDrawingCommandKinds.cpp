#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorDrawingCommandKinds.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <map>
#include <typeinfo>
#include <optional>

#include "core/drawing/IconFonts.h"
#include "core/drawing/PainterHelper.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/DensePolyline.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorGlyphs.h"
#include "models/addin/SubWindowSnapshot.h"

namespace zt {

namespace {

QPen strokeOf(const IndicatorPaint& paint) {
    QPen pen(paint.qColor(), paint.strokeWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

bool strokes(const IndicatorPaint& paint) { return paint.strokeWidth > 0; }

// Whether a stroke changes what the canvas shows: one without colour laid over what is there
// (a script's invisible line that only widens the price scale) leaves every pixel as it was.
bool strokesOn(const IndicatorPaint& paint, const QPainter& canvas) {
    return strokes(paint) &&
           !(qAlpha(paint.color) == 0 && canvas.compositionMode() == QPainter::CompositionMode_SourceOver);
}

// Pixels beyond the chart area's edges whose histogram bars may still reach into it.
constexpr double kHistogramViewMargin = 40;

// Both prices count when the span reaches into the window: an end later than from, and an end
// not later than to.
void mergeSpan(double from, double to, double x1, double y1, double x2, double y2,
               IndicatorDrawingCommand::Extremes& extremes, void (*merge)(IndicatorDrawingCommand::Extremes&, double, double)) {
    if (!(x1 > from || x2 > from) || !(x1 <= to || x2 <= to)) return;
    if (std::isnan(y1) || std::isnan(y2)) {
        merge(extremes, std::nan(""), std::nan(""));
        return;
    }
    merge(extremes, std::min(y1, y2), std::max(y1, y2));
}

// Whether a box lies wholly outside the pane's chart area, which the canvas is clipped to: what
// could not show is not laid out (a script may mark every pivot of the loaded history).
bool outsideChartArea(const SubWindowSnapshot& snapshot, const QRectF& box) {
    const double height = std::max(snapshot.maxHeight, snapshot.height);
    return box.left() > snapshot.width || box.right() < 0 || box.top() > height || box.bottom() < 0;
}

// Whether a box lies wholly outside what the canvas's clip lets through: a part painted again
// for a live or a new bar lays out only what may show in it.
bool outsideClip(const QPainter& canvas, const QRectF& box) {
    if (!canvas.hasClipping() || canvas.transform().type() > QTransform::TxScale) return false;
    const QRectF clip = canvas.clipBoundingRect();
    return box.left() > clip.right() || box.right() < clip.left() || box.top() > clip.bottom() || box.bottom() < clip.top();
}

std::vector<QPointF> convertPoints(const IndicatorPixelMapping& mapping, SDKCoordinatesType type,
                                   const std::vector<QPointF>& points) {
    if (type == SDKCoordinatesType::screen) return points;
    std::vector<QPointF> out;
    out.reserve(points.size());
    for (const QPointF& p : points) out.push_back(mapping.point(p.x(), p.y()));
    return out;
}

// The box of the points, widened by `margin` on every side: what a stroke through them may
// touch, antialiased edges included. A point that is not finite makes it unknown, unless the
// stroke breaks there (`breaks`).
std::optional<QRectF> reachOf(const QPointF* begin, const QPointF* end, double margin, bool breaks = false) {
    double left = std::numeric_limits<double>::infinity(), top = left, right = -left, bottom = -left;
    for (const QPointF* p = begin; p != end; ++p) {
        if (!std::isfinite(p->x()) || !std::isfinite(p->y())) {
            if (breaks) continue;
            return std::nullopt;
        }
        left = std::min(left, p->x());
        right = std::max(right, p->x());
        top = std::min(top, p->y());
        bottom = std::max(bottom, p->y());
    }
    if (left > right) return QRectF();
    if (!std::isfinite(margin)) return std::nullopt;
    return QRectF(QPointF(left - margin, top - margin), QPointF(right + margin, bottom + margin));
}

// A stroke's width (twice half of it, as far as a wide line's joints reach), the antialiased
// pixel beyond it and one more for rounding.
double strokeMargin(const IndicatorPaint& paint) { return std::max(1.0, paint.strokeWidth) + 2; }


// The runs of indices at which two lists differ bit for bit, each from its first to one past its
// last, in order; what one list holds beyond the other is one run. Runs a few indices apart are one.
template <typename T>
std::vector<std::pair<size_t, size_t>> differingRuns(const std::vector<T>& a, const std::vector<T>& b) {
    constexpr size_t kBlock = 64, kJoin = 4;
    std::vector<std::pair<size_t, size_t>> runs;
    auto note = [&runs](size_t first, size_t end) {
        if (!runs.empty() && runs.back().second + kJoin >= first)
            runs.back().second = std::max(runs.back().second, end);
        else
            runs.emplace_back(first, end);
    };
    const size_t common = std::min(a.size(), b.size());
    for (size_t block = 0; block < common; block += kBlock) {
        const size_t n = std::min(kBlock, common - block);
        if (std::memcmp(a.data() + block, b.data() + block, n * sizeof(T)) == 0) continue;
        for (size_t i = block; i < block + n; ++i)
            if (std::memcmp(a.data() + i, b.data() + i, sizeof(T)) != 0) note(i, i + 1);
    }
    if (a.size() != b.size()) note(common, std::max(a.size(), b.size()));
    return runs;
}

bool sameIndicatorPaint(const IndicatorPaint& a, const IndicatorPaint& b) {
    return std::memcmp(&a.strokeWidth, &b.strokeWidth, sizeof(double)) == 0 && a.color == b.color;
}

bool sameIndicatorOffset(const std::optional<SDKOffset>& a, const std::optional<SDKOffset>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->dx == b->dx && a->dy == b->dy && a->coordinatesType == b->coordinatesType);
}

// Whether the times of the points from `from` on are finite and never decrease.
bool forwardFrom(const std::vector<QPointF>& points, size_t from) {
    for (size_t i = from; i < points.size(); ++i)
        if (!std::isfinite(points[i].x()) || (i > from && points[i].x() < points[i - 1].x())) return false;
    return true;
}

// Unchanged when alike, else not told: what a primitive of one place changes when it moves.
std::optional<IndicatorColumns> sameOrUnknown(bool same) {
    return same ? std::optional<IndicatorColumns>(IndicatorColumns{}) : std::nullopt;
}

// The columns the canvas's clip lets through, in the canvas's coordinates; none when it clips
// nothing or the painter does more than scale and translate.
std::optional<std::pair<double, double>> clippedColumns(const QPainter& canvas) {
    if (!canvas.hasClipping() || canvas.transform().type() > QTransform::TxScale) return std::nullopt;
    const QRectF clip = canvas.clipBoundingRect();
    return std::pair(clip.left(), clip.right());
}

}  // namespace

// Line

void IndicatorDrawingCommandLine::convert(const IndicatorPixelMapping& mapping) {
    start_ = mapping.applyOffset(mapping.point(x1, y1), offset1);
    end_ = mapping.applyOffset(mapping.point(x2, y2), offset2);
}

void IndicatorDrawingCommandLine::paint(const SubWindowSnapshot&, QPainter& canvas, IndicatorGlyphs&) const {
    if (!strokesOn(paintStyle, canvas)) return;
    canvas.setPen(strokeOf(paintStyle));
    canvas.drawLine(start_, end_);
}

std::optional<QRectF> IndicatorDrawingCommandLine::paintReach(const SubWindowSnapshot&) const {
    const QPointF ends[2] = {start_, end_};
    return reachOf(ends, ends + 2, strokeMargin(paintStyle));
}

std::optional<IndicatorColumns> IndicatorDrawingCommandLine::columnsChangedSince(const IndicatorDrawingCommand& earlier,
                                                                                 const SubWindowSnapshot&) const {
    const auto* before = dynamic_cast<const IndicatorDrawingCommandLine*>(&earlier);
    return sameOrUnknown(before && x1 == before->x1 && y1 == before->y1 && x2 == before->x2 && y2 == before->y2 &&
                         sameIndicatorOffset(offset1, before->offset1) && sameIndicatorOffset(offset2, before->offset2) &&
                         sameIndicatorPaint(paintStyle, before->paintStyle));
}

void IndicatorDrawingCommandLine::computeExtremes(double from, double to, Extremes& extremes) const {
    mergeSpan(from, to, x1, y1, x2, y2, extremes, &merge);
}

// Path and fill

bool IndicatorDrawingCommandPath::goesForward() const {
    if (!forward_) {
        bool forward = coordinatesType == SDKCoordinatesType::priceAndTime;
        for (size_t i = 0; forward && i < points.size(); ++i)
            forward = std::isfinite(points[i].x()) && (i == 0 || points[i].x() >= points[i - 1].x());
        forward_ = forward;
    }
    return *forward_;
}

std::pair<size_t, size_t> IndicatorDrawingCommandPath::pointsWithin(std::pair<double, double> times) const {
    if (closed() || !goesForward()) return {0, points.size()};
    auto byTime = [](const QPointF& p, double t) { return p.x() < t; };
    auto first = std::lower_bound(points.begin(), points.end(), times.first, byTime);
    auto last = std::lower_bound(first, points.end(), times.second, byTime);
    if (first != points.begin()) --first;
    if (last != points.end()) ++last;
    return {size_t(first - points.begin()), size_t(last - points.begin())};
}

// The polygon cut to the times from `times.first` to `times.second`, one side after the other:
// within them it covers what the whole does. None when a point is not finite.
static std::optional<std::vector<QPointF>> fillPolygonWithin(const std::vector<QPointF>& points,
                                                             std::pair<double, double> times) {
    for (const QPointF& p : points)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return std::nullopt;
    auto cut = [](const std::vector<QPointF>& in, double edge, double side) {
        std::vector<QPointF> out;
        out.reserve(in.size() / 2 + 8);
        for (size_t i = 0; i < in.size(); ++i) {
            const QPointF& a = in[i];
            const QPointF& b = in[(i + 1) % in.size()];
            const bool aIn = (a.x() - edge) * side >= 0, bIn = (b.x() - edge) * side >= 0;
            if (aIn) out.push_back(a);
            if (aIn != bIn) out.emplace_back(edge, a.y() + (b.y() - a.y()) * (edge - a.x()) / (b.x() - a.x()));
        }
        return out;
    };
    return cut(cut(points, times.first, 1), times.second, -1);
}

void IndicatorDrawingCommandPath::convert(const IndicatorPixelMapping& mapping) {
    const std::pair<double, double> shown = mapping.shownTimes(paintStyle.strokeWidth + 2);
    // A filled area over every loaded candle is cut to the view before it is converted.
    if (closed() && coordinatesType == SDKCoordinatesType::priceAndTime && std::isfinite(shown.first) &&
        std::isfinite(shown.second)) {
        if (auto within = fillPolygonWithin(points, shown)) {
            pixels_ = convertPoints(mapping, coordinatesType, *within);
            drawn_.clear();
            return;
        }
    }
    // Only what the chart area shows, and a stroke's width beyond: a series over every loaded
    // candle is far longer than the view.
    const auto [first, last] = pointsWithin(shown);
    if (first == 0 && last == points.size()) {
        pixels_ = convertPoints(mapping, coordinatesType, points);
    } else {
        pixels_.clear();
        pixels_.reserve(last - first);
        for (size_t i = first; i < last; ++i) pixels_.push_back(mapping.point(points[i].x(), points[i].y()));
    }
    drawn_ = DensePolyline::columnExtremes(pixels_);
}


std::pair<size_t, size_t> IndicatorDrawingCommandPath::drawnWithin(const QPainter& canvas) const {
    const std::optional<std::pair<double, double>> columns = clippedColumns(canvas);
    if (!columns || closed() || !goesForward() || drawn_.size() < 2 || !(drawn_.front().x() <= drawn_.back().x()))
        return {0, drawn_.size()};
    // A stroke's reach and a few more pixels beyond the clip, and two more points: what the
    // clip shows of the line is as the whole line paints it, its ends and joins lying out of it.
    const double margin = 2 * std::max(1.0, paintStyle.strokeWidth) + 4;
    auto byX = [](const QPointF& p, double x) { return p.x() < x; };
    auto first = std::lower_bound(drawn_.begin(), drawn_.end(), columns->first - margin, byX);
    auto last = std::lower_bound(first, drawn_.end(), columns->second + margin, byX);
    const size_t from = size_t(std::max<qsizetype>(0, (first - drawn_.begin()) - 2));
    const size_t to = std::min(drawn_.size(), size_t(last - drawn_.begin()) + 2);
    return {from, std::max(from, to)};
}

void IndicatorDrawingCommandPath::paint(const SubWindowSnapshot&, QPainter& canvas, IndicatorGlyphs&) const {
    if (!strokesOn(paintStyle, canvas) || drawn_.size() < 2) return;
    const auto [from, to] = drawnWithin(canvas);
    if (to - from < 2) return;
    if (paintStyle.strokeWidth > 1) {
        DensePolyline::strokeWide(canvas, drawn_.data() + from, drawn_.data() + to, paintStyle.strokeWidth,
                                  paintStyle.qColor());
        return;
    }
    // A line of a pixel or less is drawn by the painter's fast thin-line path.
    canvas.setPen(strokeOf(paintStyle));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawPolyline(drawn_.data() + from, int(to - from));
}

std::optional<QRectF> IndicatorDrawingCommandPath::paintReach(const SubWindowSnapshot&) const {
    // A wide line breaks where a point is not finite; a thin one is left to the painter.
    return reachOf(drawn_.data(), drawn_.data() + drawn_.size(), strokeMargin(paintStyle), paintStyle.strokeWidth > 1);
}

std::optional<IndicatorColumns> IndicatorDrawingCommandPath::columnsChangedSince(const IndicatorDrawingCommand& earlier,
                                                                                 const SubWindowSnapshot& snapshot) const {
    if (&earlier == this) return IndicatorColumns{};
    if (typeid(earlier) != typeid(*this)) return std::nullopt;
    const auto& before = static_cast<const IndicatorDrawingCommandPath&>(earlier);
    if (!sameIndicatorPaint(paintStyle, before.paintStyle) || coordinatesType != before.coordinatesType)
        return std::nullopt;
    const std::vector<std::pair<size_t, size_t>> changed = differingRuns(points, before.points);
    if (changed.empty()) return IndicatorColumns{};
    if (coordinatesType != SDKCoordinatesType::priceAndTime) return std::nullopt;
    // A series over candles: the segments at each changed point and the columns they share with
    // their neighbours (the lists being alike before the first change, the earlier one goes
    // forward up to there). A polygon: the edges at each changed corner, the one that closes it
    // included.
    if (!closed() && (!goesForward() || !forwardFrom(before.points, changed.front().first > 0 ? changed.front().first - 1 : 0)))
        return std::nullopt;
    const qsizetype reach = closed() ? 1 : 2;
    const double margin = closed() ? 3 : 2 * std::max(1.0, paintStyle.strokeWidth) + 3;
    const IndicatorPixelMapping mapping = IndicatorPixelMapping::of(snapshot);
    if (closed() && points.size() == before.points.size()) return movedCornersColumns(before, changed, mapping, margin);
    IndicatorColumns columns;
    for (const std::vector<QPointF>* list : {&points, &before.points}) {
        const qsizetype size = qsizetype(list->size());
        for (const auto& [first, end] : changed) {
            qsizetype from = qsizetype(first) - reach, to = qsizetype(end) + reach;  // [from, to)
            if (closed()) {
                if (to - from >= size) from = 0, to = size;
            } else {
                from = std::max<qsizetype>(0, from);
                to = std::min(to, size);
            }
            for (qsizetype i = from; i < to; ++i) {
                const QPointF& p = (*list)[size_t((i % size + size) % size)];
                const double x = mapping.x(p.x());
                // A break of the line or a corner that is not one may change what is painted anywhere.
                if (!std::isfinite(x) || !std::isfinite(p.y())) return std::nullopt;
                columns.add(x, x);
            }
        }
    }
    if (columns.empty()) return IndicatorColumns{};
    columns.add(columns.left - margin, columns.right + margin);
    return columns;
}

// A polygon whose corners moved without one more or less: the columns of each changed corner,
// before and after, and of the unchanged corners next to them, but for one joined by an edge that
// stays level (a band's side that a new bar lengthens): such an edge covers nothing of a column
// that neither of its ends crosses, so only the columns its moving end sweeps change.
std::optional<IndicatorColumns> IndicatorDrawingCommandPath::movedCornersColumns(
    const IndicatorDrawingCommandPath& before, const std::vector<std::pair<size_t, size_t>>& changed,
    const IndicatorPixelMapping& mapping, double margin) const {
    const size_t size = points.size();
    IndicatorColumns columns;
    auto addCorner = [&](size_t i) {
        for (const QPointF* p : {&points[i], &before.points[i]}) {
            const double x = mapping.x(p->x());
            if (!std::isfinite(x) || !std::isfinite(p->y())) return false;
            columns.add(x, x);
        }
        return true;
    };
    auto level = [&](size_t a, size_t b) {
        return points[a].y() == points[b].y() && before.points[a].y() == before.points[b].y();
    };
    for (const auto& [first, end] : changed) {
        for (size_t i = first; i < end; ++i)
            if (!addCorner(i)) return std::nullopt;
        const size_t previous = (first + size - 1) % size, next = end % size;
        if (!level(previous, first) && !addCorner(previous)) return std::nullopt;
        if (!level(next, end - 1) && !addCorner(next)) return std::nullopt;
    }
    if (columns.empty()) return IndicatorColumns{};
    columns.add(columns.left - margin, columns.right + margin);
    return columns;
}

void IndicatorDrawingCommandPath::computeExtremes(double from, double to, Extremes& extremes) const {
    if (coordinatesType != SDKCoordinatesType::priceAndTime) return;
    size_t begin = 0, end = points.size();
    if (goesForward()) {
        auto byTime = [](double t, const QPointF& p) { return t < p.x(); };
        begin = size_t(std::upper_bound(points.begin(), points.end(), from, byTime) - points.begin());
        end = size_t(std::upper_bound(points.begin() + qsizetype(begin), points.end(), to, byTime) - points.begin());
    }
    for (size_t i = begin; i < end; ++i)
        if (points[i].x() > from && points[i].x() <= to) merge(extremes, points[i].y(), points[i].y());
}

void IndicatorDrawingCommandFill::paint(const SubWindowSnapshot&, QPainter& canvas, IndicatorGlyphs&) const {
    if (pixels_.size() < 3) return;
    if (DensePolyline::fillDense(canvas, pixels_, paintStyle.qColor())) return;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(paintStyle.qColor());
    canvas.drawPolygon(pixels_.data(), int(pixels_.size()));
}

std::optional<QRectF> IndicatorDrawingCommandFill::paintReach(const SubWindowSnapshot&) const {
    return reachOf(pixels_.data(), pixels_.data() + pixels_.size(), 2);
}

// Histogram

size_t IndicatorDrawingCommandHistogram::barCount() const {
    return std::min({points.size(), highs.size(), colors.size()});
}

bool IndicatorDrawingCommandHistogram::goesForward() const {
    if (!forward_) {
        bool forward = coordinatesType == SDKCoordinatesType::priceAndTime;
        for (size_t i = 0; forward && i < barCount(); ++i)
            forward = std::isfinite(points[i]) && (i == 0 || points[i] >= points[i - 1]);
        forward_ = forward;
    }
    return *forward_;
}

void IndicatorDrawingCommandHistogram::convert(const IndicatorPixelMapping& mapping) {
    const bool screen = coordinatesType == SDKCoordinatesType::screen;
    size_t first = 0, last = barCount();
    if (goesForward()) {
        // Only the bars the chart area may show: within two widest candles of its edges, and
        // one more on each side.
        const auto [from, to] = mapping.shownTimes(kHistogramViewMargin);
        const auto begin = points.begin(), end = points.begin() + qsizetype(last);
        first = size_t(std::max<qsizetype>(0, std::lower_bound(begin, end, from) - begin - 1));
        last = std::min(last, size_t(std::lower_bound(begin, end, to) - begin) + 1);
    }
    tops_.clear();
    tops_.reserve(last - first);
    for (size_t i = first; i < last; ++i)
        tops_.push_back(screen ? QPointF(points[i], highs[i]) : mapping.point(points[i], highs[i]));
    firstBar_ = first;
    zeroLine_ = screen ? 0 : mapping.y(0);
}

void IndicatorDrawingCommandHistogram::paint(const SubWindowSnapshot& snapshot, QPainter& canvas, IndicatorGlyphs&) const {
    if (tops_.size() < 2) return;
    // Each bar is a stroke of width candle width - 1 (a hairline below 1 pixel), that is the
    // rectangle it covers. Bars are set into images of bands of columns, a later bar over an
    // earlier one, and each image is painted once: thousands of bars narrower than a pixel then
    // blend once per pixel instead of once per bar and row.
    const double width = std::max(1.0, snapshot.candleWidth - 1);
    const int columns = int(std::ceil(std::max(0.0, snapshot.width)));
    const int rows = int(std::ceil(std::max(0.0, std::max(snapshot.maxHeight, snapshot.height))));
    if (columns == 0 || rows == 0) return;
    if (!std::isfinite(zeroLine_)) return;
    struct Bar {
        int left, right, top, bottom;
        QRgb pixel;
    };
    // Bars the canvas's clip leaves out are not set.
    int shownLeft = 0, shownRight = columns;
    if (const std::optional<std::pair<double, double>> clip = clippedColumns(canvas)) {
        shownLeft = std::clamp(int(std::floor(clip->first)) - 1, 0, columns);
        shownRight = std::clamp(int(std::ceil(clip->second)) + 1, shownLeft, columns);
    }
    constexpr int bandColumns = 64;
    // The bars of each band of columns, in the order they were sent; a bar across the edge of a
    // band is in both.
    std::vector<std::vector<Bar>> bands(size_t((columns + bandColumns - 1) / bandColumns));
    for (size_t i = 0; i < tops_.size(); ++i) {
        const double x = tops_[i].x(), y = tops_[i].y();
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        const int left = std::max(0, int(std::floor(x - width / 2 + 0.5)));
        const int right = std::min(columns, std::max(left + 1, int(std::floor(x + width / 2 + 0.5))));
        const int top = std::max(0, int(std::lround(std::min(zeroLine_, y))));
        const int bottom = std::min(rows, int(std::lround(std::max(zeroLine_, y))));
        if (left >= right || top >= bottom || right <= shownLeft || left >= shownRight) continue;
        for (int band = left / bandColumns; band <= (right - 1) / bandColumns; ++band)
            bands[size_t(band)].push_back({left, right, top, bottom, qPremultiply(colors[firstBar_ + i])});
    }
    std::vector<QRgb> bits;  // one band's pixels, reused from band to band
    for (size_t band = 0; band < bands.size(); ++band) {
        if (bands[band].empty()) continue;
        const int bandLeft = int(band) * bandColumns, bandRight = std::min(columns, bandLeft + bandColumns);
        QRect bounds;  // of the band's bars, within the band
        for (const Bar& bar : bands[band])
            bounds |= QRect(QPoint(std::max(bar.left, bandLeft), bar.top),
                            QPoint(std::min(bar.right, bandRight) - 1, bar.bottom - 1));
        const int stride = bounds.width();
        bits.assign(size_t(stride) * size_t(bounds.height()), 0u);
        for (const Bar& bar : bands[band]) {
            const int from = std::max(bar.left, bandLeft) - bounds.left(), to = std::min(bar.right, bandRight) - bounds.left();
            for (int row = bar.top; row < bar.bottom; ++row) {
                QRgb* line = bits.data() + size_t(row - bounds.top()) * size_t(stride);
                std::fill(line + from, line + to, bar.pixel);
            }
        }
        const QImage image(reinterpret_cast<const uchar*>(bits.data()), stride, bounds.height(), qsizetype(stride) * 4,
                           QImage::Format_ARGB32_Premultiplied);
        canvas.drawImage(QPointF(bounds.topLeft()), image);
    }
}

std::optional<QRectF> IndicatorDrawingCommandHistogram::paintReach(const SubWindowSnapshot& snapshot) const {
    if (!std::isfinite(zeroLine_)) return QRectF();
    // Bars that are not finite are not painted.
    const std::optional<QRectF> tops = reachOf(tops_.data(), tops_.data() + tops_.size(), 0, true);
    if (!tops || tops->isNull()) return tops;
    // The bars reach from the zero line, a candle wide.
    const double margin = std::max(1.0, snapshot.candleWidth) / 2 + 2;
    return QRectF(QPointF(tops->left() - margin, std::min(tops->top(), zeroLine_) - 2),
                  QPointF(tops->right() + margin, std::max(tops->bottom(), zeroLine_) + 2));
}

std::optional<IndicatorColumns> IndicatorDrawingCommandHistogram::columnsChangedSince(
    const IndicatorDrawingCommand& earlier, const SubWindowSnapshot& snapshot) const {
    if (&earlier == this) return IndicatorColumns{};
    const auto* before = dynamic_cast<const IndicatorDrawingCommandHistogram*>(&earlier);
    if (!before || coordinatesType != before->coordinatesType) return std::nullopt;
    // Each bar is painted on its own, a candle wide around its time.
    std::vector<std::pair<size_t, size_t>> changed = differingRuns(points, before->points);
    for (const auto& run : differingRuns(highs, before->highs)) changed.push_back(run);
    for (const auto& run : differingRuns(colors, before->colors)) changed.push_back(run);
    if (changed.empty()) return IndicatorColumns{};
    const IndicatorPixelMapping mapping = IndicatorPixelMapping::of(snapshot);
    const bool screen = coordinatesType == SDKCoordinatesType::screen;
    IndicatorColumns columns;
    for (const IndicatorDrawingCommandHistogram* bars : {this, before})
        for (const auto& [first, end] : changed)
            for (size_t i = first; i < std::min(end, bars->barCount()); ++i) {
                const double x = screen ? bars->points[i] : mapping.x(bars->points[i]);
                if (std::isfinite(x)) columns.add(x, x);  // a bar that is not finite is not painted
            }
    if (columns.empty()) return IndicatorColumns{};
    const double margin = std::max(1.0, snapshot.candleWidth) / 2 + 3;
    columns.add(columns.left - margin, columns.right + margin);
    return columns;
}

void IndicatorDrawingCommandHistogram::computeExtremes(double from, double to, Extremes& extremes) const {
    if (coordinatesType != SDKCoordinatesType::priceAndTime) return;
    size_t begin = 0, end = barCount();
    if (goesForward()) {
        const auto all = points.begin(), stop = points.begin() + qsizetype(end);
        begin = size_t(std::upper_bound(all, stop, from) - all);
        end = size_t(std::upper_bound(all + qsizetype(begin), stop, to) - all);
    }
    for (size_t i = begin; i < end; ++i)
        if (points[i] > from && points[i] <= to) merge(extremes, highs[i], highs[i]);
}

// Horizontal line

void IndicatorDrawingCommandHLine::convert(const IndicatorPixelMapping& mapping) { pixelY_ = mapping.y(y); }

void IndicatorDrawingCommandHLine::paint(const SubWindowSnapshot& snapshot, QPainter& canvas, IndicatorGlyphs& glyphs) const {
    if (!strokesOn(paintStyle, canvas)) return;
    const QPen pen = strokeOf(paintStyle);
    // A line across the pane is the same from run to run: painted once, then laid again.
    if (glyphs.paintHorizontalLine(canvas, pen, snapshot.width, pixelY_)) return;
    canvas.setPen(pen);
    canvas.drawLine(QPointF(0, pixelY_), QPointF(snapshot.width, pixelY_));
}

std::optional<QRectF> IndicatorDrawingCommandHLine::paintReach(const SubWindowSnapshot& snapshot) const {
    const QPointF ends[2] = {QPointF(0, pixelY_), QPointF(snapshot.width, pixelY_)};
    if (!std::isfinite(pixelY_)) return std::nullopt;
    return reachOf(ends, ends + 2, strokeMargin(paintStyle));
}

std::optional<IndicatorColumns> IndicatorDrawingCommandHLine::columnsChangedSince(const IndicatorDrawingCommand& earlier,
                                                                                  const SubWindowSnapshot&) const {
    const auto* before = dynamic_cast<const IndicatorDrawingCommandHLine*>(&earlier);
    return sameOrUnknown(before && std::memcmp(&y, &before->y, sizeof(double)) == 0 &&
                         sameIndicatorPaint(paintStyle, before->paintStyle));
}

void IndicatorDrawingCommandHLine::computeExtremes(double, double, Extremes& extremes) const { merge(extremes, y, y); }

// Rectangle

void IndicatorDrawingCommandRectangle::convert(const IndicatorPixelMapping& mapping) {
    first_ = mapping.applyOffset(mapping.point(x1, y1), offset1);
    second_ = mapping.applyOffset(mapping.point(x2, y2), offset2);
}

void IndicatorDrawingCommandRectangle::paint(const SubWindowSnapshot&, QPainter& canvas, IndicatorGlyphs&) const {
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(paintStyle.qColor());
    canvas.drawRect(QRectF(first_, second_).normalized());
}

std::optional<QRectF> IndicatorDrawingCommandRectangle::paintReach(const SubWindowSnapshot&) const {
    const QPointF corners[2] = {first_, second_};
    return reachOf(corners, corners + 2, 2);
}

std::optional<IndicatorColumns> IndicatorDrawingCommandRectangle::columnsChangedSince(
    const IndicatorDrawingCommand& earlier, const SubWindowSnapshot&) const {
    const auto* before = dynamic_cast<const IndicatorDrawingCommandRectangle*>(&earlier);
    return sameOrUnknown(before && x1 == before->x1 && y1 == before->y1 && x2 == before->x2 && y2 == before->y2 &&
                         sameIndicatorOffset(offset1, before->offset1) && sameIndicatorOffset(offset2, before->offset2) &&
                         sameIndicatorPaint(paintStyle, before->paintStyle));
}

void IndicatorDrawingCommandRectangle::computeExtremes(double from, double to, Extremes& extremes) const {
    mergeSpan(from, to, x1, y1, x2, y2, extremes, &merge);
}

// Text

void IndicatorDrawingCommandTextAt::convert(const IndicatorPixelMapping& mapping) {
    anchor_ = mapping.applyOffset(mapping.point(x, y), offset);
}

void IndicatorDrawingCommandTextAt::paint(const SubWindowSnapshot& snapshot, QPainter& canvas,
                                          IndicatorGlyphs& glyphs) const {
    const int pixelSize = std::max(1, int(std::lround(textStyle.fontSize.value_or(14))));
    // A bound on the text's box without laying it out: two font sizes a character, and two a line.
    const double lines = double(text.count(QLatin1Char('\n')) + 1);
    const QRectF bound(anchor_.x() - pixelSize, anchor_.y() - 2.0 * pixelSize * lines, 2.0 * pixelSize * double(text.size() + 1),
                       2.0 * pixelSize * (lines + 1));
    if (!std::isfinite(anchor_.x()) || !std::isfinite(anchor_.y()) || outsideChartArea(snapshot, bound) ||
        outsideClip(canvas, bound))
        return;
    const TextPaintStyle style{glyphs.font(QString(), pixelSize, textStyle.bold, textStyle.italic),
                               QColor::fromRgba(textStyle.color.value_or(0xff000000u))};
    // The text's line ends at the anchor: its baseline lies the font's descent above it.
    if (const auto metrics = glyphs.metrics(style.font);
        metrics && glyphs.paint(canvas, style.font, style.color, text, anchor_ - QPointF(0, metrics->descent)))
        return;
    PainterHelper::drawTextAt(canvas, text, style, anchor_.x(), anchor_.y());
}

std::optional<IndicatorColumns> IndicatorDrawingCommandTextAt::columnsChangedSince(const IndicatorDrawingCommand& earlier,
                                                                                   const SubWindowSnapshot&) const {
    const auto* before = dynamic_cast<const IndicatorDrawingCommandTextAt*>(&earlier);
    return sameOrUnknown(before && x == before->x && y == before->y && text == before->text &&
                         sameIndicatorOffset(offset, before->offset) && textStyle.fontSize == before->textStyle.fontSize &&
                         textStyle.color == before->textStyle.color && textStyle.bold == before->textStyle.bold &&
                         textStyle.italic == before->textStyle.italic);
}

void IndicatorDrawingCommandTextAt::computeExtremes(double from, double to, Extremes& extremes) const {
    if (x > from && x <= to) merge(extremes, y, y);
}

// Icon

QRectF IndicatorDrawingCommandIcon::box() const {
    const double size = iconStyle.size;
    return {centre_.x() - size / 2, centre_.y() - size / 2, size, size};
}

void IndicatorDrawingCommandIcon::convert(const IndicatorPixelMapping& mapping) {
    centre_ = mapping.applyOffset(mapping.point(x, y), offset);
}

void IndicatorDrawingCommandIcon::paint(const SubWindowSnapshot& snapshot, QPainter& canvas, IndicatorGlyphs& glyphs) const {
    if (codepoint <= 0 || codepoint > 0x10FFFF || !(iconStyle.size > 0)) return;
    // The glyph may reach a little beyond its box.
    const double reach = iconStyle.size / 2;
    const QRectF reached = box().adjusted(-reach, -reach, reach, reach);
    if (outsideChartArea(snapshot, reached) || outsideClip(canvas, reached)) return;
    const char32_t glyph = char32_t(codepoint);
    const QFont& font = glyphs.font(IconFonts::materialIconsFamily(), std::max(1, int(std::lround(iconStyle.size))));
    // The glyph's line starts at the box's top left corner.
    if (const auto metrics = glyphs.metrics(font);
        metrics && glyphs.paint(canvas, font, QColor::fromRgba(iconStyle.color), QString::fromUcs4(&glyph, 1),
                                box().topLeft() + QPointF(0, metrics->ascent)))
        return;
    canvas.save();
    canvas.setFont(font);
    canvas.setPen(QColor::fromRgba(iconStyle.color));
    canvas.setLayoutDirection(Qt::RightToLeft);
    canvas.drawText(box(), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString::fromUcs4(&glyph, 1));
    canvas.restore();
}

std::optional<IndicatorColumns> IndicatorDrawingCommandIcon::columnsChangedSince(const IndicatorDrawingCommand& earlier,
                                                                                 const SubWindowSnapshot&) const {
    const auto* before = dynamic_cast<const IndicatorDrawingCommandIcon*>(&earlier);
    return sameOrUnknown(before && x == before->x && y == before->y && codepoint == before->codepoint &&
                         sameIndicatorOffset(offset, before->offset) && iconStyle.size == before->iconStyle.size &&
                         iconStyle.color == before->iconStyle.color);
}

void IndicatorDrawingCommandIcon::computeExtremes(double from, double to, Extremes& extremes) const {
    if (x > from && x <= to) merge(extremes, y, y);
}

// Notice

void IndicatorDrawingCommandNotice::paint(const SubWindowSnapshot&, QPainter& canvas, IndicatorGlyphs& glyphs) const {
    const QFont& font = glyphs.font(QString(), int(fontSize));
    const QColor colour = QColor::fromRgba(color);
    if (glyphs.paint(canvas, font, colour, text, baseline())) return;
    canvas.save();
    canvas.setFont(font);
    canvas.setPen(colour);
    canvas.drawText(baseline(), text);
    canvas.restore();
}

}  // namespace zt
