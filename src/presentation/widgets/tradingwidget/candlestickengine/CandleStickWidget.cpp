/*
 * Paints a price chart onto a QPainter in one of several chart types, together with a dashed
 * last-price line, an arrow and price label, and a replay shading band. A private Painter takes
 * the candles whose slots fit the given width, trims them to the painted part of the canvas by
 * binary search, and dispatches on the chart type. LastPriceTexts keeps laid-out price texts,
 * label pictures and dash-row pictures in small most-recently-used lists. CandleStickRenderObject
 * stores the widget state last taken: update says whether it changed enough to repaint. Its paint
 * first tries paintPart, which copies the older candles from a picture filled row by row and
 * paints only the newest candle live, and falls back to a full paint.
 */
#include "presentation/widgets/tradingwidget/candlestickengine/CandleStickWidget.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "core/formatters/Formatter.h"
#include "models/addin/SubWindowSnapshot.h"
#include "presentation/widgets/tradingwidget/candlestickengine/HeikinAshi.h"
#include "presentation/widgets/tradingwidget/candlestickengine/Kagi.h"

namespace zt {

namespace CandleStickRenderer {

// The last-price dashes' pattern: 2 px of the colour, 2 px clear, repeated from x = 0.
QBrush dashBrush(const QColor& colour) {
    // A 4 by 1 image used as a brush texture tiles from the brush origin, so dashes from separate
    // fills stay in step; pixels 2 and 3 keep the transparent fill.
    QImage pattern(4, 1, QImage::Format_ARGB32_Premultiplied);
    pattern.fill(Qt::transparent);
    // The image format is premultiplied, so the colour is premultiplied before it is stored;
    // otherwise a translucent colour would come out too bright.
    const QRgb pixel = colour.rgba64().premultiplied().toArgb32();
    pattern.setPixel(0, 0, pixel);
    pattern.setPixel(1, 0, pixel);
    return QBrush(pattern);
}

// The part of the canvas that gets painted, in its coordinates (a live bar repaints a few strips
// of the picture); none when the canvas is turned or scaled.
std::optional<QRectF> candlePaintedArea(const QPainter& canvas) {
    const QPaintDevice* device = canvas.device();
    // Without a device, or with any transform beyond a translation, there is no axis-aligned part
    // to trim by; callers read nullopt as "paint everything".
    if (!device || canvas.worldTransform().type() > QTransform::TxTranslate) return std::nullopt;
    const qreal dpr = device->devicePixelRatioF();
    // Device size is in device pixels, so it is divided by the ratio to get logical units. For
    // example, 200 by 100 device pixels at ratio 2 with a world translation of (-50, 0) gives the
    // canvas rectangle x 50..150, y 0..50.
    QRectF area = canvas.worldTransform().inverted().mapRect(QRectF(0, 0, device->width() / dpr, device->height() / dpr));
    // The clip bounding rectangle narrows the area to the strip actually being repainted.
    if (canvas.hasClipping()) area &= canvas.clipBoundingRect();
    return area;
}

namespace {

// A candle whose open equals its close counts as up.
bool isDown(double open, double close) { return open > close; }

// One painted candle: its list position, x of its open time and the y of its prices.
struct Placed {
    // List position, kept so that per-position arrays computed over the whole list (Heikin-Ashi)
    // can be indexed.
    size_t k;
    double x;
    const CandleStick* candle;
};

// Lives for a single paint: it holds references to the canvas, the widget and its snapshot. The
// painted area is read once, at construction, so any clip must be set before the Painter is made.
class Painter {
public:
    // Reads the canvas's world transform and clip now; paintCandles and paint set the width clip
    // before constructing it.
    Painter(QPainter& canvas, const CandleStickWidget& w, double width)
        : canvas_(canvas), w_(w), s_(*w.subWindowSnapshot), width_(width), area_(candlePaintedArea(canvas)) {}

    double y(double price) const { return s_.computeY(price); }
    double x(qint64 time) const { return s_.computeX(time); }

    // Bars chooses older (without list position 0), newest (only position 0) or all; paint calls
    // run twice for the per-candle types so the newest lands on top.
    void run(Bars bars) {
        // Types that paint each candle on its own need only those across the painted part.
        const std::vector<Placed> placed = visibleCandles(paintsEachOnItsOwn(w_.chartType), bars);
        switch (w_.chartType) {
        case ChartingType::japanese_candlestick: japanese(placed); break;
        case ChartingType::hollow_candlestick: paintEach(placed, &Painter::hollow); break;
        case ChartingType::line: lines(placed, false); break;
        case ChartingType::line_markers: lines(placed, true); break;
        case ChartingType::area: area(placed); break;
        case ChartingType::heikin_ashi: heikinAshi(placed); break;
        case ChartingType::ohlc: paintEach(placed, &Painter::ohlc); break;
        case ChartingType::oc: paintEach(placed, &Painter::oc); break;
        case ChartingType::hl: paintEach(placed, &Painter::hl); break;
        case ChartingType::kagi: kagi(placed); break;
        case ChartingType::step_line: stepLine(placed); break;
        }
    }

    // Tints everything right of the hover time at 10 % of the accent and draws a 3 px accent bar
    // centred one pixel left of it.
    void replayShading() {
        if (!w_.replayHoverTime) return;
        const double xs = x(*w_.replayHoverTime);
        QColor tint = w_.palette.accent;
        tint.setAlphaF(0.1f);
        canvas_.fillRect(QRectF(QPointF(xs, 0), QPointF(s_.width, s_.maxHeight)), tint);
        canvas_.setPen(QPen(w_.palette.accent, 3, Qt::SolidLine, Qt::FlatCap));
        canvas_.drawLine(QPointF(xs - 1, 0), QPointF(xs - 1, s_.maxHeight));
    }

private:
    // The candles of the visible slots, from the right edge leftwards; fillers and candles
    // after the replay time are left out. Within the painted part across only when asked.
    std::vector<Placed> visibleCandles(bool acrossPaintedPart, Bars bars) const {
        std::vector<Placed> out;
        const CandleStickList& list = *w_.candles;
        const qint64 n = static_cast<qint64>(list.length());
        // Largest slot count whose next slot would not stay strictly inside the width: width 100
        // with candleWidth 10 gives 9 slots, since 10 slots would reach exactly 100.
        qint64 slotCount = 0;
        while ((slotCount + 1) * w_.candleWidth < width_) ++slotCount;
        // The list runs newest first and index is the position in the rightmost slot; a negative
        // index means empty slots on the right, so the range starts at 0.
        qint64 from = std::max<qint64>(w_.index, 0);
        // to is clamped to the list length, so a short list gives fewer candles than slots.
        qint64 to = std::min<qint64>(w_.index + slotCount, n);  // one past the oldest
        // Dropping position 0 matters only when the range starts there, i.e. when the newest
        // candle is in view.
        if (bars == Bars::older) from = std::max<qint64>(from, 1);
        // With the newest candle in view only position 0 remains; when scrolled back (from > 0)
        // the range becomes empty.
        if (bars == Bars::newest) to = from == 0 ? std::min<qint64>(to, 1) : from;
        // x falls as k rises, so a predicate true for a prefix splits the range. Each candle is
        // padded by half a slot plus 4 px for ticks and pen.
        if (acrossPaintedPart && area_ && from < to) {
            // Older candles stand further left: the candles whose column may touch the part
            // form one run of list positions.
            const double half = w_.candleWidth / 2 + 4;
            auto xAt = [&](qint64 k) { return x(list[static_cast<size_t>(k)].time); };
            qint64 lo = from, hi = to;
            while (lo < hi) {
                const qint64 mid = lo + (hi - lo) / 2;
                // First search: the first position whose padded left edge is at or left of the
                // area's right. With half 9 and area 100..200, a candle at x 205 (left edge 196)
                // is kept.
                if (xAt(mid) - half > area_->right()) lo = mid + 1;
                else hi = mid;
            }
            // Candles before this position sit wholly right of the painted part.
            from = lo;
            // The second search restarts from the first candle kept and keeps the old upper bound.
            hi = to;
            while (lo < hi) {
                const qint64 mid = lo + (hi - lo) / 2;
                // Second search: the first position whose padded right edge falls left of the
                // area's left. A candle at x 92 (edge 101) is kept; one at x 90 (edge 99) is not.
                if (xAt(mid) + half >= area_->left()) lo = mid + 1;
                else hi = mid;
            }
            to = lo;
        }
        out.reserve(static_cast<size_t>(std::max<qint64>(0, to - from)));
        for (qint64 k = from; k < to; ++k) {
            const CandleStick& c = list[static_cast<size_t>(k)];
            // Fillers keep their list positions but are never painted, which leaves gaps in lines
            // too.
            if (c.isFiller) continue;
            // During replay, bars newer than the replay time are hidden.
            if (w_.replayCurrentTime && c.time > *w_.replayCurrentTime) continue;
            out.push_back({static_cast<size_t>(k), x(c.time), &c});
        }
        return out;
    }

    // Equal open and close is painted in the up colour.
    QColor colourOf(const CandleStick& c) const { return isDown(c.open, c.close) ? w_.palette.down : w_.palette.up; }

    // Whether the candle's wick and body may touch the painted part.
    bool touchesArea(const Placed& p) const {
        // With no known area, every candle counts as touching.
        if (!area_) return true;
        constexpr double margin = 4;  // the open and close ticks, the pen
        const double half = w_.candleWidth / 2 + margin;
        // Uses min and max of the two ys, so the test does not depend on which way computeY runs.
        const double top = y(p.candle->high), bottom = y(p.candle->low);
        return p.x + half >= area_->left() && p.x - half <= area_->right() &&
               std::max(top, bottom) + margin >= area_->top() && std::min(top, bottom) - margin <= area_->bottom();
    }

    // Calls the given per-candle member for each candle that touches the area; antialiasing is off
    // so rectangles and lines fall on whole pixels.
    void paintEach(const std::vector<Placed>& placed, void (Painter::*one)(const Placed&)) {
        canvas_.setRenderHint(QPainter::Antialiasing, false);
        for (const Placed& p : placed)
            if (touchesArea(p)) (this->*one)(p);
    }

    // Wicks and bodies gathered per colour and drawn in two calls each.
    void japanese(const std::vector<Placed>& placed) {
        // Up candles are batched first and down candles second, so where they overlap, down
        // candles end up on top.
        canvas_.setRenderHint(QPainter::Antialiasing, false);
        // Body width is 80 % of the slot: candleWidth 10 gives an 8 px body from x-4 to x+4.
        const double b = 0.8 * w_.candleWidth;
        // The member buffers are cleared per colour and reused, which keeps their capacity between
        // passes and runs.
        for (const bool down : {false, true}) {
            wicks_.clear();
            bodies_.clear();
            for (const Placed& p : placed) {
                const CandleStick& c = *p.candle;
                if (isDown(c.open, c.close) != down || !touchesArea(p)) continue;
                const double yO = y(c.open), yC = y(c.close);
                wicks_.emplace_back(QPointF(p.x, y(c.high)), QPointF(p.x, y(c.low)));
                bodies_.emplace_back(QPointF(p.x - b / 2, std::min(yO, yC)), QPointF(p.x + b / 2, std::max(yO, yC)));
            }
            // Wicks go in one drawLines call; the bodies are filled one by one with no pen.
            const QColor colour = down ? w_.palette.down : w_.palette.up;
            canvas_.setPen(QPen(colour, 1));
            canvas_.drawLines(wicks_.data(), int(wicks_.size()));
            for (const QRectF& body : bodies_) canvas_.fillRect(body, colour);
        }
    }

    // The wick is drawn only above and below the body, never through it, because an up body is
    // left hollow.
    void hollow(const Placed& p) {
        const CandleStick& c = *p.candle;
        const QColor colour = colourOf(c);
        const double yO = y(c.open), yC = y(c.close), yH = y(c.high), yL = y(c.low);
        const double top = std::min(yO, yC), bottom = std::max(yO, yC);
        const double b = 0.8 * w_.candleWidth;
        canvas_.setPen(QPen(colour, 1));
        // The upper wick is drawn only when the high lies above the body's top, and the lower one
        // only when the low lies below its bottom.
        if (yH < top) canvas_.drawLine(QPointF(p.x, yH), QPointF(p.x, top));
        if (yL > bottom) canvas_.drawLine(QPointF(p.x, bottom), QPointF(p.x, yL));
        const QRectF body(QPointF(p.x - b / 2, top), QPointF(p.x + b / 2, bottom));
        if (isDown(c.open, c.close)) {
            canvas_.fillRect(body, colour);
        } else {
            // Pen width 0 is Qt's cosmetic one-pixel pen for the outline of an up body.
            canvas_.setPen(QPen(colour, 0));
            canvas_.setBrush(Qt::NoBrush);
            canvas_.drawRect(body);
        }
    }

    void ohlc(const Placed& p) {
        const CandleStick& c = *p.candle;
        canvas_.setPen(QPen(colourOf(c), 1));
        const double yO = y(c.open), yC = y(c.close);
        canvas_.drawLine(QPointF(p.x, y(c.high)), QPointF(p.x, y(c.low)));
        // The open tick points 3 px left and the close tick 3 px right, whatever the slot width.
        canvas_.drawLine(QPointF(p.x - 3, yO), QPointF(p.x, yO));
        canvas_.drawLine(QPointF(p.x, yC), QPointF(p.x + 3, yC));
    }

    void oc(const Placed& p) {
        const CandleStick& c = *p.candle;
        const double yO = y(c.open), yC = y(c.close);
        // Half of 25 % of the slot makes a body half a slot wide: candleWidth 10 gives 5 px.
        const double half = 0.25 * w_.candleWidth;
        canvas_.fillRect(QRectF(QPointF(p.x - half, std::min(yO, yC)), QPointF(p.x + half, std::max(yO, yC))),
                         colourOf(c));
    }

    void hl(const Placed& p) {
        const CandleStick& c = *p.candle;
        const double half = 0.25 * w_.candleWidth;
        // High-low bars use the accent colour whichever way the candle moved.
        canvas_.fillRect(QRectF(QPointF(p.x - half, y(c.high)), QPointF(p.x + half, y(c.low))), w_.palette.accent);
    }

    // Line and line with markers: a segment from each painted candle's older... newer
    // neighbour (painted just before it) to it.
    void lines(const std::vector<Placed>& placed, bool markers) {
        // Antialiasing is on, since sloped segments would otherwise look stepped.
        canvas_.setRenderHint(QPainter::Antialiasing, true);
        canvas_.setPen(QPen(w_.palette.accent, 1));
        // Points into placed, which is not changed during the loop; the first candle draws only
        // its marker.
        const Placed* previous = nullptr;
        for (const Placed& p : placed) {
            const double yC = y(p.candle->close);
            if (previous) canvas_.drawLine(QPointF(previous->x, y(previous->candle->close)), QPointF(p.x, yC));
            if (markers) {
                // The pen is dropped for the dot and restored afterwards so the next segment keeps
                // its one-pixel accent pen.
                canvas_.setPen(Qt::NoPen);
                canvas_.setBrush(w_.palette.accent);
                canvas_.drawEllipse(QPointF(p.x, yC), 2, 2);
                canvas_.setPen(QPen(w_.palette.accent, 1));
            }
            previous = &p;
        }
    }

    // The line is drawn first; the fill under it is built from the closes of the second placed
    // candle onwards.
    void area(const std::vector<Placed>& placed) {
        lines(placed, false);
        std::vector<QPointF> points;
        double baseline = 0;
        // Index 0 is skipped; the baseline is the screen y of price zero, taken once the first
        // point is added.
        for (size_t i = 1; i < placed.size(); ++i) {
            if (points.empty()) baseline = y(0);
            points.emplace_back(placed[i].x, y(placed[i].candle->close));
        }
        // With fewer than two placed candles there is nothing to fill.
        if (points.empty()) return;
        QPainterPath path(points.front());
        for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
        path.lineTo(points.back().x(), baseline);
        path.lineTo(points.front().x(), baseline);
        path.closeSubpath();
        // The gradient starts 100 px above the first point and fades from 50 % to 5 % accent at
        // the baseline.
        QLinearGradient gradient(0, points.front().y() - 100, 0, baseline);
        QColor from = w_.palette.accent, to = w_.palette.accent;
        from.setAlphaF(0.5f);
        to.setAlphaF(0.05f);
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        canvas_.fillPath(path, gradient);
    }

    void heikinAshi(const std::vector<Placed>& placed) {
        canvas_.setRenderHint(QPainter::Antialiasing, false);
        // Computed over the whole list on each run, so position p.k in ha matches position p.k in
        // the list.
        const std::vector<HeikinAshiCandle> ha = computeHeikinAshi(*w_.candles);
        for (const Placed& p : placed) {
            // Positions past the computed array are skipped.
            if (p.k >= ha.size()) continue;
            const HeikinAshiCandle& c = ha[p.k];
            // A Heikin-Ashi candle counts as up when its close is at or above its open.
            const QColor colour = c.close >= c.open ? w_.palette.up : w_.palette.down;
            const double yO = y(c.open), yC = y(c.close), yH = y(c.high), yL = y(c.low);
            const double top = std::min(yO, yC), bottom = std::max(yO, yC);
            canvas_.setPen(QPen(colour, 1));
            if (yH < top) canvas_.drawLine(QPointF(p.x, yH), QPointF(p.x, top));
            if (bottom < yL) canvas_.drawLine(QPointF(p.x, bottom), QPointF(p.x, yL));
            // 0.4 on each side gives the same 80 % body width as the Japanese candles.
            const double half = 0.4 * w_.candleWidth;
            canvas_.fillRect(QRectF(QPointF(p.x - half, top), QPointF(p.x + half, bottom)), colour);
        }
    }

    void kagi(const std::vector<Placed>& placed) {
        canvas_.setRenderHint(QPainter::Antialiasing, false);
        std::vector<KagiPoint> points;
        points.reserve(placed.size());
        for (const Placed& p : placed)
            points.push_back({p.x, y(p.candle->close), !isDown(p.candle->open, p.candle->close)});
        // The reversal amount becomes pixels: an average true range of 2.0 at 0.5 price per pixel
        // gives 4 px, because the points are already in screen y.
        const double reversal = kagiAverageTrueRange(*w_.candles) / s_.pricePerPixel;
        // Each returned line is painted in the up or the down colour, as it marks.
        for (const KagiLine& line : kagiLines(points, reversal)) {
            canvas_.setPen(QPen(line.up ? w_.palette.up : w_.palette.down, 1));
            canvas_.drawLine(line.line);
        }
    }

    void stepLine(const std::vector<Placed>& placed) {
        canvas_.setRenderHint(QPainter::Antialiasing, false);
        canvas_.setPen(QPen(w_.palette.accent, 1));
        const Placed* previous = nullptr;
        for (const Placed& p : placed) {
            if (previous) {
                const double yP = y(previous->candle->close);
                // Horizontal at the previous close out to this candle's x, then vertical to this
                // close, so each change shows at the newer candle.
                canvas_.drawLine(QPointF(previous->x, yP), QPointF(p.x, yP));
                canvas_.drawLine(QPointF(p.x, yP), QPointF(p.x, y(p.candle->close)));
            }
            previous = &p;
        }
    }

    // Per-colour scratch buffers for japanese, kept as members so their capacity is reused.
    std::vector<QLineF> wicks_;
    std::vector<QRectF> bodies_;
    // References only: the Painter must not outlive the canvas or the widget.
    QPainter& canvas_;
    const CandleStickWidget& w_;
    const SubWindowSnapshot& s_;
    double width_;
    // nullopt means no trimming by area.
    std::optional<QRectF> area_;
};

}  // namespace

namespace {

// The last-price label's arrow and box with its text, painted as they would be with their anchor
// (the chart area's right edge at the close's height) fraction past a device pixel.
LastPriceTexts::LabelPictures labelPictures(QPointF fraction, const QColor& colour, const TextPaintStyle& style,
                                            double textTop, const QStaticText& text) {
    // The arrow is drawn around the point (10, 10) plus the fraction. Its tip at -8 lands in
    // column 2, and its right edge at 0 stays below column 11, inside the 12 by 21 image.
    LastPriceTexts::LabelPictures out;
    // The arrow reaches 8 px left of the anchor and 8 px up and down: within 10 px of its pixel.
    out.arrowAt = QPoint(-10, -10);
    // 21 rows cover the arrow's span of -8..8 plus the fraction below 1.
    out.arrow = QImage(12, 21, QImage::Format_ARGB32_Premultiplied);
    out.arrow.fill(Qt::transparent);
    {
        QPainter painter(&out.arrow);
        // Shifting by the fraction reproduces the antialiasing the arrow would get at its real
        // sub-pixel place.
        painter.translate(QPointF(10, 10) + fraction);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawPolygon(QPolygonF({QPointF(0, -8), QPointF(0, 8), QPointF(-8, 0)}));
    }
    // The pixels the box fills, as the canvas would fill them.
    const QRectF box(QPointF(-1, -8), QPointF(70, 8));
    // The probe's origin lies 4 px left of and 12 px above the anchor pixel, so the box, from
    // -1..70 across and -8..8 down plus the fraction, fits in 78 by 25.
    const QPoint probeAt(-4, -12);
    QImage probe(78, 25, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter painter(&probe);
        // The painter moves by -probeAt so that the anchor pixel sits at probe (4, 12), then by
        // the fraction.
        painter.translate(QPointF(-probeAt) + fraction);
        painter.fillRect(box, colour);
    }
    // The union of each row's first-to-last painted run gives the exact pixel rectangle the
    // aliased fill covers at this fraction.
    QRect filled;
    for (int row = 0; row < probe.height(); ++row) {
        const auto* pixels = reinterpret_cast<const QRgb*>(probe.constScanLine(row));
        int first = -1, last = -1;
        for (int column = 0; column < probe.width(); ++column) {
            if (qAlpha(pixels[column]) == 0) continue;
            if (first < 0) first = column;
            last = column;
        }
        // Rows with no painted pixel add nothing.
        if (first >= 0) filled |= QRect(first, row, last - first + 1, 1);
    }
    // The box picture's place, relative to the anchor pixel.
    out.boxAt = probeAt + filled.topLeft();
    // Opaque, as the picture it lands on: its text is painted as it would be there.
    out.box = QImage(filled.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter painter(&out.box);
    // Translated like the probe, so the picture's pixels match those of the box filled in place.
    // The text sits at x 10 from the anchor, as the direct path draws it at width + 10.
    painter.translate(QPointF(-out.boxAt) + fraction);
    painter.fillRect(box, colour);
    painter.setFont(style.font);
    painter.setPen(style.color);
    // textTop is relative to the anchor: the caller passes -8 plus the centring offset.
    painter.drawStaticText(QPointF(10, textTop), text);
    return out;
}

}  // namespace

const CandleStick* lastPriceCandle(const CandleStickWidget& widget) {
    // No candles: nothing to show.
    if (!widget.candles || widget.candles->isEmpty()) return nullptr;
    const CandleStickList& list = *widget.candles;
    // Without replay the newest bar, position 0, gives the price.
    if (!widget.replayCurrentTime) return &list.first();
    // Newest first: the first bar at or before the replay time, by halves; the bars after it are
    // hidden, and so is their close.
    size_t low = 0, high = list.length();
    // The list is newest first, so "time after replay" is true for a prefix. With times 50, 40,
    // 30, 20 and replay time 35 the search stops at position 2, time 30.
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (list[middle].time > *widget.replayCurrentTime) low = middle + 1;
        else high = middle;
    }
    while (low < list.length() && list[low].isFiller) ++low;
    // Fillers are skipped toward older bars; if none remains, no price is shown.
    return low < list.length() ? &list[low] : nullptr;
}

void paintLastPrice(QPainter& canvas, const CandleStickWidget& widget, double width, LastPriceTexts* texts) {
    // The label follows the replay: hidden bars give no last price.
    const CandleStick* shown = lastPriceCandle(widget);
    if (!shown) return;
    const CandleStick& c = *shown;
    const double y = widget.subWindowSnapshot->computeY(c.close);
    // Only what touches the painted part of the canvas.
    const std::optional<QRectF> area = candlePaintedArea(canvas);
    // 10 px each side covers the arrow and the box, which reach 8 px above and below the line.
    if (area && (y + 10 < area->top() || y - 10 > area->bottom())) return;
    // Equal open and close uses the up colour.
    const QColor colour = isDown(c.open, c.close) ? widget.palette.down : widget.palette.up;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // 2 px on, 2 px off from the left edge to the last whole pixel: one strip filled with a
    // pattern fixed to the canvas (a patterned pen costs a gradient span per pixel).
    const double last = std::floor(width) + 1;
    // Trimmed to 4 px past the painted part when one is known.
    const double end = area ? std::min(last, std::floor(area->right()) + 4) : last;
    // The start is rounded down to a multiple of 4 so the strip begins on a pattern period: area
    // left 57 gives (57-4)/4 = 13.25, floored to 13, so 52.
    const double start = area ? std::floor(std::max(0.0, area->left() - 4) / 4) * 4 : 0;
    if (start < end) {
        // The start of the last dash that begins before end. With start 0 and end 10: ceil(10/4 -
        // 1) = 2, so 8; the strip then ends at min(10, last).
        const double lastDash = start + std::ceil((end - start) / 4 - 1) * 4;
        // One pixel tall, centred on the close.
        const QRectF dashes(start, y - 0.5, std::min(lastDash + 2, last) - start, 1);
        const QTransform& device = canvas.deviceTransform();
        // The kept picture can only replace the fill when its pixels land one to one on device
        // pixels and the colour is opaque.
        if (texts && colour.alpha() == 255 && device.type() <= QTransform::TxTranslate &&
            device.dx() == std::floor(device.dx()) && device.dy() == std::floor(device.dy())) {
            // Copied from the picture of the whole line kept for this place within a device row:
            // its part within the dashes' rectangle is what the fill paints there.
            const double rowY = y + device.dy();
            // A 3-row picture starting one row above the line's device row; the offset rowY - top
            // lies in [1, 2).
            const double top = std::floor(rowY) - 1;
            // The whole line's end, worked out as for lastDash from 0: last 301 gives ceil(75.25 -
            // 1) * 4 + 2 = 302, capped at 301.
            const double fullEnd = std::min(std::ceil(last / 4 - 1) * 4 + 2, last);
            const QImage& picture = texts->dashesPicture({colour.rgba(), fullEnd, rowY - top});
            // Only the columns of the dashes rectangle are copied, so a part repaint touches only
            // its strip.
            canvas.drawImage(QPointF(start, top - device.dy()), picture,
                             QRectF(start, 0, dashes.width(), picture.height()));
        } else if (texts) {
            // The kept brush for this colour, so the pattern image is not made again on each
            // paint.
            canvas.fillRect(dashes, texts->dashes(colour));
        } else {
            // Without caches, a new brush is made on each call.
            canvas.fillRect(dashes, dashBrush(colour));
        }
    }
    // The arrow polygon and the box below use the colour as brush and no pen.
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(colour);
    // The label is painted only when the painted part reaches within 10 px of the chart's right
    // edge.
    if ((!area || area->right() >= width - 10) && texts && canvas.deviceTransform().type() <= QTransform::TxTranslate &&
        colour.alpha() == 255) {
        // Copied from the pictures kept for this price and place within a pixel.
        TextPaintStyle style = widget.palette.defaultText;
        style.color = Qt::white;
        // The anchor is in device coordinates; its fraction past the pixel is part of the key. For
        // example (300.25, 120.5) gives pixel (300, 120) and fraction (0.25, 0.5).
        const QPointF anchor = canvas.deviceTransform().map(QPointF(width, y));
        const QPoint pixel(int(std::floor(anchor.x())), int(std::floor(anchor.y())));
        // The close is keyed by its bits, together with both colours and the dpi, which changes
        // the text's size.
        const LastPriceTexts::LabelKey key{std::bit_cast<quint64>(c.close), colour.rgba(), style.color.rgba(),
                                           canvas.device() ? canvas.device()->logicalDpiY() : 0,
                                           anchor - QPointF(pixel)};
        const LastPriceTexts::LabelPictures* pictures = texts->findLabel(key, style.font);
        if (!pictures) {
            // Centres the text line in the 16 px box, rounding down the page: line height 13 gives
            // -8 + ceil(1.5) = -6.
            const double top = -8 + std::ceil((16 - texts->lineHeight(style.font, canvas.device())) / 2);
            pictures = &texts->keepLabel(key, labelPictures(key.fraction, colour, style, top,
                                                            texts->layout(c.close, style.font)));
        }
        canvas.save();
        // The pictures were laid out relative to a device pixel, so they are drawn with no world
        // transform.
        canvas.resetTransform();
        canvas.drawImage(pixel + pictures->arrowAt, pictures->arrow);
        canvas.drawImage(pixel + pictures->boxAt, pictures->box);
        canvas.restore();
    } else if (!area || area->right() >= width - 10) {
        // The arrow and the label over the price column.
        canvas.setRenderHint(QPainter::Antialiasing, true);
        // The same arrow and box as labelPictures, drawn straight onto the canvas.
        canvas.drawPolygon(QPolygonF({QPointF(width, y - 8), QPointF(width, y + 8), QPointF(width - 8, y)}));
        canvas.setRenderHint(QPainter::Antialiasing, false);
        // The box runs from 1 px left of the chart edge to 70 px into the price column.
        canvas.fillRect(QRectF(QPointF(width - 1, y - 8), QPointF(width + 70, y + 8)), colour);
        TextPaintStyle style = widget.palette.defaultText;
        style.color = Qt::white;
        if (texts) {
            // Where drawTextOnBox places it: left in the box, its middle rounded down the page.
            const double top = y - 8 + std::ceil((16 - texts->lineHeight(style.font, canvas.device())) / 2);
            // Matches the top the picture path computes, so both paths place the text alike.
            canvas.setFont(style.font);
            canvas.setPen(style.color);
            canvas.drawStaticText(QPointF(width + 10, top), texts->layout(c.close, style.font));
        } else {
            // Without caches the text is formatted and laid out on each paint.
            PainterHelper::drawTextOnBox(canvas, Formatter::formatPrice(c.close), style, TextHAlignValue::left,
                                         TextVAlignValue::middle, width + 10, y - 8, width + 25, y + 8);
        }
    }
    canvas.restore();
}

bool paintsEachOnItsOwn(ChartingType type) {
    // These types paint each candle within its own column, so the visible list can be trimmed to
    // the painted part, and the newest candle can be painted apart from the rest.
    return type == ChartingType::japanese_candlestick || type == ChartingType::hollow_candlestick ||
           type == ChartingType::ohlc || type == ChartingType::oc || type == ChartingType::hl;
}

void paintCandles(QPainter& canvas, const CandleStickWidget& widget, double width, Bars bars) {
    // Nothing is painted without candles or a snapshot.
    if (!widget.candles || widget.candles->isEmpty() || !widget.subWindowSnapshot) return;
    canvas.save();
    // Clips to the chart width only; 99999 leaves the height in effect unbounded.
    canvas.setClipRect(QRectF(0, 0, width, 99999), Qt::IntersectClip);
    Painter(canvas, widget, width).run(bars);
    canvas.restore();
}

void paint(QPainter& canvas, const CandleStickWidget& widget, double width, LastPriceTexts* texts) {
    if (!widget.candles || widget.candles->isEmpty() || !widget.subWindowSnapshot) return;
    // Painted before the candles, so candles cover the dashes.
    paintLastPrice(canvas, widget, width, texts);
    canvas.save();
    canvas.setClipRect(QRectF(0, 0, width, 99999), Qt::IntersectClip);
    Painter painter(canvas, widget, width);
    if (paintsEachOnItsOwn(widget.chartType)) {
        // The newest candle over the others, as a live bar's part paints it over the kept ones.
        painter.run(Bars::older);
        // Both runs share one Painter, so the painted area is worked out once.
        painter.run(Bars::newest);
    } else {
        painter.run(Bars::all);
    }
    // Painted last, over the candles.
    painter.replayShading();
    canvas.restore();
}

}  // namespace CandleStickRenderer

void LastPriceTexts::useFont(const QFont& font) {
    // The cached texts, labels and line height all depend on the font; the dash pictures do not,
    // so they survive a font change.
    if (font == font_) return;
    font_ = font;
    texts_.clear();
    labels_.clear();
    lineHeight_.reset();
}

const QStaticText& LastPriceTexts::layout(double price, const QFont& font) {
    useFont(font);
    // The same bits, the same text (a negative zero or a not-a-number included).
    const auto found = std::find_if(texts_.begin(), texts_.end(), [&](const auto& kept) {
        // Keyed by bit pattern, so 0.0 and -0.0 are kept apart and a not-a-number matches itself.
        return std::bit_cast<quint64>(kept.first) == std::bit_cast<quint64>(price);
    });
    if (found != texts_.end()) {
        // A hit moves to the back, so the front always holds the least recently used entry.
        std::rotate(found, found + 1, texts_.end());
        return texts_.back().second;
    }
    // At capacity, the least recently used text is dropped.
    if (texts_.size() >= capacity) texts_.erase(texts_.begin());
    QStaticText laidOut(Formatter::formatPrice(price));
    laidOut.setTextFormat(Qt::PlainText);
    texts_.emplace_back(price, std::move(laidOut));
    return texts_.back().second;
}

const LastPriceTexts::LabelPictures* LastPriceTexts::findLabel(const LabelKey& key, const QFont& font) {
    useFont(font);
    // Same most-recently-used order as layout; a miss returns null and the caller builds and keeps
    // a label.
    const auto found = std::find_if(labels_.begin(), labels_.end(), [&](const auto& kept) { return kept.first == key; });
    if (found == labels_.end()) return nullptr;
    std::rotate(found, found + 1, labels_.end());
    return &labels_.back().second;
}

const LastPriceTexts::LabelPictures& LastPriceTexts::keepLabel(const LabelKey& key, LabelPictures pictures) {
    // Adds without checking for the key, so callers call it only after findLabel misses.
    if (labels_.size() >= capacity) labels_.erase(labels_.begin());
    labels_.emplace_back(key, std::move(pictures));
    return labels_.back().second;
}

const QImage& LastPriceTexts::dashesPicture(const DashesKey& key) {
    // Two levels: one entry per exact key, each pointing at a picture shared among all keys that
    // fill the same pixels.
    const auto found =
        std::find_if(dashesPictures_.begin(), dashesPictures_.end(), [&](const auto& kept) { return kept.first == key; });
    if (found != dashesPictures_.end()) {
        std::rotate(found, found + 1, dashesPictures_.end());
        return dashesPictures_.back().second;
    }
    if (dashesPictures_.size() >= capacity) dashesPictures_.erase(dashesPictures_.begin());
    // A live price moves the line within its row at every tick: most places fill the same row.
    const DashesLook look{key.colour, key.end, dashesRows(key)};
    // Two keys with the same colour, end and covered-row mask paint identical pictures, so they
    // share one.
    auto same = std::find_if(dashesLooks_.begin(), dashesLooks_.end(), [&](const auto& kept) { return kept.first == look; });
    if (same == dashesLooks_.end()) {
        if (dashesLooks_.size() >= kDashesLooks) dashesLooks_.erase(dashesLooks_.begin());
        // ceil(end) + 1 columns and 3 rows, matching the top row and the offset the caller works
        // out.
        QImage picture(int(std::ceil(key.end)) + 1, 3, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing, false);
            // The fill is made with the same aliased rectangle and brush as the direct path, so
            // the copy matches it pixel for pixel.
            painter.fillRect(QRectF(0, key.offset - 0.5, key.end, 1), dashes(QColor::fromRgba(key.colour)));
        }
        dashesLooks_.emplace_back(look, std::move(picture));
        same = dashesLooks_.end() - 1;
    }
    dashesPictures_.emplace_back(key, same->second);  // shared, not copied
    return dashesPictures_.back().second;
}

int LastPriceTexts::dashesRows(const DashesKey& key) {
    // An aliased fill covers whole rows, whatever its width: a dash's width tells them.
    constexpr int kProbeWidth = 4;
    // The probe image is kept and cleared on each call.
    if (dashesProbe_.isNull()) dashesProbe_ = QImage(kProbeWidth, 3, QImage::Format_ARGB32_Premultiplied);
    dashesProbe_.fill(Qt::transparent);
    {
        QPainter painter(&dashesProbe_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // At most one dash period wide, as each row's coverage depends only on the offset.
        painter.fillRect(QRectF(0, key.offset - 0.5, std::min(key.end, double(kProbeWidth)), 1),
                         dashes(QColor::fromRgba(key.colour)));
    }
    // Bit r is set when row r (0..2) got any paint; a mask of 2, for example, means only the
    // middle row.
    int rows = 0;
    for (int row = 0; row < dashesProbe_.height(); ++row)
        if (qAlpha(dashesProbe_.pixel(0, row)) != 0) rows |= 1 << row;
    return rows;
}

const QBrush& LastPriceTexts::dashes(const QColor& colour) {
    // A one-entry cache: changing the colour rebuilds the brush.
    if (!dashes_ || dashes_->first != colour) dashes_ = std::pair(colour, CandleStickRenderer::dashBrush(colour));
    return dashes_->second;
}

double LastPriceTexts::lineHeight(const QFont& font, const QPaintDevice* device) {
    useFont(font);
    // A null device gives dpi 0 and metrics for the default device.
    const int dpi = device ? device->logicalDpiY() : 0;
    // Cached for the last dpi only; useFont has already cleared it on a font change.
    if (!lineHeight_ || lineHeight_->first != dpi)
        lineHeight_ = std::pair(dpi, device ? QFontMetricsF(font, device).height() : QFontMetricsF(font).height());
    return lineHeight_->second;
}

CandleStickRenderObject::Mapping CandleStickRenderObject::mappingOf(const SubWindowSnapshot& s) {
    // The snapshot values that place candles on screen; update compares them to spot scrolling or
    // rescaling.
    return {s.low, s.pricePerPixel, s.height, s.maxHeight, s.leftTime(), s.pixelToTimeRatio()};
}

bool CandleStickRenderObject::update(const CandleStickWidget& widget, double width) {
    if (!widget.candles || widget.candles->isEmpty() || !widget.subWindowSnapshot) return false;
    // A reference to the stored copy, read before it is overwritten below.
    const CandleStickWidget& old = widget_;
    // Computed from the incoming snapshot, so it can be compared with the mapping kept at the last
    // update.
    const Mapping mapping = mappingOf(*widget.subWindowSnapshot);
    const CandleStick* shown = CandleStickRenderer::lastPriceCandle(widget);
    // close_ is set in paint, so this compares with the price last painted.
    const bool newestCloseSame = close_ && shown && shown->close == *close_;
    // length_ and newestTime_ are also recorded in paint: a bar added or removed counts as a view
    // change.
    const bool sameView = taken_ && widget.index == old.index && widget.candleWidth == old.candleWidth &&
                          widget.high == old.high && widget.low == old.low && width == width_ &&
                          widget.subWindowSnapshot == old.subWindowSnapshot && mapping == mapping_ &&
                          widget.candles == old.candles && widget.candles->length() == length_ &&
                          widget.candles->first().time == newestTime_ &&
                          widget.replayCurrentTime == old.replayCurrentTime &&
                          widget.replayHoverTime == old.replayHoverTime && widget.chartType == old.chartType &&
                          widget.palette == old.palette;
    // An unchanged view is skipped when scrolled back (index > 0) or when the shown close is
    // unchanged. Otherwise the state is taken and true asks for a repaint.
    if ((widget.index > 0 || newestCloseSame) && sameView) return false;
    // The widget is copied so later paints use this state.
    widget_ = widget;
    width_ = width;
    mapping_ = mapping;
    taken_ = true;
    return true;
}

bool CandleStickRenderObject::paintPart(QPainter& canvas) {
    const CandleStickWidget& w = widget_;
    // false tells paint to draw everything itself.
    if (!w.candles || w.candles->isEmpty() || !w.subWindowSnapshot) return false;
    // The kept picture is used only for per-candle types, without hover shading, with all colours
    // opaque.
    if (!CandleStickRenderer::paintsEachOnItsOwn(w.chartType) || w.replayHoverTime || w.palette.up.alpha() != 255 ||
        w.palette.down.alpha() != 255 || w.palette.accent.alpha() != 255)
        return false;
    // Pixel for pixel on the device.
    const QTransform& device = canvas.deviceTransform();
    // Copies must land on whole device pixels.
    if (device.type() > QTransform::TxTranslate || device.dx() != std::floor(device.dx()) ||
        device.dy() != std::floor(device.dy()))
        return false;
    // The part to repaint; nullopt means a full paint.
    const std::optional<QRectF> area = CandleStickRenderer::candlePaintedArea(canvas);
    const SubWindowSnapshot& s = *w.subWindowSnapshot;
    // The picture covers the chart width plus one column and the larger of the two heights.
    const QSize size(int(std::ceil(width_)) + 1, int(std::ceil(std::max(s.maxHeight, s.height))));
    // A whole paint, or most of one, paints the candles themselves.
    if (!area || area->width() * area->height() > 0.25 * size.width() * size.height()) return false;
    // Row and column bounds of the part, clamped to the picture.
    const int top = std::max(0, int(std::floor(area->top())));
    const int bottom = std::min(size.height(), int(std::ceil(area->bottom())));
    const int left = std::max(0, int(std::floor(area->left())));
    const int right = std::min(size.width(), int(std::ceil(area->right())));
    // A part reaching above or below the picture is left to the full paint.
    if (area->top() < 0 || area->bottom() > size.height()) return false;
    const CandleStickListRevision& revision = w.candles->revision();
    // Everything the older candles' pixels depend on; the revision counters change when bars are
    // edited, so the kept rows go stale.
    OlderKey key{mapping_,   w.candles.get(), revision.olderBars, revision.newerBars, w.index, w.candleWidth,
                 width_,     w.chartType,     w.palette,          w.replayCurrentTime, size};
    // A narrow part (the newest candle's column with its label) finds its few candles at once,
    // unless the picture holds its rows already: painting rows across the chart for it costs more.
    constexpr double narrowPart = 400;
    // A narrow part whose rows are not all kept yet is painted directly, since the binary search
    // finds its few candles quickly.
    if (area->width() < narrowPart &&
        (key != olderKey_ || std::find(olderRows_.begin() + top, olderRows_.begin() + std::max(top, bottom), false) !=
                                 olderRows_.begin() + std::max(top, bottom)))
        return false;
    // A new key marks every row unfilled; the image is reallocated only when its size changes.
    if (key != olderKey_) {
        olderKey_ = key;
        if (older_.size() != size) older_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        olderRows_.assign(size_t(size.height()), false);
    }
    // Painted before the copy so that the candles cover the dashes, as in the full paint.
    CandleStickRenderer::paintLastPrice(canvas, w, width_, &texts_);
    // Rows are filled on demand, then only the part's rectangle is copied.
    if (top < bottom && left < right) {
        keepOlderRows(top, bottom);
        const QRect rows(left, top, right - left, bottom - top);
        canvas.drawImage(QPointF(rows.topLeft()), older_, QRectF(rows));
    }
    // The newest candle, when it reaches the part.
    const CandleStick& newest = w.candles->first();
    // Padded like the candles in visibleCandles: half a slot plus 4 px across, 4 px above and
    // below.
    const double x = s.computeX(newest.time), reach = w.candleWidth / 2 + 4;
    const double high = std::min(s.computeY(newest.high), s.computeY(newest.low)) - 4;
    const double low = std::max(s.computeY(newest.high), s.computeY(newest.low)) + 4;
    // Paints the newest candle only if its padded box reaches the part.
    if (x + reach >= area->left() && x - reach <= area->right() && low >= area->top() && high <= area->bottom())
        CandleStickRenderer::paintCandles(canvas, w, width_, CandleStickRenderer::Bars::newest);
    // true: the part has been painted here.
    return true;
}

void CandleStickRenderObject::keepOlderRows(int top, int bottom) {
    // Walks runs of unfilled rows: for example, rows 30..39 kept and 40..69 not, within 30..70,
    // give a single run 40..69.
    for (int row = top; row < bottom;) {
        // Rows already kept are stepped over one at a time.
        if (olderRows_[size_t(row)]) {
            ++row;
            continue;
        }
        // The run's rows are marked kept before painting.
        int end = row;
        while (end < bottom && !olderRows_[size_t(end)]) olderRows_[size_t(end++)] = true;
        // A canvas of those rows alone: the candles that do not touch them are left out.
        QImage rows(older_.scanLine(row), older_.width(), end - row, older_.bytesPerLine(), older_.format());
        // The QImage wraps older_'s own scan lines, so clearing and painting here write straight
        // into the kept picture.
        rows.fill(Qt::transparent);
        QPainter painter(&rows);
        // Shifting by -row maps the run onto the wrapped image; its painted area is then just
        // these rows, so only the candles touching them are painted.
        painter.translate(0, -row);
        // Older bars only: the newest is painted live by paintPart.
        CandleStickRenderer::paintCandles(painter, widget_, width_, CandleStickRenderer::Bars::older);
        row = end;
    }
}

void CandleStickRenderObject::paint(QPainter& painter) {
    // Falls back to a full paint when the part cannot be served from the kept picture.
    if (!paintPart(painter)) CandleStickRenderer::paint(painter, widget_, width_, &texts_);
    if (widget_.candles && !widget_.candles->isEmpty()) {
        const CandleStick* shown = CandleStickRenderer::lastPriceCandle(widget_);
        // Records what was painted, for update to compare against at the next call.
        close_ = shown ? std::optional<double>(shown->close) : std::nullopt;
        length_ = widget_.candles->length();
        newestTime_ = widget_.candles->first().time;
    }
}

}  // namespace zt
