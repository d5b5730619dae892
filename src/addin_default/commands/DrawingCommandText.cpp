/*
 * Implements point annotations. `DrawingCommandPointAnnotation` places one point with a single
 * press, makes it follow the mouse before that press, and lets its single handle move it
 * afterwards. The Text and Comment commands each start with one point and a "Text" property;
 * Comment also adds "Background". The painters draw the text in a box whose bottom-left corner
 * sits on the point, fitted into the chart, then a dot on the point. The comment painter also
 * fills the box and draws an opaque dot.
 */
#include "addin_default/commands/DrawingCommandText.h"

#include <QPainter>

#include "addin_default/commands/AnnotationBox.h"
#include "core/drawing/ColorExtensions.h"
#include "models/addin/ChartingSnapshot.h"

namespace zt {

using namespace ToolSupport;

namespace {

const QString defaultContent = QStringLiteral("Text...");

std::shared_ptr<TextValue> annotationText(TextHAlignValue alignH) {
    // White text of size 14, vertically centred; the caller chooses left alignment (text) or
    // centred alignment (comment).
    return std::make_shared<TextValue>(defaultContent, kWhiteColor, 14, alignH, TextVAlignValue::middle);
}

// The box of the text with its bottom-left corner at p, kept inside the chart.
QRectF boxAt(QPointF p, const TextValue& text, const ChartingSnapshot& chart, const SubWindowSnapshot& s) {
    const QSizeF size = AnnotationBox::measure(text);
    // The box sits above the point: with p at y = 200 and a height of 30, its top is 170.
    // `AnnotationBox::fit` then keeps it within `chart.width` and `s.height`.
    return AnnotationBox::fit(QRectF(p.x(), p.y() - size.height(), size.width(), size.height()), chart.width,
                              s.height);
}

}  // namespace

// The anchor path holds a single point handle.
DrawingCommandPointAnnotation::DrawingCommandPointAnnotation() { anchorPath().type = AnchorPathType::point; }

void DrawingCommandPointAnnotation::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    // Presses after creation are ignored.
    if (interactionStatus != DrawingCommandInteractionStatus::inprogress) return;
    // The sub-window is associated before the point count is checked.
    associateSubWindow(s);
    if (points.size() != 1) return;
    setCursor(*this, Qt::CrossCursor);
    points[0] = pointerPoint(s, x, y);
    // The single handle is placed on the new point.
    anchorPath().addPoint(points[0].time, points[0].price);
    interactionStatus = DrawingCommandInteractionStatus::done;
    persist();
}

void DrawingCommandPointAnnotation::onHover(const SubWindowSnapshot& s, double x, double y) {
    // Before the press the point follows the mouse, so the annotation previews where it will land.
    if (points.size() == 1 && interactionStatus == DrawingCommandInteractionStatus::inprogress)
        points[0] = pointerPoint(s, x, y);
}

void DrawingCommandPointAnnotation::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x,
                                                       double y) {
    // Only handle 0 moves the point; `placeAnchors(*this, 1)` runs either way.
    if (anchorIndex(*this, anchor) == 0 && !points.empty()) points[0] = pointerPoint(s, x, y);
    placeAnchors(*this, 1);
}

DrawingCommandText::DrawingCommandText() {
    addProperty(QStringLiteral("Text"), annotationText(TextHAlignValue::left), PropertyGroup::style,
                QString::fromLatin1(textDescription));
    points = {DrawingPoint{}};
}

DrawingCommandComment::DrawingCommandComment() {
    addProperty(QStringLiteral("Text"), annotationText(TextHAlignValue::center), PropertyGroup::style,
                QString::fromLatin1(textDescription));
    addProperty(QStringLiteral("Background"), std::make_shared<RGBAColorValue>(blue(0.5)), PropertyGroup::style,
                QStringLiteral("Background color and opacity."));
    points = {DrawingPoint{}};
}

void DrawingCommandTextPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart,
                                     const SubWindowSnapshot& s) {
    const auto text = require<TextValue>(command, QStringLiteral("text"));
    if (command.points.empty()) return;
    const QPointF p = toPixels(s, command.points[0]);
    // Nothing is drawn when `AnnotationBox::isPlaced` rejects the pixel position.
    if (!AnnotationBox::isPlaced(p)) return;
    canvas.setRenderHint(QPainter::Antialiasing, true);
    AnnotationBox::drawTextOnChart(canvas, text->text, *text, boxAt(p, *text, chart, s));
    // The dot is drawn after the text, so it sits on top.
    AnnotationBox::drawDot(canvas, p, dotColor);
}

void DrawingCommandCommentPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart,
                                        const SubWindowSnapshot& s) {
    const auto text = require<TextValue>(command, QStringLiteral("text"));
    const auto background = require<RGBAColorValue>(command, QStringLiteral("background"));
    if (command.points.empty()) return;
    const QPointF p = toPixels(s, command.points[0]);
    if (!AnnotationBox::isPlaced(p)) return;
    canvas.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = boxAt(p, *text, chart, s);
    // The box is filled before the text is drawn in it.
    AnnotationBox::fillBox(canvas, box, background->color);
    AnnotationBox::drawTextIn(canvas, text->text, *text, box);
    // The dot uses the background colour at full alpha: a half-transparent blue gives a solid blue
    // dot.
    QColor opaque = ColorExtensions::toQColor(background->color);
    opaque.setAlpha(255);
    AnnotationBox::drawDot(canvas, p, opaque);
}

}  // namespace zt
