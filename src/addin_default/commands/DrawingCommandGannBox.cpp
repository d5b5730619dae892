/*
 * Implements the Gann box: its properties, its two-press creation, its hit test and its painting.
 * Creation, hover and handle moves go to the shared Gann helpers. The painter normalises the two
 * corners into a box and draws the grid, the diagonals, the middle cross and the four corner fans.
 * It records each segment in the drawing's segments list, which the hit test then reads. That list
 * is therefore empty until the first paint and always reflects the most recent paint.
 */
#include "addin_default/commands/DrawingCommandGannBox.h"

#include <QPainter>
#include <algorithm>

#include "addin_default/commands/GannSupport.h"
#include "addin_default/commands/LevelSlots.h"
#include "addin_default/panels/GannEditionPanels.h"
#include "core/drawing/ColorExtensions.h"
#include "core/math/NumberText.h"

namespace zt {

using namespace ToolSupport;

namespace {
// Default colour of the grid lines and the labels.
constexpr QRgb gannGrey = 0xFF9E9E9E;
// The corner fans: orange, light green, blue and purple.
constexpr QRgb topLeft = 0xFFFF9800, topRight = 0xFF8BC34A, bottomLeft = 0xFF2196F3, bottomRight = 0xFF9C27B0;
}  // namespace

// These fractions place both the grid lines and their labels, along the width and along the height
// alike.
const std::vector<double> DrawingCommandGannBox::gridLevels{0, 0.25, 0.382, 0.5, 0.618, 0.75, 1};

// The properties go in the order the edition panel and painter look them up. The single default
// point is the one the first press fills.
DrawingCommandGannBox::DrawingCommandGannBox() {
    addProperty(QStringLiteral("Text style"), std::make_shared<TextBasicStyleValue>(Color::fromArgb32(gannGrey), 12),
                QString(), QString());
    addProperty(QStringLiteral("Grid Lines"), std::make_shared<BorderValue>(1, Color::fromArgb32(gannGrey)), QString(),
                QStringLiteral("Color & style of the grid lines."));
    addProperty(QStringLiteral("Opacity"), std::make_shared<OpacityValue>(0.2), QString(), QString());
    addProperty(QStringLiteral("Display Labels"), std::make_shared<BoolValue>(true), QString(), QString());
    anchorPath().type = AnchorPathType::custom;
    points = {DrawingPoint{}};
}

void DrawingCommandGannBox::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    GannSupport::twoClickCreation(*this, s, x, y);
}

void DrawingCommandGannBox::onHover(const SubWindowSnapshot& s, double x, double y) {
    GannSupport::followLastPoint(*this, s, x, y);
}

void DrawingCommandGannBox::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    GannSupport::moveAnchor(*this, s, anchor, x, y);
}

// The hit test checks only the pixel segments kept from the last paint, so nothing is hit before
// the box is first painted.
bool DrawingCommandGannBox::isPathSelectedAt(const SubWindowSnapshot&, double x, double y) {
    return std::any_of(segments.begin(), segments.end(),
                       [&](const auto& segment) { return GannSupport::nearSegment(x, y, segment.first, segment.second); });
}

std::shared_ptr<EditionPanelFactory> DrawingCommandGannBox::getCustomEditionPanel() {
    return editionPanelFactory<GannBoxEditionPanel>(*this);
}

void DrawingCommandGannBox::updateGraph() { GannSupport::repaint(*this); }

void DrawingCommandGannBoxPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                        const SubWindowSnapshot& s) {
    // The painter is paired by class name, so this cast is expected to succeed; on a mismatch a
    // reference dynamic_cast throws std::bad_cast.
    auto& box = dynamic_cast<DrawingCommandGannBox&>(command);
    const auto text = require<TextBasicStyleValue>(command, QStringLiteral("text style"));
    const auto grid = require<BorderValue>(command, QStringLiteral("grid lines"));
    const double opacity = require<OpacityValue>(command, QStringLiteral("opacity"))->opacity;
    const bool labels = require<BoolValue>(command, QStringLiteral("display labels"))->value;
    if (command.points.size() < 2) return;
    const QPointF a = toPixels(s, command.points[0]), b = toPixels(s, command.points[1]);
    // Taking the min and max lets the corners be pressed in any order; l ≤ r and t ≤ bottom always
    // hold.
    const double l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const double t = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
    const double w = r - l, h = bottom - t;
    // A negative thickness is drawn as 0, the cosmetic pen width in Qt.
    const int width = std::max(0, grid->thickness);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    // The list is cleared before drawing so it holds only this paint's segments.
    box.segments.clear();
    // Every line drawn through this helper is also recorded for the hit test.
    const auto segment = [&](QPointF from, QPointF to) {
        drawCrispLine(canvas, from, to);
        box.segments.emplace_back(from, to);
    };
    // Only the grid, the diagonals and the middle cross use the "Opacity" alpha; the fans draw
    // with their own opaque colours.
    canvas.setPen(QPen(withAlpha(ColorExtensions::toQColor(grid->color), opacity), width));
    // Each level gives one vertical and one horizontal line. Example: w = 200 and v = 0.382 put a
    // vertical line at l + 76.4.
    for (double v : DrawingCommandGannBox::gridLevels) {
        segment({l + w * v, t}, {l + w * v, bottom});
        segment({l, t + h * v}, {r, t + h * v});
    }
    segment({l, t}, {r, bottom});
    segment({r, t}, {l, bottom});
    segment({l + w / 2, t}, {l + w / 2, bottom});
    segment({l, t + h / 2}, {r, t + h / 2});
    // Each fan is two segments from a corner, drawn in that corner's colour at the grid's width.
    const auto fan = [&](QRgb color, QPointF from, QPointF to1, QPointF to2) {
        canvas.setPen(QPen(QColor::fromRgba(color), width));
        segment(from, to1);
        segment(from, to2);
    };
    // The top-left corner fans to the middle of the bottom side and to the middle of the right
    // side; each other corner mirrors this.
    fan(topLeft, {l, t}, {l + w / 2, bottom}, {r, t + h / 2});
    fan(topRight, {r, t}, {l + w / 2, bottom}, {l, t + h / 2});
    fan(bottomLeft, {l, bottom}, {l + w / 2, t}, {r, bottom - h / 2});
    fan(bottomRight, {r, bottom}, {r - w / 2, t}, {l, bottom - h / 2});
    if (!labels) return;
    const TextPaintStyle style = textStyle(TextStyleValue(text->color, text->fontSize), canvas);
    // Each level is labelled twice: once above the top edge over its vertical line, and once left
    // of the left edge beside its horizontal line.
    for (double v : DrawingCommandGannBox::gridLevels) {
        const QString label = QString::fromStdString(NumberText::real(v));
        const double x = l + w * v, y = t + h * v;
        // The box runs from 5 px either side of x up to 20 px above the top, and the text is
        // centred in it.
        PainterHelper::drawTextOnBox(canvas, label, style, TextHAlignValue::center, TextVAlignValue::middle, x - 5,
                                     t - 20, x + 5, t);
        PainterHelper::drawTextOnBox(canvas, label, style, TextHAlignValue::center, TextVAlignValue::middle, l - 30,
                                     y - 5, l - 5, y + 5);
    }
}

}  // namespace zt
