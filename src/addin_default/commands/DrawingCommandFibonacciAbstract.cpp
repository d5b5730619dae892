/*
 * Base for the Fibonacci tools. It adds their shared properties: line, opacity, text style, the
 * two display switches, the levels format and the level slots. It also provides helpers that
 * subclasses call for three-press creation, following the pointer and moving anchors.
 * FibonacciPaint reads every property once per paint into its fields and gives painters helpers
 * for bands, level lines, labels and the trend line.
 */
#include "addin_default/commands/DrawingCommandFibonacciAbstract.h"

#include <QPainterPath>

#include "core/drawing/ColorExtensions.h"
#include "core/formatters/Formatter.h"
#include "models/addin/ChartingSnapshot.h"

namespace zt {

using namespace ToolSupport;

namespace {
constexpr QRgb grey = 0xFF9E9E9E;
}

DrawingCommandFibonacciAbstract::DrawingCommandFibonacciAbstract() {
    // The line defaults to opaque grey. These properties are given no group and, apart from the
    // line, no description.
    addProperty(QStringLiteral("Line"), std::make_shared<BorderValue>(1, Color::fromArgb32(grey)), QString(),
                QString::fromLatin1(lineDescription));
    addProperty(QStringLiteral("Opacity"), std::make_shared<OpacityValue>(0.3), QString(), QString());
    addProperty(QStringLiteral("Text style"),
                std::make_shared<TextStyleValue>(kWhiteColor, 12, TextHAlignValue::left, TextVAlignValue::middle),
                QString(), QString());
    addProperty(QStringLiteral("Display prices"), std::make_shared<BoolValue>(true), QString(), QString());
    addProperty(QStringLiteral("Display levels"), std::make_shared<BoolValue>(true), QString(), QString());
    addProperty(QStringLiteral("Levels format"), std::make_shared<StringValue>(QString::fromLatin1(percentFormat)),
                QString(), QString());
    LevelSlots::addTo(*this, {0, 1, 2, 3, 4, 5, 6});
    points = {DrawingPoint{}};
}

void DrawingCommandFibonacciAbstract::updateGraph() {
    // A repaint is requested only while a chart snapshot is available.
    if (const auto chart = snapshot()) chart->executeAction({DrawingCommandActionType::repaint, shared_from_this()});
}

void DrawingCommandFibonacciAbstract::threeClickCreation(const SubWindowSnapshot& s, double x, double y) {
    // Presses after completion are ignored.
    if (interactionStatus == DrawingCommandInteractionStatus::done) return;
    associateSubWindow(s);
    setCursor(*this, Qt::CrossCursor);
    const size_t k = points.size();
    // The press fixes the last point and pushes a copy of it, which then follows the pointer. The
    // first press turns [P] into [P, P]; the second turns [P, Q] into [P, Q, Q]. Each press adds
    // an anchor at the fixed point.
    if (k == 1 || k == 2) {
        points[k - 1] = pointerPoint(s, x, y);
        points.push_back(points[k - 1]);
        anchorPath().addPoint(points[k - 1].time, points[k - 1].price);
        updateGraph();
    } else if (k == 3) {
        // The third press fixes point 2, adds its anchor, and is the only one that marks the tool
        // done and persists it.
        points[2] = pointerPoint(s, x, y);
        anchorPath().addPoint(points[2].time, points[2].price);
        interactionStatus = DrawingCommandInteractionStatus::done;
        persist();
    }
}

void DrawingCommandFibonacciAbstract::followLastPoint(const SubWindowSnapshot& s, double x, double y) {
    if (interactionStatus != DrawingCommandInteractionStatus::inprogress || points.empty()) return;
    // The last point is the copy pushed by the latest press, so that copy follows the pointer.
    points.back() = pointerPoint(s, x, y);
    placeAnchors(*this);
    updateGraph();
}

void DrawingCommandFibonacciAbstract::moveIndexed(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    const int index = anchorIndex(*this, anchor);
    // An anchor index outside the points leaves them unchanged.
    if (index < 0 || static_cast<size_t>(index) >= points.size()) return;
    points[static_cast<size_t>(index)] = pointerPoint(s, x, y);
    placeAnchors(*this);
}

FibonacciPaint::FibonacciPaint(DrawingCommand& command)
    : line(require<BorderValue>(command, QStringLiteral("line"))),
      opacity(require<OpacityValue>(command, QStringLiteral("opacity"))->opacity),
      textStyle(require<TextStyleValue>(command, QStringLiteral("text style"))),
      displayPrices(require<BoolValue>(command, QStringLiteral("display prices"))->value),
      displayLevels(require<BoolValue>(command, QStringLiteral("display levels"))->value),
      percent(require<StringValue>(command, QStringLiteral("levels format"))->text ==
              QLatin1String(DrawingCommandFibonacciAbstract::percentFormat)) {
    // A command that does not derive from the Fibonacci base gets a default LevelSlots.
    auto* fibonacci = dynamic_cast<DrawingCommandFibonacciAbstract*>(&command);
    LevelSlots fallback;
    levels = (fibonacci ? fibonacci->levelSlots() : fallback).activeLevels(command);
}

QString FibonacciPaint::label(const LevelSlots::Level& level, double price) const {
    QString text;
    // In percent mode a level of 0.618 is formatted from 61.8.
    if (displayLevels) text = percent ? Formatter::formatPercentage(level.value * 100) : level.text;
    if (displayPrices) {
        // Two spaces separate the level and the price when both are shown.
        if (!text.isEmpty()) text += QStringLiteral("  ");
        Formatter::PriceOptions options;
        // The price is limited to 6 characters and loses its leading zero.
        options.maxLength = 6;
        options.removeLeadingZero = true;
        text += Formatter::formatPrice(price, options);
    }
    return text;
}

void FibonacciPaint::fillBand(QPainter& canvas, const QPolygonF& band, const LevelSlots::Level& level) const {
    QPainterPath path;
    path.addPolygon(band);
    path.closeSubpath();
    // Each band is filled in its level's colour at the shared opacity.
    canvas.fillPath(path, withAlpha(level.color, opacity));
}

void FibonacciPaint::drawLevelLine(QPainter& canvas, QPointF a, QPointF b, const LevelSlots::Level& level) const {
    // Level lines are always 1 pixel wide in the level's colour, whatever the Line property says.
    canvas.setPen(QPen(level.color, 1));
    drawCrispLine(canvas, a, b);
}

void FibonacciPaint::drawLabel(QPainter& canvas, const QString& text, const LevelSlots::Level& level,
                               TextHAlignValue alignH, double left, double right, double y) const {
    // When both display switches are off the label is empty, and nothing is drawn.
    if (text.isEmpty()) return;
    TextPaintStyle style = ToolSupport::textStyle(*textStyle);
    style.color = level.color;
    // The top and bottom are both y, so the label is centred vertically on the level line.
    PainterHelper::drawTextOnBox(canvas, text, style, alignH, TextVAlignValue::middle, left, y, right, y);
}

void FibonacciPaint::drawTrend(QPainter& canvas, QPointF a, QPointF b) const {
    // At thickness 0 the trend line is skipped, whereas the arrow tools draw their thinnest line
    // instead.
    if (line->thickness == 0) return;
    canvas.setPen(linePen(*line));
    drawCrispLine(canvas, a, b);
}

}  // namespace zt
