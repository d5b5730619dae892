#pragma once

#include "presentation/theming/ThemedWidget.h"

#include <QRectF>
#include <functional>

namespace zt {

// The slider's track: the full width of the slider (no inset for the thumb), centred vertically.
struct CustomTrackShape {
    static QRectF getPreferredRect(const QRectF& slider, double trackHeight);
};

// Sets an opacity between 0 and 1 over a grey transparency ramp. The slider moves with the
// pointer and reports each new value; the caller may also set the value.
class OpacitySlider : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double trackHeight = 2;
    static constexpr double thumbRadius = 8;
    static constexpr double marginH = 2;
    static constexpr double marginV = 3;
    static constexpr int rampSteps = 100;
    static constexpr QRgb grey = 0xFF9E9E9E;

    OpacitySlider(double opacity, std::function<void(double)> onChanged, QWidget* parent = nullptr);

    double opacity() const { return value_ / 100.0; }
    void setOpacity(double opacity);
    // The slider's own area inside the ramp box, its track and the thumb's centre.
    QRectF sliderRect() const;
    QRectF trackRect() const;
    QPointF thumbCenter() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void slideTo(double x);

    double value_;  // 0..100
    std::function<void(double)> onChanged_;
    bool dragging_ = false;
};

}  // namespace zt
