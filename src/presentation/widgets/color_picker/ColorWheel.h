#pragma once

#include "presentation/theming/ThemedWidget.h"

#include <QColor>

namespace zt {

// A hue ring around a square of saturation (left to right) and value (top to bottom).
class ColorWheel : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double diameter = 155;
    static constexpr double ringWidth = 16;
    static constexpr double squareRadius = 4;

    explicit ColorWheel(QColor color, QWidget* parent = nullptr);

    QColor color() const { return QColor::fromHsvF(hue_, saturation_, value_, alpha_); }
    void setColor(const QColor& color);
    QRectF ringRect() const;
    QRectF squareRect() const;
    // Where the hue and the saturation and value are marked.
    QPointF hueMarker() const;
    QPointF squareMarker() const;

    QSize sizeHint() const override;

signals:
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Part { none, ring, square };
    void pick(QPointF position);

    float hue_ = 0, saturation_ = 0, value_ = 0, alpha_ = 1;
    Part dragging_ = Part::none;
};

}  // namespace zt
