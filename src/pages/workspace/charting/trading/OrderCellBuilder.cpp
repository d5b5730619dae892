/*
 * Supplies the cells, header titles and sort order of the orders table, keyed by OrdersColumns
 * ids. build reads the row's OrderPtr and returns a text cell in the row colour, or in the
 * buy/sell or status colour, with "/" for an absent take-profit or stop-loss leg. Cancel and edit
 * buttons appear only on working or partially filled orders; edit also needs the brokers service
 * to report no restriction for the ticker. The buttons call the callbacks given at construction.
 * compare orders rows per column with the same ids, and titles() feeds the localized header cells.
 */
#include "pages/workspace/charting/trading/OrderCellBuilder.h"

#include "core/formatters/Formatter.h"
#include "pages/workspace/charting/trading/TradingPanelTexts.h"
#include "pages/workspace/charting/trading/TradingPanelWidgets.h"
#include "presentation/theming/ThemeManager.h"
#include "services/brokers/BrokersService.h"

namespace zt {

namespace {

// Rows hold an OrderPtr, which is dereferenced without a check.
const Order& orderOfRow(const ExtDataRow& row) { return *row.as<OrderPtr>(); }

template <typename T>
int orderThreeWay(const T& a, const T& b) {
    // Needs only operator<: e.g. "AAA" against "BBB" gives -1, the reverse 1, and equal values 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A leg's stop price; "/" without the leg or its price.
QString legPriceText(const OrderPtr& leg) {
    // Both a missing leg and a leg without a stop price read "/".
    if (!leg || !leg->data().stopPrice) return QStringLiteral("/");
    return tradingAmountText(*leg->data().stopPrice);
}

// Only these two statuses get the cancel and edit buttons.
bool isOpenForActions(const Order& order) {
    const OrderStatus status = order.status();
    return status == OrderStatus::working || status == OrderStatus::partially_filled;
}

}  // namespace

OrderCellBuilder::OrderCellBuilder(BrokersService* brokers, std::function<void(OrderPtr)> cancel,
                                   std::function<void(OrderPtr)> edit)
    : brokers_(brokers), cancel_(std::move(cancel)), edit_(std::move(edit)) {}

QColor OrderCellBuilder::statusColor(OrderStatus status) {
    const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
    // Filled takes the up colour, rejected and expired the down colour, and every other status the
    // pending orange.
    if (status == OrderStatus::filled) return toQColor(candles.upColor);
    if (status == OrderStatus::rejected || status == OrderStatus::expired) return toQColor(candles.downColor);
    return QColor::fromRgba(pendingStatusColor);
}

QString OrderCellBuilder::quantityText(const Order& order) {
    // The display quantity followed by the base asset, e.g. quantity 2 with base asset X gives "2
    // X".
    return QString::fromStdString(order.displayQuantity().toString()) + QLatin1Char(' ') + order.ticker().baseAsset;
}

bool OrderCellBuilder::canEdit(const Order& order) const {
    // An empty optional from canEditOrder means the order can be edited; without a brokers service
    // nothing can be.
    return brokers_ && !brokers_->canEditOrder(order.ticker()).has_value();
}

ExtCellPtr OrderCellBuilder::build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row, bool,
                                   const QColor& color) {
    const OrderPtr& order = row.as<OrderPtr>();
    const TextStyle style = ThemeManager::defaultTextStyle().withColor(Color::fromQColor(color));
    auto text = [&](QString value, const TextStyle& s) { return std::make_unique<ExtTextCell>(std::move(value), s); };
    const QString& id = column.id;
    const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
    if (id == OrdersColumns::symbol) return text(order->ticker().symbol, style);
    if (id == OrdersColumns::side)
        return text(Formatter::formatEnum(order->side()),
                    style.withColor(order->side() == OrderSide::buy ? candles.upColor : candles.downColor));
    if (id == OrdersColumns::type) return text(order->displayOrderType(), style);
    if (id == OrdersColumns::quantity) return text(quantityText(*order), style);
    if (id == OrdersColumns::price) return text(tradingAmountText(order->displayPrice()), style);
    if (id == OrdersColumns::avgFillPrice) return text(tradingAmountText(order->filledAvgPrice()), style);
    if (id == OrdersColumns::takeProfit) return text(legPriceText(order->takeProfit()), style);
    if (id == OrdersColumns::stopLoss) return text(legPriceText(order->stopLoss()), style);
    if (id == OrdersColumns::createdTime) return text(Formatter::formatDateTime(order->createdTime()), style);
    if (id == OrdersColumns::updatedTime) return text(Formatter::formatDateTime(order->updatedTime()), style);
    if (id == OrdersColumns::status)
        return text(Formatter::formatEnum(order->status()), style.withColor(Color::fromQColor(statusColor(order->status()))));
    if (id == OrdersColumns::cancel) {
        // A closed order gets no cell in this column; the button captures copies of the callback
        // and the OrderPtr, not the builder.
        if (!isOpenForActions(*order)) return nullptr;
        auto cancel = cancel_;
        return std::make_unique<TradingButtonCell>(tradingText(TradingPanelTexts::cancelOrder, context), IconData{}, context,
                                                   [cancel, order] { if (cancel) cancel(order); });
    }
    if (id == OrdersColumns::edit) {
        if (!isOpenForActions(*order) || !canEdit(*order)) return nullptr;
        auto edit = edit_;
        return std::make_unique<TradingButtonCell>(QString(), editIcon, context, [edit, order] { if (edit) edit(order); });
    }
    // The expand column fills the leftover width; any other unknown column gets no cell.
    if (id == OrdersColumns::expand) return std::make_unique<ExtFillerCell>();
    return nullptr;
}

// The ascending flag is ignored. Price, take profit, stop loss and the button columns compare
// equal, and quantity is ordered by filled base quantity rather than the displayed one.
int OrderCellBuilder::compare(bool, const ExtDataColumn& column, const ExtDataRow& rowA, const ExtDataRow& rowB) {
    const Order& a = orderOfRow(rowA);
    const Order& b = orderOfRow(rowB);
    const QString& id = column.id;
    if (id == OrdersColumns::symbol) return orderThreeWay(a.ticker().symbol, b.ticker().symbol);
    // Enums compare by their underlying values, so rows sort in declaration order, not by the
    // displayed text.
    if (id == OrdersColumns::side) return orderThreeWay(static_cast<int>(a.side()), static_cast<int>(b.side()));
    if (id == OrdersColumns::type) return orderThreeWay(static_cast<int>(a.orderType()), static_cast<int>(b.orderType()));
    if (id == OrdersColumns::quantity) return a.filledBaseQty().compareTo(b.filledBaseQty());
    if (id == OrdersColumns::avgFillPrice) return a.filledAvgPrice().compareTo(b.filledAvgPrice());
    if (id == OrdersColumns::createdTime) return orderThreeWay(a.createdTime(), b.createdTime());
    if (id == OrdersColumns::updatedTime) return orderThreeWay(a.updatedTime(), b.updatedTime());
    if (id == OrdersColumns::status) return orderThreeWay(static_cast<int>(a.status()), static_cast<int>(b.status()));
    return 0;
}

const TradingColumnTitles& OrderCellBuilder::titles() {
    namespace T = TradingPanelTexts;
    namespace O = OrdersColumns;
    // Built once on first call; the expand, cancel and edit columns have no entry, and the
    // created-time column uses the placing-time text.
    static const TradingColumnTitles titles{{O::symbol, T::symbol},           {O::side, T::side},
                                            {O::type, T::type},               {O::quantity, T::quantity},
                                            {O::price, T::price},             {O::avgFillPrice, T::avgFillPrice},
                                            {O::takeProfit, T::takeProfit},   {O::stopLoss, T::stopLoss},
                                            {O::createdTime, T::placingTime}, {O::updatedTime, T::updatedTime},
                                            {O::status, T::status}};
    return titles;
}

QWidget* OrderCellBuilder::buildHeaderCell(const ExtDataColumn& column) {
    // Columns without a title entry fall back to the base builder's header cell.
    if (QWidget* title = buildTradingHeaderCell(column, titles())) return title;
    return ExtCellBuilder::buildHeaderCell(column);
}

}  // namespace zt
