#pragma once

#include "presentation/theming/ThemedWidget.h"

#include <QVariantAnimation>

namespace zt {

// A cube-grid spinner in the accent colour: nine cubes that shrink and grow in a diagonal
// wave, one cycle every 1200 ms.
class ExtendedProgressIndicator : public ThemedWidget {
    Q_OBJECT
public:
    explicit ExtendedProgressIndicator(double size, QWidget* parent = nullptr);

    double indicatorSize() const { return size_; }
    void setIndicatorSize(double size);
    // Position in the cycle, 0..1.
    double phase() const;
    void setPhase(double phase);
    QVariantAnimation* animation() { return &animation_; }
    static constexpr int cycleMs = 1200;

    QSize sizeHint() const override;
    // Paints the grid at the phase into a square of the given size.
    static void paintCubeGrid(QPainter& painter, const QRectF& square, const QColor& color, double phase);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double size_;
    QVariantAnimation animation_;
};

}  // namespace zt
