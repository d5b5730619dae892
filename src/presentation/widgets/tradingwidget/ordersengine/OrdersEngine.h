#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

#include "models/addin/ChartingSnapshot.h"
#include "models/user_context/ChartingContext.h"
#include "presentation/widgets/tradingwidget/ordersengine/DrawingBox.h"
#include "presentation/widgets/tradingwidget/utils/ChartLayer.h"
#include "presentation/widgets/tradingwidget/utils/ChartPalette.h"

namespace zt {

class ChartCommandSink;
class ChartTradingSource;
class SubWindowSnapshot;

using DrawingBoxPtr = std::shared_ptr<DrawingBox>;

// The order layer of one chart: the trader's positions and working orders of the chart's
// instrument as price lines with labels in the main sub-window. The labels are controls: the
// button at a label's left end closes the position or cancels the order, dragging an order
// label proposes a replacement at the price where it is released, a double tap on an order
// label opens its replacement. Commands go through the command sink.
//
// The labels are laid out at each paint from the trading source's current lists; hover and
// drag state live in the boxes and survive repaints while the same order or position objects
// are shown. Shared (its gesture handlers outlive a wait): make it with make_shared.
class OrdersEngine : public std::enable_shared_from_this<OrdersEngine> {
public:
    static constexpr double buttonWidth = 18;
    static constexpr double labelOffset = 240;
    // The least room a label keeps from the price column when it moves left.
    static constexpr double labelMargin = 8;
    static constexpr double textPadding = 4;
    static constexpr double halfHeight = 8;
    static constexpr double radius = 3;

    struct Dependencies {
        ChartTradingSource* trading = nullptr;   // the orders and positions; none shows none
        ChartCommandSink* commands = nullptr;    // where edits of orders go
        std::shared_ptr<ChartingSnapshot> snapshot;  // only its mouse cursor is used
    };

    explicit OrdersEngine(Dependencies dependencies);

    ChartingContextPtr chartingContext;
    const std::shared_ptr<ChartingSnapshot> snapshot;

    // Stores the chart and the colours it paints with.
    void initialize(ChartingContextPtr context, const ChartPalette& palette);

    // Lays the labels out for the sub-window and paints them.
    void draw(QPainter& canvas, const SubWindowSnapshot& subWindow);
    // Lays the labels out without painting (the boxes of the next paint).
    void layout(const SubWindowSnapshot& subWindow);
    // Whether draw paints a label: laid out ones, or the instrument's positions and working orders.
    bool drawsAnything() const;

    // Gestures, in sub-window pixels.
    void onHover(double x, double y);
    void onExit();
    void onPanDown(double x, double y);
    // True while an order label is being dragged (the chart then does not pan).
    bool onPanUpdate(double y);
    QCoro::Task<> onPanEnd(QWidget* context, const SubWindowSnapshot& subWindow);
    QCoro::Task<> onTapDown(QWidget* context, double x, double y);
    QCoro::Task<> onDoubleTapDown(QWidget* context, double x, double y);

    const std::vector<DrawingBoxPtr>& positionBoxes() const { return positionBoxes_; }
    const std::vector<DrawingBoxPtr>& orderBoxes() const { return orderBoxes_; }
    bool isReplacing() const { return isReplacing_; }
    // Whether any label is hovered (the hover marks need a repaint when this changes).
    bool anyHover() const;

private:
    DrawingBoxPtr layoutOrder(const OrderPtr& order, const SubWindowSnapshot& s,
                              const std::vector<DrawingBoxPtr>& kept) const;
    DrawingBoxPtr layoutPosition(const PositionPtr& position, const SubWindowSnapshot& s,
                                 const std::vector<DrawingBoxPtr>& kept) const;
    void placeLabel(DrawingBox& box, double price, const QString& quantityText, const QString& rightText,
                    const TextPaintStyle& rightStyle, const SubWindowSnapshot& s) const;
    double orderPrice(const Order& order) const;

    ChartTradingSource* trading_;
    ChartCommandSink* commands_;
    ChartPalette palette_;
    std::vector<DrawingBoxPtr> positionBoxes_;
    std::vector<DrawingBoxPtr> orderBoxes_;
    bool isReplacing_ = false;
    QString pnlLabel_ = QStringLiteral("P&L: ");  // in the language of the last paint
};

// The texts of a label: the quantity and price, and the right-hand text.
struct OrderLabelTexts {
    QString quantity;
    QString right;
    TextPaintStyle rightStyle;
};

// Stateless painting of the order layer's labels.
namespace OrdersRenderer {
OrderLabelTexts orderTexts(const Order& order, double price, const ChartPalette& palette);
// The position's right-hand text is the P&L label of the language ("P&L: ") and its result.
OrderLabelTexts positionTexts(const Position& position, const ChartPalette& palette, const QString& pnlLabel);
void drawOrder(QPainter& canvas, const DrawingBox& box, const ChartPalette& palette, double width);
void drawPosition(QPainter& canvas, const DrawingBox& box, const ChartPalette& palette, double width);
void drawHoverMark(QPainter& canvas, const DrawingBox& box, const ChartPalette& palette);
}  // namespace OrdersRenderer

// The order layer of the main sub-window.
class OrdersEngineWidget final : public ChartLayer {
public:
    OrdersEngineWidget(OrdersEngine& engine, SubWindowSnapshot& subWindow) : engine_(engine), subWindow_(subWindow) {}
    void paint(QPainter& painter) override;

private:
    OrdersEngine& engine_;
    SubWindowSnapshot& subWindow_;
};

}  // namespace zt
