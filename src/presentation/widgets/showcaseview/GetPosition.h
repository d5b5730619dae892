#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

namespace zt {

// The edges of a tour target grown by its padding, in the coordinates of the root view. A
// target that is not laid out has no position (not a number): its edges are then the padding
// alone around the origin.
class GetPosition {
public:
    GetPosition(QWidget* target, QMarginsF padding, QWidget* root);

    // Reads the target's box and its top-left corner in root coordinates.
    void getRenderBox();
    // Sets the box directly (offset coordinates may be not a number).
    void setBox(QPointF offset, QSizeF size);

    QPointF boxOffset() const { return offset_; }
    QSizeF boxSize() const { return size_; }
    const QMarginsF& padding() const { return padding_; }

    double getLeft() const;
    double getTop() const;
    double getRight() const;
    double getBottom() const;
    double getCenter() const;
    double getHeight() const;

private:
    QPointer<QWidget> target_;
    QMarginsF padding_;
    QPointer<QWidget> root_;
    QPointF offset_;
    QSizeF size_;
};

// The target's rectangle in root coordinates; empty at the origin when it is not laid out.
QRectF targetRectIn(const QWidget* target, const QWidget* root);

}  // namespace zt
