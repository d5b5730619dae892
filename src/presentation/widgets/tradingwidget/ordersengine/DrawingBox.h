#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

#include "core/drawing/PainterHelper.h"
#include "models/orders/Order.h"
#include "presentation/widgets/tradingwidget/ports/ChartTradingSource.h"

namespace zt {

// The hit areas of one order or position label, with its hover and drag state.
struct DrawingBox {
    OrderPtr order;        // an order label's order
    PositionPtr position;  // a position label's position
    bool isHover = false;
    QRectF rect;    // the whole label
    QRectF button;  // the button at its left end
    QRectF zone1;   // the quantity and price text
    QRectF zone2;   // the order type, or the position's P&L
    std::optional<QPointF> dragStart;    // (0, centre y of the label) when a press landed on it
    std::optional<QPointF> dragCurrent;  // (0, pointer y) during the drag
    QString quantityText;  // the texts of the last layout
    QString rightText;
    TextPaintStyle rightStyle;

    // Shifts every area down by dy (up when negative).
    void move(double dy) {
        rect.translate(0, dy);
        button.translate(0, dy);
        zone1.translate(0, dy);
        zone2.translate(0, dy);
    }
};

// A rectangle holds a point when left <= x < right and top <= y < bottom.
inline bool boxContains(const QRectF& r, double x, double y) {
    return r.left() <= x && x < r.right() && r.top() <= y && y < r.bottom();
}

}  // namespace zt
