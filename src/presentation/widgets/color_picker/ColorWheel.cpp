/*
 * Draws a hue ring around a saturation and value square and turns presses and drags into HSV
 * values. A press picks which part is being dragged; pick then moves only that part's components,
 * repaints and emits colorChanged. setColor goes the other way for colours set from code and does
 * not emit.
 */
#include "presentation/widgets/color_picker/ColorWheel.h"

#include <QConicalGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace zt {

ColorWheel::ColorWheel(QColor color, QWidget* parent) : ThemedWidget(parent) {
    // Fixed to the diameter square, 155 × 155.
    setFixedSize(sizeHint());
    setCursor(Qt::CrossCursor);
    setColor(color);
}

void ColorWheel::setColor(const QColor& color) {
    const QColor hsv = color.toHsv();
    // Greys have no hue of their own: keep the one shown.
    if (hsv.hsvHueF() >= 0) hue_ = hsv.hsvHueF();
    saturation_ = hsv.hsvSaturationF();
    value_ = hsv.valueF();
    alpha_ = hsv.alphaF();
    update();
}

QSize ColorWheel::sizeHint() const { return {static_cast<int>(diameter), static_cast<int>(diameter)}; }

QRectF ColorWheel::ringRect() const { return {0, 0, diameter, diameter}; }

QRectF ColorWheel::squareRect() const {
    // The largest square inside the ring, with no padding.
    const double inner = diameter / 2 - ringWidth;
    // A square inscribed in a circle of radius r has side r√2: with r = 77.5 − 16 = 61.5 the side
    // is about 87.
    const double side = inner * std::numbers::sqrt2;
    const QPointF c = ringRect().center();
    return {c.x() - side / 2, c.y() - side / 2, side, side};
}

QPointF ColorWheel::hueMarker() const {
    // Hue 0 is at three o'clock and grows counter-clockwise; y is subtracted because screen y
    // grows downwards. The marker sits on the ring's middle radius, 69.5.
    const double angle = hue_ * 2 * std::numbers::pi;
    const double r = diameter / 2 - ringWidth / 2;
    const QPointF c = ringRect().center();
    return {c.x() + r * std::cos(angle), c.y() - r * std::sin(angle)};
}

QPointF ColorWheel::squareMarker() const {
    const QRectF s = squareRect();
    // Saturation grows left to right, value falls from 1 at the top to 0 at the bottom.
    return {s.left() + saturation_ * s.width(), s.top() + (1 - value_) * s.height()};
}

void ColorWheel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = ringRect();
    QConicalGradient hues(ring.center(), 0);
    // Thirteen stops around the conical gradient, which starts at three o'clock like hueMarker;
    // the last stop uses hue 0 so the ring closes on red.
    for (int i = 0; i <= 12; ++i) hues.setColorAt(i / 12.0, QColor::fromHsvF(i / 12.0f == 1 ? 0 : i / 12.0f, 1, 1));
    QPainterPath annulus;
    annulus.addEllipse(ring);
    // Two nested ellipses in one path fill as a ring, leaving the middle empty.
    annulus.addEllipse(ring.adjusted(ringWidth, ringWidth, -ringWidth, -ringWidth));
    painter.fillPath(annulus, hues);

    const QRectF square = squareRect();
    QPainterPath box;
    box.addRoundedRect(square, squareRadius, squareRadius);
    // Pure hue, then white fading out to the right and black fading in downwards, so each point
    // shows its saturation and value.
    painter.fillPath(box, QColor::fromHsvF(hue_, 1, 1));
    QLinearGradient white(square.topLeft(), square.topRight());
    white.setColorAt(0, Qt::white);
    white.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(box, white);
    QLinearGradient black(square.topLeft(), square.bottomLeft());
    black.setColorAt(0, QColor(0, 0, 0, 0));
    black.setColorAt(1, Qt::black);
    painter.fillPath(box, black);

    painter.setBrush(Qt::NoBrush);
    for (const QPointF& marker : {hueMarker(), squareMarker()}) {
        painter.setPen(QPen(Qt::black, 1));
        painter.drawEllipse(marker, 6, 6);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(marker, 5, 5);
    }
}

void ColorWheel::pick(QPointF position) {
    const QPointF c = ringRect().center();
    if (dragging_ == Part::ring) {
        // Image y is flipped to match hueMarker; atan2 gives -π to π, so negative hues shift by
        // one turn: a point straight below the centre gives -0.25, then 0.75.
        const double angle = std::atan2(c.y() - position.y(), position.x() - c.x());
        double hue = angle / (2 * std::numbers::pi);
        if (hue < 0) hue += 1;
        hue_ = static_cast<float>(hue);
    } else if (dragging_ == Part::square) {
        const QRectF s = squareRect();
        // Clamping pins drags outside the square to its edge instead of leaving 0 to 1.
        saturation_ = static_cast<float>(std::clamp((position.x() - s.left()) / s.width(), 0.0, 1.0));
        value_ = static_cast<float>(1 - std::clamp((position.y() - s.top()) / s.height(), 0.0, 1.0));
    } else {
        // Presses outside both parts change nothing and emit nothing.
        return;
    }
    update();
    emit colorChanged(color());
}

void ColorWheel::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const QPointF p = event->position();
    const double distance = std::hypot(p.x() - ringRect().center().x(), p.y() - ringRect().center().y());
    // The square is tested first; it lies inside the ring's hole, so the two tests never overlap.
    if (squareRect().contains(p)) dragging_ = Part::square;
    else if (distance <= diameter / 2 && distance >= diameter / 2 - ringWidth) dragging_ = Part::ring;
    else dragging_ = Part::none;
    pick(p);
}

void ColorWheel::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    pick(event->position());
}

void ColorWheel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Later moves without a press fall into pick's none case and are ignored.
    dragging_ = Part::none;
}

}  // namespace zt
