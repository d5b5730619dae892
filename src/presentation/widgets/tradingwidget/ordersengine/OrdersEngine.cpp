/*
 * Lays out and paints the order and position labels of one chart and turns gestures on them into
 * chart commands. At each paint, draw updates the P&L label language, layout rebuilds the box
 * lists from the trading source, and the OrdersRenderer functions paint them. Hover and press
 * handlers change state inside the boxes, which layout keeps by reusing the box of each object
 * still listed. The pan, tap and double-tap coroutines send commands and check through a weak
 * pointer that the engine still exists after each wait. isReplacing_ spans a drag's replacement
 * and refresh.
 */
#include "presentation/widgets/tradingwidget/ordersengine/OrdersEngine.h"

#include <algorithm>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "core/formatters/Formatter.h"
#include "core/log/LogService.h"
#include "models/addin/SubWindowSnapshot.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/tradingwidget/ports/ChartCommandSink.h"
#include "presentation/widgets/tradingwidget/ports/ChartTradingSource.h"

namespace zt {

namespace {

constexpr const char* atSeparator = " @ ";
// The P&L of a position whose price is not known yet.
constexpr const char* noPnL = "\u2014";

// Matches by object identity, not by value: a kept box is reused only when its field points to the
// very same order or position, so its hover and drag state carry over; boxes whose field is empty
// are skipped, and nullptr means a new box is needed.
template <typename T, typename Pointer>
DrawingBoxPtr reuse(const std::vector<DrawingBoxPtr>& kept, const T& object, Pointer DrawingBox::*field) {
    for (const auto& box : kept)
        if ((*box).*field && ((*box).*field).get() == &object) return box;
    return nullptr;
}

}  // namespace

OrdersEngine::OrdersEngine(Dependencies dependencies)
    : snapshot(std::move(dependencies.snapshot)), trading_(dependencies.trading), commands_(dependencies.commands) {}

void OrdersEngine::initialize(ChartingContextPtr context, const ChartPalette& palette) {
    chartingContext = std::move(context);
    palette_ = palette;
}

double OrdersEngine::orderPrice(const Order& order) const {
    // A NaN from the display price is the sign that the order has no price.
    const double price = order.displayPrice().toDouble();
    if (!std::isnan(price)) return price;
    // A market order has no price of its own: it stands at the instrument's last price.
    return chartingContext->currentInstrument()->stats.current.close;
}

// Stores the texts and builds a 16 px high label centred on the price's y. Example: s.width 800,
// text widths 60 and 40 give width 134, left = min(560, 658) = 560, right 694. A 300 px right text
// gives width 394 and left = min(560, 398) = 398. Left never goes below 0. The button is 18 px;
// zone1 ends 26 + textWidth from the left, and zone2 fills the rest, so each text zone is 8 px
// wider than its text.
void OrdersEngine::placeLabel(DrawingBox& box, double price, const QString& quantityText, const QString& rightText,
                              const TextPaintStyle& rightStyle, const SubWindowSnapshot& s) const {
    box.quantityText = quantityText;
    box.rightText = rightText;
    box.rightStyle = rightStyle;
    const double y = s.computeY(price);
    const double textWidth = PainterHelper::getTextSize(quantityText, palette_.defaultText).width();
    const double typeWidth = PainterHelper::getTextSize(rightText, rightStyle).width();
    // A label longer than its usual place (a longer language, a large P&L) moves left rather
    // than run under the price column.
    const double width = 34 + textWidth + typeWidth;
    const double left = std::max(0.0, std::min(s.width - labelOffset, s.width - labelMargin - width));
    const double right = left + width;
    const double top = y - halfHeight;
    const double bottom = y + halfHeight;
    box.rect = QRectF(QPointF(left, top), QPointF(right, bottom));
    box.button = QRectF(QPointF(left, top), QPointF(left + buttonWidth, bottom));
    box.zone1 = QRectF(QPointF(left + buttonWidth, top), QPointF(left + 26 + textWidth, bottom));
    box.zone2 = QRectF(QPointF(left + 26 + textWidth, top), QPointF(right, bottom));
}

// Texts and place are recomputed at every layout. During a drag the box is then shifted by pointer
// y minus the centre recorded at the press, which puts the label's centre on the pointer. Example:
// centre 200, pointer 150 gives move(-50), so the centre is at 150.
DrawingBoxPtr OrdersEngine::layoutOrder(const OrderPtr& order, const SubWindowSnapshot& s,
                                        const std::vector<DrawingBoxPtr>& kept) const {
    DrawingBoxPtr box = reuse(kept, *order, &DrawingBox::order);
    if (!box) {
        box = std::make_shared<DrawingBox>();
        box->order = order;
    }
    const double price = orderPrice(*order);
    const OrderLabelTexts texts = OrdersRenderer::orderTexts(*order, price, palette_);
    placeLabel(*box, price, texts.quantity, texts.right, texts.rightStyle, s);
    if (box->dragCurrent && box->dragStart) box->move(box->dragCurrent->y() - box->dragStart->y());
    return box;
}

DrawingBoxPtr OrdersEngine::layoutPosition(const PositionPtr& position, const SubWindowSnapshot& s,
                                           const std::vector<DrawingBoxPtr>& kept) const {
    DrawingBoxPtr box = reuse(kept, *position, &DrawingBox::position);
    if (!box) {
        box = std::make_shared<DrawingBox>();
        box->position = position;
    }
    const OrderLabelTexts texts = OrdersRenderer::positionTexts(*position, palette_, pnlLabel_);
    // Position boxes get no drag offset: only order boxes ever receive a dragStart.
    placeLabel(*box, position->avgEntryPrice.toDouble(), texts.quantity, texts.right, texts.rightStyle, s);
    return box;
}

// Without a chart, instrument or trading source, it returns early and leaves the previous boxes as
// they are.
void OrdersEngine::layout(const SubWindowSnapshot& s) {
    if (!chartingContext || !chartingContext->currentInstrument() || !trading_) return;
    const Ticker& ticker = chartingContext->currentInstrument()->ticker();

    // std::exchange empties the list and keeps the old boxes for reuse. Boxes of positions or
    // orders that are no longer listed are dropped here.
    const std::vector<DrawingBoxPtr> keptPositions = std::exchange(positionBoxes_, {});
    for (const PositionPtr& position : trading_->positions())
        if (position && position->ticker == ticker) positionBoxes_.push_back(layoutPosition(position, s, keptPositions));

    const std::vector<DrawingBoxPtr> keptOrders = std::exchange(orderBoxes_, {});
    // Only working orders of the chart's ticker get a label, in the order the source lists them.
    for (const OrderPtr& order : trading_->orders())
        if (order && order->ticker() == ticker && order->isWorking())
            orderBoxes_.push_back(layoutOrder(order, s, keptOrders));
}

bool OrdersEngine::drawsAnything() const {
    if (!chartingContext || !chartingContext->currentInstrument()) return false;
    // Boxes already laid out count even when the trading source is gone.
    if (!positionBoxes_.empty() || !orderBoxes_.empty()) return true;
    if (!trading_) return false;
    const Ticker& ticker = chartingContext->currentInstrument()->ticker();
    // The same filters as layout, so this answers without building boxes.
    for (const PositionPtr& position : trading_->positions())
        if (position && position->ticker == ticker) return true;
    for (const OrderPtr& order : trading_->orders())
        if (order && order->ticker() == ticker && order->isWorking()) return true;
    return false;
}

void OrdersEngine::draw(QPainter& canvas, const SubWindowSnapshot& s) {
    if (!chartingContext || !chartingContext->currentInstrument()) return;
    // The labels speak the language of the view they are painted on.
    const QPaintDevice* device = canvas.device();
    // Only a widget device gives the localized label; other devices, such as an image, keep the
    // text of the last widget paint.
    if (device && device->devType() == QInternal::Widget)
        pnlLabel_ = appLocalizationsOf(static_cast<const QWidget*>(device)).positionPnL();
    // Layout runs after the label update because positionTexts reads pnlLabel_.
    layout(s);
    for (const auto& box : positionBoxes_) OrdersRenderer::drawPosition(canvas, *box, palette_, s.width);
    for (const auto& box : orderBoxes_) OrdersRenderer::drawOrder(canvas, *box, palette_, s.width);
    // Hover marks are painted after every label, so a mark lies above overlapping labels.
    for (const auto& box : positionBoxes_)
        if (box->isHover) OrdersRenderer::drawHoverMark(canvas, *box, palette_);
    for (const auto& box : orderBoxes_)
        if (box->isHover) OrdersRenderer::drawHoverMark(canvas, *box, palette_);
}

bool OrdersEngine::anyHover() const {
    for (const auto* list : {&positionBoxes_, &orderBoxes_})
        for (const auto& box : *list)
            if (box->isHover) return true;
    return false;
}

void OrdersEngine::onHover(double x, double y) {
    // Every box is set, so leaving a label clears its flag, and overlapping labels can all be
    // hovered. The cursor is only ever set to the pointing hand here, never reset.
    for (const auto* list : {&positionBoxes_, &orderBoxes_}) {
        for (const auto& box : *list) {
            box->isHover = boxContains(box->rect, x, y);
            if (box->isHover && snapshot) snapshot->mouseCursor = Qt::PointingHandCursor;
        }
    }
}

void OrdersEngine::onExit() {
    // Only order boxes are dropped; the next layout rebuilds them without hover or drag state. A
    // running replacement keeps them, since onPanEnd still works on them.
    if (!isReplacing_) orderBoxes_.clear();
}

void OrdersEngine::onPanDown(double x, double y) {
    // New presses are ignored while a replacement is in flight.
    if (isReplacing_) return;
    for (const auto& box : orderBoxes_) {
        // A press elsewhere drops what an earlier press left on a label, so that a later drag
        // moves only the label it started on.
        box->dragCurrent.reset();
        box->dragStart.reset();
        // The recorded start is the label's centre, not the press point, so layout later moves the
        // centre itself onto the pointer.
        if (boxContains(box->rect, x, y)) box->dragStart = QPointF(0, box->rect.center().y());
    }
}

bool OrdersEngine::onPanUpdate(double y) {
    // Only the first box with a start, in list order, follows the pointer, even when one press
    // landed on overlapping labels.
    for (const auto& box : orderBoxes_) {
        if (!box->dragStart) continue;
        box->dragCurrent = QPointF(0, y);
        return true;
    }
    return false;
}

QCoro::Task<> OrdersEngine::onPanEnd(QWidget* context, const SubWindowSnapshot& s) {
    // A copy, because orderBoxes_ is cleared below and may change during the waits.
    const std::vector<DrawingBoxPtr> boxes = orderBoxes_;
    for (const auto& box : boxes) {
        if (!box->dragStart) continue;
        // Converts the box's centre y to a price, y growing downwards. Example: low 100, height
        // 400, centre 150, 0.05 per pixel gives 100 + 250 × 0.05 = 112.5. The centre is the
        // pointer's y only if a layout ran after the last pan update.
        const double price = s.low + (s.height - box->rect.center().y()) * s.pricePerPixel;
        std::weak_ptr<OrdersEngine> weak = weak_from_this();
        QPointer<QWidget> view(context);
        // Set before the first wait so that presses and exits during the command leave the boxes
        // alone.
        isReplacing_ = true;
        try {
            if (commands_) co_await commands_->execute(ChartCommand::replaceOrder(box->order, BigFloat::num(price)), view);
        } catch (const std::exception& error) {
            LogService::error(error, QStringLiteral("Order replacement"));
        }
        auto self = weak.lock();
        // If the engine was destroyed during the command, nothing else is touched.
        if (!self) co_return;
        box->dragStart.reset();
        box->dragCurrent.reset();
        // The boxes are cleared so that the next layout builds fresh ones from the refreshed
        // lists.
        self->orderBoxes_.clear();
        try {
            if (self->trading_) co_await self->trading_->refreshOrdersAndPositions();
        } catch (const std::exception& error) {
            LogService::error(error, QStringLiteral("Order replacement"));
        }
        // A fresh lock, because the engine may have gone during the refresh.
        if (auto again = weak.lock()) again->isReplacing_ = false;
        // Only the first dragged label is handled; with none dragged, the coroutine ends without a
        // command.
        co_return;
    }
}

QCoro::Task<> OrdersEngine::onTapDown(QWidget* context, double x, double y) {
    // Everything the loop needs is copied before the first wait, so changes to the engine's lists
    // during a command don't affect the iteration.
    QPointer<QWidget> view(context);
    ChartCommandSink* commands = commands_;
    std::weak_ptr<OrdersEngine> weak = weak_from_this();
    const std::vector<DrawingBoxPtr> positions = positionBoxes_;
    const std::vector<DrawingBoxPtr> orders = orderBoxes_;
    if (!commands) co_return;
    // Each button under the point sends its command in turn, positions before orders, and the loop
    // stops once the engine is gone.
    for (const auto& box : positions) {
        if (!boxContains(box->button, x, y)) continue;
        co_await commands->execute(ChartCommand::closePosition(box->position), view);
        if (weak.expired()) co_return;
    }
    for (const auto& box : orders) {
        if (!boxContains(box->button, x, y)) continue;
        co_await commands->execute(ChartCommand::cancelOrder(box->order), view);
        if (weak.expired()) co_return;
    }
}

QCoro::Task<> OrdersEngine::onDoubleTapDown(QWidget* context, double x, double y) {
    QPointer<QWidget> view(context);
    ChartCommandSink* commands = commands_;
    std::weak_ptr<OrdersEngine> weak = weak_from_this();
    const std::vector<DrawingBoxPtr> orders = orderBoxes_;
    if (!commands) co_return;
    for (const auto& box : orders) {
        if (!boxContains(box->rect, x, y)) continue;
        // No price is given, so the receiver chooses the replacement.
        co_await commands->execute(ChartCommand::replaceOrder(box->order), view);
        if (weak.expired()) co_return;
    }
}

void OrdersEngineWidget::paint(QPainter& painter) {
    painter.save();
    // With the default operation, this clip replaces any clip already on the painter rather than
    // intersecting with it.
    painter.setClipRect(QRectF(0, 0, subWindow_.width, subWindow_.maxHeight));
    engine_.draw(painter, subWindow_);
    painter.restore();
}

// ---- painting

namespace OrdersRenderer {

namespace {

QPainterPath rounded(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, OrdersEngine::radius, OrdersEngine::radius);
    return path;
}

// A dotted line: 2 px drawn, 2 px left out along a horizontal line, fixed to the canvas.
QPen dottedPen(const QColor& color) {
    // A pixel's place in the gradient is (x + y) / 4, repeated, so along any horizontal line the
    // period is 4 px. The colour stops at 0.5 and 0.501 give a hard edge between the drawn and
    // left-out halves. Because the gradient uses canvas coordinates, the dots don't shift with the
    // line.
    QLinearGradient gradient(0, 0, 2, 2);
    gradient.setSpread(QGradient::RepeatSpread);
    gradient.setColorAt(0, color);
    gradient.setColorAt(0.5, color);
    gradient.setColorAt(0.501, Qt::transparent);
    gradient.setColorAt(1, Qt::transparent);
    return QPen(QBrush(gradient), 1);
}

void drawPriceLine(QPainter& canvas, const QPen& pen, const DrawingBox& box, double width) {
    const double y = box.rect.center().y();
    canvas.setPen(pen);
    // The line is drawn in two parts, leaving the label's span free.
    canvas.drawLine(QPointF(0, y), QPointF(box.rect.left(), y));
    canvas.drawLine(QPointF(box.rect.right(), y), QPointF(width, y));
}

void drawTexts(QPainter& canvas, const DrawingBox& box, const ChartPalette& palette) {
    const double pad = OrdersEngine::textPadding;
    // Both texts start 4 px inside their zone and are vertically centred in it.
    PainterHelper::drawTextOnBox(canvas, box.quantityText, palette.defaultText, TextHAlignValue::left,
                                 TextVAlignValue::middle, box.zone1.left() + pad, box.zone1.top(), box.zone1.right(),
                                 box.zone1.bottom());
    PainterHelper::drawTextOnBox(canvas, box.rightText, box.rightStyle, TextHAlignValue::left, TextVAlignValue::middle,
                                 box.zone2.left() + pad, box.zone2.top(), box.zone2.right(), box.zone2.bottom());
}

// The colour is taken by value, so the caller's colour keeps its alpha.
QColor withAlpha(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

}  // namespace

OrderLabelTexts orderTexts(const Order& order, double price, const ChartPalette& palette) {
    // Reads as quantity, separator, compact price; the right-hand text is the order type in the
    // default style.
    return {Formatter::formatQuantity(order.displayQuantity().toDouble()) + atSeparator +
                Formatter::formatPriceCompact(price),
            order.displayOrderType(), palette.defaultText};
}

OrderLabelTexts positionTexts(const Position& position, const ChartPalette& palette, const QString& pnlLabel) {
    TextPaintStyle pnlStyle = palette.defaultText;
    // Black bold text, drawn on the coloured P&L zone.
    pnlStyle.color = Qt::black;
    pnlStyle.font.setWeight(QFont::Bold);
    const std::optional<BigFloat> pnl = position.PnL();
    return {Formatter::formatQuantity(position.qty.toDouble()) + atSeparator +
                Formatter::formatPriceCompact(position.avgEntryPrice.toDouble()),
            pnlLabel + (pnl ? Formatter::formatPrice(pnl->toDouble()) : QString::fromUtf8(noPnL)), pnlStyle};
}

void drawOrder(QPainter& canvas, const DrawingBox& box, const ChartPalette& palette, double width) {
    const Order& order = *box.order;
    // Buy orders take the up colour; every other side takes the down colour.
    const QColor side = order.side() == OrderSide::buy ? palette.up : palette.down;
    const QPen dotted = dottedPen(side);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    drawPriceLine(canvas, dotted, box, width);
    canvas.setPen(Qt::NoPen);
    canvas.fillPath(rounded(box.rect), palette.level1Background);
    // The zone is grown by 1 px on each side so that its fill covers the label's rounded edge.
    canvas.fillPath(rounded(box.zone2.adjusted(-1, -1, 1, 1)), withAlpha(side, 0.95));
    canvas.strokePath(rounded(box.rect), dotted);
    if (box.isHover) canvas.fillPath(rounded(box.button.adjusted(-1, -1, 1, 1)), side);
    // The icon's top is 9 px above the button's centre.
    PainterHelper::drawIcon(canvas, QPointF(box.button.left(), box.button.center().y() - 9), palette.defaultText.color);
    drawTexts(canvas, box, palette);
    canvas.restore();
}

void drawPosition(QPainter& canvas, const DrawingBox& box, const ChartPalette& palette, double width) {
    const Position& position = *box.position;
    const std::optional<BigFloat> figure = position.PnL();
    // Positive P&L is up, zero or negative is down, unknown is neutral.
    const QColor pnl = !figure ? palette.neutral : (*figure > BigFloat::num(0) ? palette.up : palette.down);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    // Positions get a solid accent line, unlike the dotted side-coloured line of orders.
    drawPriceLine(canvas, QPen(palette.accent, 1), box, width);
    canvas.fillPath(rounded(box.rect), palette.level1Background);
    canvas.fillPath(rounded(box.zone2), withAlpha(pnl, 0.95));
    canvas.strokePath(rounded(box.rect), QPen(palette.accent, 1));
    if (box.isHover) canvas.fillPath(rounded(box.button), palette.accent);
    PainterHelper::drawIcon(canvas, box.button.topLeft(), palette.defaultText.color);
    drawTexts(canvas, box, palette);
    canvas.restore();
}

void drawHoverMark(QPainter& canvas, const DrawingBox& box, const ChartPalette& palette) {
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    // A translucent accent fill over the quantity and price zone.
    canvas.fillPath(rounded(box.zone1), withAlpha(palette.accent, 0.4));
    canvas.restore();
}

}  // namespace OrdersRenderer

}  // namespace zt
