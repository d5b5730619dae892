/*
 * Runs the cube-grid spinner from a QVariantAnimation that loops forever from 0 to 1 over cycleMs,
 * and repaints on every value change. The animation starts when the widget is shown and stops when
 * it is hidden, and paintEvent draws the grid at the current phase.
 */
#include "presentation/widgets/ExtendedProgressIndicator.h"

#include "presentation/theming/ApplicationTheme.h"

#include <QPainter>
#include <cmath>

namespace zt {

ExtendedProgressIndicator::ExtendedProgressIndicator(double size, QWidget* parent)
    : ThemedWidget(parent), size_(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setDuration(cycleMs);
    animation_.setLoopCount(-1);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ExtendedProgressIndicator::setIndicatorSize(double size) {
    size_ = size;
    // sizeHint depends on size_, so the layout must be told that the hint changed.
    updateGeometry();
    update();
}

double ExtendedProgressIndicator::phase() const { return animation_.currentValue().toDouble(); }

void ExtendedProgressIndicator::setPhase(double phase) {
    // Only the fractional part is used: 1.25 becomes 300 ms into the cycle.
    animation_.setCurrentTime(static_cast<int>(std::fmod(phase, 1.0) * cycleMs));
    update();
}

QSize ExtendedProgressIndicator::sizeHint() const {
    const int s = static_cast<int>(std::ceil(size_));
    return {s, s};
}

void ExtendedProgressIndicator::paintCubeGrid(QPainter& painter, const QRectF& square, const QColor& color,
                                              double phase) {
    // Delay of each cube as a fraction of the cycle: a wave from the bottom-left corner.
    static const double delays[9] = {0.2, 0.3, 0.4, 0.1, 0.2, 0.3, 0.0, 0.1, 0.2};
    const double cell = square.width() / 3;
    // save and restore keep the caller's pen and brush unchanged, since callers may also use the
    // static painter.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int i = 0; i < 9; ++i) {
        // Adding 1 keeps t non-negative for phases from 0 to 1: phase 0.1 with delay 0.2 gives t =
        // 0.9, which is full size.
        double t = std::fmod(phase - delays[i] + 1.0, 1.0);
        // Full size, shrinking to nothing at 35 % of its cycle, back to full at 70 %.
        double scale = t < 0.35 ? 1 - t / 0.35 : t < 0.7 ? (t - 0.35) / 0.35 : 1.0;
        // A hairline between neighbouring cubes keeps the grid readable.
        const double side = cell * 0.9 * scale;
        // Cube i sits at column i % 3 and row i / 3, so index 6 is the bottom-left cube.
        const QPointF centre(square.left() + (i % 3 + 0.5) * cell, square.top() + (i / 3 + 0.5) * cell);
        painter.drawRect(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side));
    }
    painter.restore();
}

void ExtendedProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The grid fills the largest centred square that is no bigger than the indicator size.
    const double side = std::min({size_, static_cast<double>(width()), static_cast<double>(height())});
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    paintCubeGrid(painter, square, ApplicationTheme::panelOf(this, PanelThemeLevel::accent).qbackground(), phase());
}

void ExtendedProgressIndicator::showEvent(QShowEvent* event) {
    ThemedWidget::showEvent(event);
    // The check avoids restarting a running animation and jumping back to phase 0.
    if (animation_.state() != QAbstractAnimation::Running) animation_.start();
}

void ExtendedProgressIndicator::hideEvent(QHideEvent* event) {
    ThemedWidget::hideEvent(event);
    animation_.stop();
}

}  // namespace zt
