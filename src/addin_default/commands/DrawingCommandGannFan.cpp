/*
 * Implements the Gann fan: its properties, its two-press creation, its hit test and its painting.
 * Creation, hover and handle moves go to the shared Gann helpers. The painter builds one ray for
 * each active slot. Each ray's slope is that slot's factor times the pixel slope of the base from
 * point 0 to point 1, extended far past the chart edge. The painter stores the ray ends in rayEnds
 * for the hit test, fills the wedges between neighbouring rays, then draws the rays and their
 * ratio labels. The hit test recomputes the origin at the time of the test but uses the ends from
 * the last paint.
 */
#include "addin_default/commands/DrawingCommandGannFan.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "addin_default/commands/GannSupport.h"
#include "addin_default/commands/LevelSlots.h"
#include "addin_default/panels/GannEditionPanels.h"
#include "core/drawing/ColorExtensions.h"
#include "models/addin/ChartingSnapshot.h"

namespace zt {

using namespace ToolSupport;

namespace {

// The default colour of each slot, in the same order as slotLabels and slopeFactors.
constexpr std::array<QRgb, DrawingCommandGannFan::slotCount> slotColors{
    0xFFFF9800, 0xFF4CAF50, 0xFF8BC34A, 0xFF00BCD4, 0xFF2196F3, 0xFF9C27B0, 0xFFF44336, 0xFFE91E63, 0xFFFF5252};

// One painted ray: its far end and its slot.
struct Ray {
    QPointF end;
    // The slot is kept because inactive slots are skipped, so a ray's position in the list need
    // not match its slot.
    int slot;
    QColor color;
};

}  // namespace

// Index by index, these labels line up with slopeFactors: "1/8" takes factor 8 and is the
// steepest, while "1/1" follows the base exactly.
const std::array<const char*, DrawingCommandGannFan::slotCount> DrawingCommandGannFan::slotLabels{
    "1/8", "1/4", "1/3", "1/2", "1/1", "2/1", "3/1", "4/1", "8/1"};
const std::array<double, DrawingCommandGannFan::slotCount> DrawingCommandGannFan::slopeFactors{
    8, 4, 3, 2, 1, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 8};

// Each slot adds its active flag and then its colour, named through LevelSlots, so slot i's pair
// sits after the five style properties.
DrawingCommandGannFan::DrawingCommandGannFan() {
    addProperty(QStringLiteral("Text style"), std::make_shared<TextBasicStyleValue>(kWhiteColor, 12), QString(),
                QString());
    addProperty(QStringLiteral("Line"), std::make_shared<BorderValue>(1, Color::fromArgb32(0xFF9E9E9E)), QString(),
                QString::fromLatin1(lineDescription));
    addProperty(QStringLiteral("Opacity"), std::make_shared<OpacityValue>(0.2), QString(), QString());
    addProperty(QStringLiteral("Display ratios"), std::make_shared<BoolValue>(true), QString(), QString());
    addProperty(QStringLiteral("Levels format"), std::make_shared<StringValue>(QStringLiteral("percent")), QString(),
                QString());
    for (int i = 0; i < slotCount; ++i) {
        addProperty(LevelSlots::isActiveName(i), std::make_shared<BoolValue>(true), QString(), QString());
        addProperty(LevelSlots::colorName(i),
                    std::make_shared<RGBColorValue>(Color::fromArgb32(slotColors[static_cast<size_t>(i)])), QString(),
                    QString());
    }
    anchorPath().type = AnchorPathType::custom;
    points = {DrawingPoint{}};
}

void DrawingCommandGannFan::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    GannSupport::twoClickCreation(*this, s, x, y);
}

void DrawingCommandGannFan::onHover(const SubWindowSnapshot& s, double x, double y) {
    GannSupport::followLastPoint(*this, s, x, y);
}

void DrawingCommandGannFan::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    GannSupport::moveAnchor(*this, s, anchor, x, y);
}

// With fewer than two points there is no origin, so nothing is hit.
bool DrawingCommandGannFan::isPathSelectedAt(const SubWindowSnapshot& s, double x, double y) {
    if (points.size() < 2) return false;
    const QPointF origin = toPixels(s, points[0]);
    for (const QPointF& end : rayEnds)
        if (GannSupport::nearSegment(x, y, origin, end)) return true;
    return false;
}

std::shared_ptr<EditionPanelFactory> DrawingCommandGannFan::getCustomEditionPanel() {
    return editionPanelFactory<GannFanEditionPanel>(*this);
}

void DrawingCommandGannFan::updateGraph() { GannSupport::repaint(*this); }

void DrawingCommandGannFanPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart,
                                        const SubWindowSnapshot& s) {
    auto& fan = dynamic_cast<DrawingCommandGannFan&>(command);
    const auto text = require<TextBasicStyleValue>(command, QStringLiteral("text style"));
    const auto line = require<BorderValue>(command, QStringLiteral("line"));
    const double opacity = require<OpacityValue>(command, QStringLiteral("opacity"))->opacity;
    const bool labels = require<BoolValue>(command, QStringLiteral("display ratios"))->value;
    if (command.points.size() < 2) return;
    const QPointF p0 = toPixels(s, command.points[0]), p1 = toPixels(s, command.points[1]);
    const double dx = p1.x() - p0.x(), dy = p1.y() - p0.y();
    // A base this close to vertical in pixels has no usable slope, so nothing is drawn.
    if (std::fabs(dx) < 0.00001) return;
    // Slot i is the i-th steepest ray whichever way the fan opens.
    const double endX = p0.x() + (dx > 0 ? 2 : -2) * chart.width;
    std::vector<Ray> rays;
    for (int i = 0; i < DrawingCommandGannFan::slotCount; ++i) {
        if (!require<BoolValue>(command, LevelSlots::isActiveName(i))->value) continue;
        // Example: dx = 100 and dy = -50 give a base slope of -0.5. Slot "1/8" then has slope -4,
        // and with a chart width of 800 its end is at (p0.x + 1600, p0.y - 6400).
        const double slope = DrawingCommandGannFan::slopeFactors[static_cast<size_t>(i)] * dy / dx;
        const auto color = require<RGBColorValue>(command, LevelSlots::colorName(i));
        // The line colour is forced opaque; the "Opacity" value is applied only to the fills.
        rays.push_back(Ray{{endX, p0.y() + slope * (endX - p0.x())}, i, opaque(ColorExtensions::toQColor(color->color))});
    }
    // rayEnds is rebuilt on every paint that gets this far, in the same order as the active slots.
    fan.rayEnds.clear();
    for (const Ray& ray : rays) fan.rayEnds.push_back(ray.end);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    // Each wedge lies between a ray and the next active one and takes the first ray's colour. With
    // n active rays there are n - 1 wedges, and none with fewer than two.
    for (size_t i = 0; i + 1 < rays.size(); ++i) {
        QPainterPath triangle(p0);
        triangle.lineTo(rays[i].end);
        triangle.lineTo(rays[i + 1].end);
        triangle.closeSubpath();
        canvas.fillPath(triangle, withAlpha(rays[i].color, opacity));
    }
    // Each label sits on its ray at the base's length from point 0, so the "1/1" label lands on
    // point 1.
    const double radius = std::hypot(dx, dy);
    TextPaintStyle style = textStyle(TextStyleValue(text->color, text->fontSize), canvas);
    for (const Ray& ray : rays) {
        // A negative line thickness is drawn as 0, the cosmetic pen width in Qt.
        canvas.setPen(QPen(ray.color, std::max(0, line->thickness)));
        drawCrispLine(canvas, p0, ray.end);
        if (!labels) continue;
        const QPointF direction = ray.end - p0;
        const QPointF at = p0 + direction * (radius / std::hypot(direction.x(), direction.y()));
        // Each label takes its ray's colour, while keeping the "Text style" font size.
        style.color = ray.color;
        PainterHelper::drawTextOnBox(canvas, QString::fromLatin1(DrawingCommandGannFan::slotLabels[static_cast<size_t>(ray.slot)]),
                                     style, TextHAlignValue::left, TextVAlignValue::middle, at.x() + 5, at.y() - 10,
                                     at.x() + 100, at.y() + 10);
    }
}

}  // namespace zt
