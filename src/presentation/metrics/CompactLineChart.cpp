/*
 * Paints lines as smooth curves over a value grid in four steps, with value labels at the left and
 * a strip of month names below, and under the pointer marks the nearest point of each line and
 * shows a tooltip. The target picture is kept in own_, a Frame holding the lines with their x and
 * y ranges. setLines and animateFrom both go through startChange, which runs a 0-to-1 animation
 * whose progress blends the start frame from_ with own_ into changing_. Painting, hit tests and
 * pixel mapping all read the frame given by drawn(). MonthTextWidget is a child that is placed
 * under the plot on each resize.
 */
#include "presentation/metrics/CompactLineChart.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <limits>

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/metrics/MetricsViewTexts.h"

namespace zt {

// Mouse tracking lets move events arrive without a pressed button, which the hover marker needs.
// The animation runs from 0 to 1 over changeDuration and feeds each value to onChangeProgress.
CompactLineChart::CompactLineChart(bool isPercent, std::vector<ChartLine> lines, QWidget* parent)
    : ThemedWidget(parent),
      isPercent_(isPercent),
      own_(frameOf(std::move(lines))),
      months_(new MonthTextWidget(this)),
      animation_(new QVariantAnimation(this)) {
    setMouseTracking(true);
    animation_->setDuration(changeDuration);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { onChangeProgress(value.toDouble()); });
}

CompactLineChart::~CompactLineChart() = default;

// The x range covers every point, including those with a NaN y, while the y range skips NaN; with
// no points at all, x keeps the Frame's own defaults and y falls back to 0..1.
CompactLineChart::Frame CompactLineChart::frameOf(std::vector<ChartLine> lines) {
    Frame frame;
    frame.minY = _calculateMinY(lines);
    frame.maxY = _calculateMaxY(lines);
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const ChartLine& line : lines)
        for (const QPointF& p : line.points) lo = std::min(lo, p.x()), hi = std::max(hi, p.x());
    // lo <= hi holds only when at least one point was seen.
    if (lo <= hi) frame.minX = lo, frame.maxX = hi;
    frame.lines = std::move(lines);
    return frame;
}

namespace {

double chartLerp(double a, double b, double t) { return a + (b - a) * t; }

QColor chartLerpColour(const QColor& a, const QColor& b, double t) {
    // Equal colours return the target as is, so the float blending cannot shift it.
    if (a == b) return b;
    return QColor::fromRgbF(static_cast<float>(chartLerp(a.redF(), b.redF(), t)),
                            static_cast<float>(chartLerp(a.greenF(), b.greenF(), t)),
                            static_cast<float>(chartLerp(a.blueF(), b.blueF(), t)),
                            static_cast<float>(chartLerp(a.alphaF(), b.alphaF(), t)));
}

}  // namespace

// Point i of line j moves from its old place to its new one; points and lines the old frame
// lacks stand at their new place.
CompactLineChart::Frame CompactLineChart::frameBetween(const Frame& from, const Frame& to, double t) {
    // The four bounds blend like the points do: a bound going from 10 to 20 is 15 at t = 0.5.
    Frame frame{{},
                chartLerp(from.minX, to.minX, t),
                chartLerp(from.maxX, to.maxX, t),
                chartLerp(from.minY, to.minY, t),
                chartLerp(from.maxY, to.maxY, t)};
    frame.lines.reserve(to.lines.size());
    // Only the target's lines are walked, so any extra lines of the old frame vanish at once.
    for (std::size_t j = 0; j < to.lines.size(); ++j) {
        const ChartLine& next = to.lines[j];
        if (j >= from.lines.size()) {
            frame.lines.push_back(next);
            continue;
        }
        const ChartLine& before = from.lines[j];
        ChartLine line{{}, chartLerpColour(before.color, next.color, t)};
        line.points.reserve(next.points.size());
        for (std::size_t i = 0; i < next.points.size(); ++i) {
            if (i >= before.points.size()) {
                line.points.push_back(next.points[i]);
                continue;
            }
            line.points.emplace_back(chartLerp(before.points[i].x(), next.points[i].x(), t),
                                     chartLerp(before.points[i].y(), next.points[i].y(), t));
        }
        frame.lines.push_back(std::move(line));
    }
    return frame;
}

void CompactLineChart::setLines(std::vector<ChartLine> lines) {
    // Taken before own_ is replaced, so the change starts from the old picture.
    Frame from = drawn();
    own_ = frameOf(std::move(lines));
    startChange(std::move(from));
}

void CompactLineChart::animateFrom(const std::vector<ChartLine>& previous) {
    // previous gets its own ranges through frameOf, so the first frame shows it at its own scale.
    startChange(frameOf(previous));
}

void CompactLineChart::startChange(Frame from) {
    // A running change ends first, so a second call starts over from the given frame instead of
    // mixing two animations.
    animation_->stop();
    changing_.reset();
    // Nothing drawn before, or nothing changes: the new picture at once.
    if (!from.lines.empty() && from.lines != own_.lines) {
        // from_ is kept for the later progress steps, and changing_ shows it at once, before the
        // first animation value arrives.
        from_ = std::move(from);
        changing_ = from_;
        animation_->start();
    }
    update();
}

void CompactLineChart::onChangeProgress(double progress) {
    if (progress >= 1.0) {
        changing_.reset();  // the last frame is the chart's own picture, exactly
    } else {
        // At progress 0.25, each shared point sits a quarter of the way from from_ to own_.
        changing_ = frameBetween(from_, own_, progress);
    }
    update();
}

// NaN values are skipped. With no valid value the low bound is 0 and, in _calculateMaxY, the high
// bound is 1, so an empty chart still has a span of 1.
double CompactLineChart::_calculateMinY(const std::vector<ChartLine>& lines) {
    double lo = std::numeric_limits<double>::infinity();
    for (const ChartLine& line : lines)
        for (const QPointF& p : line.points)
            if (!std::isnan(p.y())) lo = std::min(lo, p.y());
    return std::isinf(lo) ? 0 : lo;
}

double CompactLineChart::_calculateMaxY(const std::vector<ChartLine>& lines) {
    double hi = -std::numeric_limits<double>::infinity();
    for (const ChartLine& line : lines)
        for (const QPointF& p : line.points)
            if (!std::isnan(p.y())) hi = std::max(hi, p.y());
    return std::isinf(hi) ? 1 : hi;
}

// The left leftReserved px hold the value labels, with 4 px at the right and bottomReserved px
// below for the month strip; width and height stay at least 1 px.
QRectF CompactLineChart::plotRect() const {
    // 8 px above, so that the top value's label shows whole.
    return QRectF(leftReserved, 8, std::max(1.0, width() - leftReserved - 4),
                  std::max(1.0, height() - bottomReserved - 8));
}

QPointF CompactLineChart::toPixel(const QPointF& value) const {
    const QRectF plot = plotRect();
    const Frame& frame = drawn();
    const double xSpan = frame.maxX - frame.minX;
    const double ySpan = frame.maxY - frame.minY;
    // A zero span puts every value in the middle. With minY 0, maxY 10 and a plot from 8 to 108,
    // the value 5 gives y = 108 - 0.5 * 100 = 58, since screen y grows downwards.
    const double x = xSpan > 0 ? (value.x() - frame.minX) / xSpan : 0.5;
    const double y = ySpan > 0 ? (value.y() - frame.minY) / ySpan : 0.5;
    return {plot.left() + x * plot.width(), plot.bottom() - y * plot.height()};
}

QString CompactLineChart::axisLabel(double value) const {
    // Percent labels drop the fraction toward zero: -3.7 shows as "-3 %".
    if (isPercent_) return QString::number(static_cast<long long>(std::trunc(value))) + QStringLiteral(" %");
    return metricsFixed(value, 1);
}

// For each line, the point nearest in pixels along x within touchDistance; the <= test lets a
// later point win a tie. Lines with no point there add no entry, which is why each entry carries
// its line index.
std::vector<CompactLineChart::TouchedPoint> CompactLineChart::touchedAt(double x) const {
    std::vector<TouchedPoint> out;
    const std::vector<ChartLine>& lines = drawn().lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::optional<QPointF> best;
        double bestDistance = touchDistance;
        for (const QPointF& p : lines[i].points) {
            if (std::isnan(p.y())) continue;
            const double distance = std::abs(toPixel(p).x() - x);
            if (distance <= bestDistance) best = p, bestDistance = distance;
        }
        if (best) out.push_back({i, *best});
    }
    return out;
}

QStringList CompactLineChart::tooltipLines(double x) const {
    QStringList out;
    const std::vector<TouchedPoint> touched = touchedAt(x);
    for (const TouchedPoint& point : touched) {
        // Values take '%' with no blank, unlike the axis labels.
        QString text = metricsFixed(point.value.y(), 1);
        if (isPercent_) text += QLatin1Char('%');
        // Only the first entry carries the date, read from x as milliseconds and written in US
        // English, such as "Mar 05".
        if (out.isEmpty()) {
            const QDateTime date = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(point.value.x()));
            text = QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("MMM dd")) +
                   QLatin1Char('\n') + text;
        }
        out << text;
    }
    return out;
}

// The height is defaultHeight either way; only the width differs, 300 preferred and 120 at least.
QSize CompactLineChart::sizeHint() const { return {300, defaultHeight}; }
QSize CompactLineChart::minimumSizeHint() const { return {120, defaultHeight}; }

void CompactLineChart::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    const QRectF plot = plotRect();
    // The month strip sits 6 px below the plot and matches its left edge and width, so its twelve
    // cells span the plot's width.
    months_->setGeometry(QRectF(plot.left(), plot.bottom() + 6, plot.width(), 16).toRect());
}

void CompactLineChart::mouseMoveEvent(QMouseEvent* event) {
    // Only the pointer's x is kept; the touched points are found again at paint time.
    touchX_ = event->position().x();
    update();
}

void CompactLineChart::leaveEvent(QEvent* event) {
    // Clearing touchX_ hides the marker and tooltip on the next paint.
    touchX_.reset();
    update();
    ThemedWidget::leaveEvent(event);
}

void CompactLineChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelThemeData& panel = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level2);
    const QRectF plot = plotRect();
    const Frame& frame = drawn();
    QColor grid = panel.normal.qcolor();
    grid.setAlpha(40);
    QFont labelFont = panel.normal.font();
    labelFont.setPixelSize(10);
    painter.setFont(labelFont);
    const int steps = 4;
    // Four steps give five grid lines from minY to maxY; each label is right-aligned in a band 14
    // px high, to the left of the plot.
    for (int i = 0; i <= steps; ++i) {
        const double value = frame.minY + (frame.maxY - frame.minY) * i / steps;
        const double y = toPixel({frame.minX, value}).y();
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(panel.normal.qcolor());
        painter.drawText(QRectF(0, y - 7, leftReserved - 4, 14), Qt::AlignRight | Qt::AlignVCenter, axisLabel(value));
    }
    for (const ChartLine& unfiltered : frame.lines) {
        ChartLine line{{}, unfiltered.color};
        // NaN points are dropped before drawing, so the curve joins the points on either side of a
        // gap.
        for (const QPointF& p : unfiltered.points)
            if (!std::isnan(p.y())) line.points.push_back(p);
        if (line.points.empty()) continue;
        QPainterPath path(toPixel(line.points.front()));
        for (std::size_t i = 1; i < line.points.size(); ++i) {
            // A gentle curve through the points.
            const QPointF a = toPixel(line.points[i - 1]);
            const QPointF b = toPixel(line.points[i]);
            const double mid = (a.x() + b.x()) / 2;
            // Both control points sit at the middle x, so the curve leaves and enters each point
            // level and never goes beyond the two y values.
            path.cubicTo(QPointF(mid, a.y()), QPointF(mid, b.y()), b);
        }
        QPen pen(line.color, 1.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A single point has no segment to draw, so it is drawn as a dot with the round-capped 1.5
        // px pen.
        if (line.points.size() == 1) {
            painter.drawPoint(toPixel(line.points.front()));
        } else {
            painter.drawPath(path);
        }
    }
    // With no pointer over the chart, or no point near it, nothing more is drawn.
    if (!touchX_) return;
    const std::vector<TouchedPoint> touched = touchedAt(*touchX_);
    if (touched.empty()) return;
    for (const TouchedPoint& point : touched) {
        // Each touched line gets a faint dashed vertical line at its point across the full height,
        // and a 4 px dot ringed in white.
        const QColor colour = frame.lines[point.line].color;
        const QPointF at = toPixel(point.value);
        QColor dashed = colour;
        dashed.setAlphaF(0.3);
        QPen dash(dashed, 1);
        dash.setDashPattern({4, 4});
        painter.setPen(dash);
        painter.drawLine(QPointF(at.x(), 0), QPointF(at.x(), height()));
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(colour);
        painter.drawEllipse(at, 4, 4);
    }
    const QStringList texts = tooltipLines(*touchX_);
    QFont tipFont = panel.normal.font();
    tipFont.setPixelSize(12);
    tipFont.setBold(true);
    QFontMetricsF metrics(tipFont);
    const QString text = texts.join(QLatin1Char('\n'));
    // The text wraps within 108 px, leaving 12 px of padding in a box at most 120 px wide; the box
    // is 8 px taller than the text.
    const QRectF need = metrics.boundingRect(QRectF(0, 0, 120 - 12, 1000), Qt::AlignCenter | Qt::TextWordWrap, text);
    QRectF box(0, 0, std::min(120.0, need.width() + 12), need.height() + 8);
    // The box is centred on the pointer at the plot's top, then pushed back inside the widget: at
    // x 10 a 100 px box would start at -40 and is moved to 0.
    box.moveCenter(QPointF(*touchX_, plot.top() + box.height() / 2));
    box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, width() - box.width())));
    // The tooltip takes the colour of the first touched line, at 80% opacity.
    QColor background = frame.lines[touched.front().line].color;
    background.setAlphaF(0.8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(Qt::white);
    painter.setFont(tipFont);
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
}

MonthTextWidget::MonthTextWidget(QWidget* parent) : ThemedWidget(parent) {}

// Month abbreviations in the widget's language, taken from the first day of each month in 2000.
QStringList MonthTextWidget::monthNames() const {
    const QLocale locale(appLocalizationsOf(this).languageCode());
    QStringList out;
    for (int month = 1; month <= 12; ++month) out << locale.toString(QDate(2000, month, 1), QStringLiteral("MMM"));
    return out;
}

void MonthTextWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const PanelThemeData& panel = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level2);
    QFont font = panel.normal.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(panel.normal.qcolor());
    QFontMetricsF metrics(font);
    const QStringList names = monthNames();
    // Twelve equal cells across the strip's width.
    const double cell = width() / 12.0;
    for (int i = 0; i < 12; ++i) {
        const QRectF box(i * cell, 0, cell, height());
        // In a narrow cell the abbreviation loses its point, then its letters beyond the third.
        QString name = names[i];
        if (metrics.horizontalAdvance(name) > cell - 2 && name.endsWith(QLatin1Char('.'))) name.chop(1);
        // For example, "janv." first loses its point and, if still too wide, becomes "jan".
        if (metrics.horizontalAdvance(name) > cell - 2) name = name.left(3);
        painter.drawText(box, Qt::AlignCenter, name);
    }
}

}  // namespace zt
