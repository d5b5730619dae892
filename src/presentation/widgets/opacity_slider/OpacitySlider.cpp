/*
 * Draws and drives the opacity slider. The value is kept as 0..100 and placed along the track,
 * which spans the slider box inside the margins. A left-button press starts a drag. Each move
 * while dragging maps the pointer's x back to a value, repaints and passes value/100 to the
 * callback. Release ends the drag, and setOpacity changes the value without calling the callback.
 */
#include "presentation/widgets/opacity_slider/OpacitySlider.h"

#include "core/log/LogService.h"
#include "presentation/theming/ApplicationTheme.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace zt {

QRectF CustomTrackShape::getPreferredRect(const QRectF& slider, double trackHeight) {
    // Centres the track vertically: a slider 20 high with a track 2 high gives top = slider.top()
    // + 9.
    const double top = slider.top() + (slider.height() - trackHeight) / 2;
    return {slider.left(), top, slider.width(), trackHeight};
}

OpacitySlider::OpacitySlider(double opacity, std::function<void(double)> onChanged, QWidget* parent)
    : ThemedWidget(parent), value_(std::clamp(opacity, 0.0, 1.0) * 100), onChanged_(std::move(onChanged)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void OpacitySlider::setOpacity(double opacity) {
    value_ = std::clamp(opacity, 0.0, 1.0) * 100;
    update();
}

// 2*8 + 2*3 + 4 = 26 pixels: room for the thumb's diameter plus the vertical margins.
QSize OpacitySlider::sizeHint() const { return {150, static_cast<int>(2 * thumbRadius + 2 * marginV + 4)}; }
QSize OpacitySlider::minimumSizeHint() const { return {40, sizeHint().height()}; }

QRectF OpacitySlider::sliderRect() const {
    return QRectF(rect()).adjusted(marginH, marginV, -marginH, -marginV);
}

QRectF OpacitySlider::trackRect() const { return CustomTrackShape::getPreferredRect(sliderRect(), trackHeight); }

QPointF OpacitySlider::thumbCenter() const {
    const QRectF track = trackRect();
    // Value 50 on a track 100 wide starting at x 2 puts the thumb's centre at x 52.
    return {track.left() + track.width() * value_ / 100.0, track.center().y()};
}

void OpacitySlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ApplicationTheme::panelOf(this, PanelThemeLevel::accent).qbackground();
    const double radius = *ApplicationTheme::of(this).prebuiltRadius();
    const QRectF box = sliderRect();

    // The transparency ramp: grey at opacity 0.00 to 0.99 from left to right.
    QLinearGradient ramp(box.topLeft(), box.topRight());
    // Stop i sits at i/99 of the width, so the last stop (i = 99, alpha 0.99) lands on the right
    // edge.
    for (int i = 0; i < rampSteps; ++i) {
        QColor c = QColor::fromRgba(grey);
        c.setAlphaF(static_cast<float>(i / 100.0));
        ramp.setColorAt(static_cast<double>(i) / (rampSteps - 1), c);
    }
    painter.setPen(QPen(accent, 1));
    painter.setBrush(ramp);
    // The half-pixel inset keeps the 1-pixel antialiased border inside the box instead of
    // straddling its edge.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    // Transparent track on both sides; the thumb in the accent colour.
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(thumbCenter(), thumbRadius, thumbRadius);
}

void OpacitySlider::slideTo(double x) {
    const QRectF track = trackRect();
    // A zero-width track gives 0 instead of dividing by zero; x 27 on a track from 2 and 100 wide
    // gives 0.25, so value 25.
    const double fraction = track.width() > 0 ? std::clamp((x - track.left()) / track.width(), 0.0, 1.0) : 0;
    value_ = fraction * 100;
    update();
    // The value is already set and repainted; an exception from the receiver is logged so it does
    // not leave the mouse handler.
    try {
        if (onChanged_) onChanged_(value_ / 100.0);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Opacity slider"));
    }
}

void OpacitySlider::mousePressEvent(QMouseEvent* event) {
    // Accepted for every button so the press does not travel on to the parent.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    slideTo(event->position().x());
}

void OpacitySlider::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (dragging_) slideTo(event->position().x());
}

void OpacitySlider::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Releasing any button ends the drag.
    dragging_ = false;
}

}  // namespace zt
