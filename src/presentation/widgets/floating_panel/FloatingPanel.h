#pragma once

#include "core/enums/EnumInfo.h"
#include "presentation/theming/ThemeColor.h"
#include "presentation/theming/ThemedWidget.h"

#include <QEasingCurve>
#include <QVariantAnimation>
#include <vector>

namespace zt {

// The fixed settings of the floating panel, by name.
ZT_ENUM(PanelShape, rectangle, rounded)
ZT_ENUM(FloatingPanelDockType, floating, docked)
ZT_ENUM(PanelState, open, closed)
ZT_ENUM(PanelControlType, visibility, grip)
ZT_ENUM(PanelOrientation, horizontal, vertical)
ZT_ENUM(PanelAlignment, start, center, end)

struct FloatingPanelOptions {
    Color backgroundColor;
    // Colour of the grip icon.
    Color contentColor;
    // The controls, in order; the panel takes them over.
    std::vector<QWidget*> buttons;
    double areaHeight = 0;
    double areaWidth = 0;
    // Icon size of the controls.
    double size = 16;
};

// The drag-indicator icon the panel is moved by.
class GripHandle : public ThemedWidget {
    Q_OBJECT
public:
    GripHandle(Color color, double size, QWidget* parent = nullptr);
    QSize sizeHint() const override;

signals:
    void dragStarted(QPointF areaPosition);
    void dragMoved(QPointF areaPosition);
    void dragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF areaPosition(QMouseEvent* event) const;
    Color color_;
    double size_;
    bool dragging_ = false;
};

// A small horizontal toolbar floating over an area (its parent): dragged by its grip, it stays
// inside the area and docks to the top or bottom edge when released.
class FloatingPanel : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr PanelShape shape = PanelShape::rounded;
    static constexpr FloatingPanelDockType dockType = FloatingPanelDockType::docked;
    static constexpr PanelState panelState = PanelState::open;
    static constexpr PanelControlType controlType = PanelControlType::grip;
    static constexpr PanelOrientation orientation = PanelOrientation::horizontal;
    static constexpr PanelAlignment alignment = PanelAlignment::center;
    static constexpr double itemGap = 5;
    static constexpr double innerMargin = 2;
    static constexpr int sizeAnimationMs = 600;
    static constexpr int releaseAnimationMs = 300;
    static constexpr double firstTop = 20;

    explicit FloatingPanel(FloatingPanelOptions options, QWidget* parent = nullptr);

    // The area changed size; the panel stays inside it.
    void setArea(double width, double height);
    // Other controls; the panel's size animates to fit them.
    void setButtons(std::vector<QWidget*> buttons);

    double top() const { return top_; }
    double left() const { return left_; }
    // 0 while dragging, 300 after a release.
    int movementDuration() const { return movementDuration_; }
    GripHandle* grip() const { return grip_; }
    QVariantAnimation* positionAnimation() { return &move_; }
    QVariantAnimation* sizeAnimation() { return &resize_; }
    // The size the content asks for, within the panel's limits.
    QSizeF targetSize() const;
    // Curves.fastLinearToSlowEaseIn.
    static QEasingCurve fastLinearToSlowEaseIn();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startDrag(QPointF pointer);
    void dragTo(QPointF pointer);
    void release();
    void moveTo(QPointF target);
    void layoutContent();
    void refreshSize(bool animate);
    double clampedLeft(double left) const;
    double clampedTop(double top) const;

    FloatingPanelOptions options_;
    GripHandle* grip_;
    std::vector<QWidget*> buttons_;
    double top_ = firstTop;
    double left_ = 0;
    QPointF dragOffset_;
    int movementDuration_ = releaseAnimationMs;
    QVariantAnimation move_;
    QVariantAnimation resize_;
};

}  // namespace zt
