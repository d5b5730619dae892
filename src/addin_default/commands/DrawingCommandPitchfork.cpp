/*
 * Places and draws a pitchfork from three points. Each press fixes one point and adds a handle for
 * it, so dragging handle i moves point i, and hover moves the point being placed. The painter
 * draws the median from point 0 through the middle of points 1 and 2 to the edge of the area. For
 * each active level it then draws two lines parallel to the median, starting at that fraction of
 * the way from the middle towards points 2 and 1, with optional filled strips. The segment from
 * point 1 to point 2 is drawn last.
 */
#include "addin_default/commands/DrawingCommandPitchfork.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "addin_default/panels/PitchforkEditionPanel.h"
#include "core/drawing/ColorExtensions.h"
#include "models/addin/ChartingSnapshot.h"

namespace zt {

using namespace ToolSupport;

namespace {

constexpr QRgb red = 0xFFF44336;

// Where a ray from s along the unit direction u leaves the area [0, w] × [0, h].
QPointF exitPoint(QPointF s, QPointF u, double w, double h) {
    // A vertical ray leaves through the bottom (y = h) when heading down in pixels, else through
    // the top.
    if (u.x() == 0) return {s.x(), u.y() > 0 ? h : 0};
    double x = u.x() > 0 ? w : 0;
    // Otherwise the side edge it heads for is tried first, then the top or bottom edge if that
    // crossing falls outside the area; e.g. s = (10, 10), u = (0.6, 0.8), w = 100, h = 50: x = 100
    // gives y = 130 > 50, so y = 50 and x = 10 + 40 × 0.6 / 0.8 = 40.
    double y = s.y() + (x - s.x()) * u.y() / u.x();
    if (y < 0) {
        y = 0;
        x = s.x() - s.y() * u.x() / u.y();
    } else if (y > h) {
        y = h;
        x = s.x() + (h - s.y()) * u.x() / u.y();
    }
    return {x, y};
}

// The far end of a level line: its exit point kept within the area's width, then moved far
// along u, so that the line runs past the area.
QPointF farEnd(QPointF s, QPointF u, double w, double h, double far) {
    QPointF e = exitPoint(s, u, w, h);
    if (u.x() != 0) {
        // An exit outside the width, possible when the start lies outside the area, is pulled back
        // to the side edge along the same line.
        if (e.x() < 0) e = {0, s.y() - s.x() * u.y() / u.x()};
        else if (e.x() > w) e = {w, s.y() + (w - s.x()) * u.y() / u.x()};
    }
    return e + u * far;
}

// The polygon repeats a to close the strip.
QPolygonF band(QPointF a, QPointF farA, QPointF farB, QPointF b) { return QPolygonF({a, farA, farB, b, a}); }

template <typename T>
std::shared_ptr<T> optionalValue(const DrawingCommand& command, const char* name) {
    return command.findValue<T>(QString::fromLatin1(name));
}

}  // namespace

DrawingCommandPitchfork::DrawingCommandPitchfork() {
    addProperty(QStringLiteral("Show Background"), std::make_shared<BoolValue>(true), PropertyGroup::options,
                QStringLiteral("Show the colored background."));
    addProperty(QStringLiteral("Use One Color"), std::make_shared<BoolValue>(false), PropertyGroup::options,
                QStringLiteral("Use the same color for all lines."));
    addProperty(QStringLiteral("Median Line"), std::make_shared<BorderValue>(1, Color::fromArgb32(red)),
                PropertyGroup::style, QStringLiteral("The main median line."));
    addProperty(QStringLiteral("Opacity"), std::make_shared<OpacityValue>(0.3), QString(), QString());
    LevelSlots::addTo(*this, {3, 6});
    points = {DrawingPoint{}};
}

void DrawingCommandPitchfork::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    if (interactionStatus != DrawingCommandInteractionStatus::inprogress) return;
    associateSubWindow(s);
    setCursor(*this, Qt::CrossCursor);
    const size_t k = points.size();
    if (k == 1 || k == 2) {
        points[k - 1] = pointerPoint(s, x, y);
        points.push_back(points[k - 1]);
        // Since the third press also adds a handle, handles and points match one to one, which
        // onAnchorPointMoved relies on.
        anchorPath().addPoint(points[k - 1].time, points[k - 1].price);
    } else if (k == 3) {
        points[2] = pointerPoint(s, x, y);
        interactionStatus = DrawingCommandInteractionStatus::done;
        anchorPath().addPoint(points[2].time, points[2].price);
        placeAnchors(*this);
        persist();
    }
}

void DrawingCommandPitchfork::onHover(const SubWindowSnapshot& s, double x, double y) {
    // The first point already follows the pointer before any press.
    if (!points.empty() && interactionStatus == DrawingCommandInteractionStatus::inprogress)
        points.back() = pointerPoint(s, x, y);
}

void DrawingCommandPitchfork::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    const int index = anchorIndex(*this, anchor);
    if (index < 0 || static_cast<size_t>(index) >= points.size()) return;
    points[static_cast<size_t>(index)] = pointerPoint(s, x, y);
    placeAnchors(*this);
}

std::shared_ptr<EditionPanelFactory> DrawingCommandPitchfork::getCustomEditionPanel() {
    return editionPanelFactory<PitchforkEditionPanel>(*this);
}

void DrawingCommandPitchfork::updateGraph() {
    // Nothing is repainted when snapshot() yields no chart.
    if (const auto chart = snapshot()) chart->executeAction({DrawingCommandActionType::repaint, shared_from_this()});
}

void DrawingCommandPitchforkPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                          const SubWindowSnapshot& s) {
    const auto showBackground = optionalValue<BoolValue>(command, "show background");
    const auto useOneColor = optionalValue<BoolValue>(command, "use one color");
    const auto medianLine = optionalValue<BorderValue>(command, "median line");
    const double opacity = require<OpacityValue>(command, QStringLiteral("opacity"))->opacity;
    const QColor median = medianLine ? ColorExtensions::toQColor(medianLine->color) : QColor::fromRgba(red);
    if (command.points.size() < 2) return;
    const QPointF p0 = toPixels(s, command.points[0]), p1 = toPixels(s, command.points[1]);
    const bool three = command.points.size() >= 3;
    const QPointF p2 = three ? toPixels(s, command.points[2]) : p1;
    // The exit helpers work in [0, w] × [0, h], so the area's right and bottom edges serve as w
    // and h.
    const QRectF area = canvas.hasClipping() ? canvas.clipBoundingRect() : QRectF(0, 0, s.width, s.maxHeight);
    const double w = area.right(), h = area.bottom();
    // With only two points, m is point 1, and the median aims at it.
    const QPointF m = (p1 + p2) / 2;
    const double length = std::hypot(m.x() - p0.x(), m.y() - p0.y());
    canvas.setRenderHint(QPainter::Antialiasing, true);
    const QPen medianPen(median, 2);
    // Without a direction (point 0 on the midpoint) there is no median and no level line.
    if (length > 0 && std::isfinite(length)) {
        const QPointF u = (m - p0) / length;
        canvas.setPen(medianPen);
        drawCrispLine(canvas, p0, exitPoint(p0, u, w, h));
        if (three) {
            auto* pitchfork = dynamic_cast<DrawingCommandPitchfork*>(&command);
            LevelSlots fallback;
            // A command of another class reads its levels from a default LevelSlots.
            const auto levels = (pitchfork ? pitchfork->levelSlots() : fallback).activeLevels(command);
            const double spread = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
            // When points 1 and 2 coincide, the direction is zero, so every level line starts at
            // m.
            const QPointF e = spread > 0 ? (p2 - p1) / spread : QPointF();
            // far, twice the larger side, carries each level line beyond the area.
            const double half = spread / 2, far = 2 * std::max(w, h);
            // A missing "Show Background" counts as shown; a missing "Use One Color" counts as
            // off.
            const bool background = !showBackground || showBackground->value;
            const bool oneColor = useOneColor && useOneColor->value;
            std::optional<QPolygonF> previous;
            for (const LevelSlots::Level& level : levels) {
                // A level value of 1 starts the lines at points 2 and 1; e.g. spread 80 px and
                // value 0.5 put a and b 20 px on either side of m.
                const QPointF a = m + e * half * level.value, b = m - e * half * level.value;
                const QPointF farA = farEnd(a, u, w, h, far), farB = farEnd(b, u, w, h, far);
                const QColor color = oneColor ? median : level.color;
                canvas.setPen(QPen(color, 1.5));
                drawCrispLine(canvas, a, farA);
                drawCrispLine(canvas, b, farB);
                if (!background) continue;
                const QPolygonF strip = band(a, farA, farB, b);
                canvas.save();
                // The huge rectangle plus the previous strip, filled even-odd, clips to everything
                // outside that strip, so each fill covers only what the level before it in the
                // list left uncovered.
                if (previous) {
                    // Only what lies outside the previous level's strip.
                    QPainterPath outside;
                    outside.setFillRule(Qt::OddEvenFill);
                    outside.addRect(QRectF(-1e7, -1e7, 2e7, 2e7));
                    outside.addPolygon(*previous);
                    canvas.setClipPath(outside, Qt::IntersectClip);
                }
                QPainterPath path;
                path.addPolygon(strip);
                canvas.fillPath(path, withAlpha(color, opacity));
                // Restoring drops this clip, so it never narrows the next fill.
                canvas.restore();
                previous = strip;
            }
        }
    }
    if (three) {
        canvas.setPen(medianPen);
        drawCrispLine(canvas, p1, p2);
    }
}

}  // namespace zt
