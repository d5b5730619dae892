/*
 * Turns each position row into the cells of the positions table, orders rows for the sorting
 * controller, and supplies the localized header titles. Both build and compare switch on the
 * column id from PositionsColumns. The close button cell carries the close callback given at
 * construction, so a tap reaches the owning panel. titles() is a single static table that the
 * header cells and the column sizing share.
 */
#include "pages/workspace/charting/trading/PositionCellBuilder.h"

#include "core/formatters/Formatter.h"
#include "pages/workspace/charting/trading/TradingPanelTexts.h"
#include "pages/workspace/charting/trading/TradingPanelWidgets.h"
#include "presentation/theming/ThemeManager.h"

namespace zt {

namespace {

const Position& positionOfRow(const ExtDataRow& row) { return *row.as<PositionPtr>(); }

// A value not known yet sorts below every known one.
int comparePositionFigures(const std::optional<BigFloat>& a, const std::optional<BigFloat>& b) {
    if (a && b) return a->compareTo(*b);
    // For example, an unknown last price against a known 5 gives -1, and two unknown ones compare
    // equal, so missing figures gather at one end.
    return a ? 1 : (b ? -1 : 0);
}

}  // namespace

PositionCellBuilder::PositionCellBuilder(std::function<void(PositionPtr)> close) : close_(std::move(close)) {}

ExtCellPtr PositionCellBuilder::build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row, bool,
                                      const QColor& color) {
    const PositionPtr& position = row.as<PositionPtr>();
    // Every text cell starts from the theme's default style in the row colour that the table
    // passes in.
    const TextStyle style = ThemeManager::defaultTextStyle().withColor(Color::fromQColor(color));
    const CandleSticksThemeData candles = ThemeManager::candleSticksStyle();
    auto text = [](QString value, const TextStyle& s) { return std::make_unique<ExtTextCell>(std::move(value), s); };
    const QString& id = column.id;
    namespace P = PositionsColumns;
    if (id == P::symbol) return text(position->ticker.symbol, style);
    if (id == P::side)
        return text(Formatter::formatEnum(position->side),
                    style.withColor(position->side == PositionSide::long_ ? candles.upColor : candles.downColor));
    // Without a price yet, the price, its value and the P&L stay empty.
    auto amount = [](const std::optional<BigFloat>& value) { return value ? tradingAmountText(*value) : QString(); };
    if (id == P::pnl) {
        const std::optional<BigFloat> pnl = position->PnL();
        // An unknown P&L counts as a gain only for its colour; its text stays empty. A P&L of 0 is
        // drawn in the up colour and -0.5 in the down colour.
        const bool gain = !pnl || pnl->toDouble() >= 0;
        return text(amount(pnl), style.withColor(gain ? candles.upColor : candles.downColor));
    }
    // The quantity is shown as its full decimal string, not through the amount formatter.
    if (id == P::quantity) return text(QString::fromStdString(position->qty.toString()), style);
    if (id == P::avgPrice) return text(tradingAmountText(position->avgEntryPrice), style);
    if (id == P::lastPrice) return text(amount(position->currentPrice), style);
    if (id == P::takeProfit || id == P::stopLoss) return text(QStringLiteral("/"), style);
    if (id == P::tradeValue) return text(tradingAmountText(position->tradeValue()), style);
    if (id == P::marketValue) return text(amount(position->marketValue()), style);
    if (id == P::close) {
        // The callback is copied, so the cell does not refer back to the builder. The shared
        // position is captured, so a tap closes this row's position.
        auto close = close_;
        return std::make_unique<TradingButtonCell>(tradingText(TradingPanelTexts::close, context), IconData{},
                                                   context, [close, position] { if (close) close(position); });
    }
    if (id == P::expand) return std::make_unique<ExtFillerCell>();
    // Column ids outside this list get no cell.
    return nullptr;
}

// The ascending flag is not read: the result is always the ascending order. Take profit, stop loss
// and the button columns compare equal.
int PositionCellBuilder::compare(bool, const ExtDataColumn& column, const ExtDataRow& rowA, const ExtDataRow& rowB) {
    const Position& a = positionOfRow(rowA);
    const Position& b = positionOfRow(rowB);
    const QString& id = column.id;
    namespace P = PositionsColumns;
    if (id == P::symbol) {
        const int c = a.ticker.symbol.compare(b.ticker.symbol);
        // QString::compare may return any magnitude, so it is reduced to -1, 0 or 1.
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (id == P::side) {
        const int sa = static_cast<int>(a.side), sb = static_cast<int>(b.side);
        // Sides sort by their enum values.
        return sa < sb ? -1 : (sb < sa ? 1 : 0);
    }
    if (id == P::quantity) return a.qty.compareTo(b.qty);
    if (id == P::pnl) return comparePositionFigures(a.PnL(), b.PnL());
    if (id == P::avgPrice) return a.avgEntryPrice.compareTo(b.avgEntryPrice);
    if (id == P::lastPrice) return comparePositionFigures(a.currentPrice, b.currentPrice);
    if (id == P::tradeValue) return a.tradeValue().compareTo(b.tradeValue());
    if (id == P::marketValue) return comparePositionFigures(a.marketValue(), b.marketValue());
    return 0;
}

const TradingColumnTitles& PositionCellBuilder::titles() {
    namespace T = TradingPanelTexts;
    namespace P = PositionsColumns;
    // The average price column reuses the average fill price text.
    static const TradingColumnTitles titles{{P::symbol, T::symbol},         {P::side, T::side},
                                            {P::pnl, T::pnl},               {P::quantity, T::quantity},
                                            {P::avgPrice, T::avgFillPrice}, {P::lastPrice, T::lastPrice},
                                            {P::takeProfit, T::takeProfit}, {P::stopLoss, T::stopLoss},
                                            {P::tradeValue, T::tradeValue}, {P::marketValue, T::marketValue}};
    return titles;
}

QWidget* PositionCellBuilder::buildHeaderCell(const ExtDataColumn& column) {
    if (QWidget* title = buildTradingHeaderCell(column, titles())) return title;
    // Columns without a title, such as the filler and the close button, get the base class's
    // header.
    return ExtCellBuilder::buildHeaderCell(column);
}

}  // namespace zt
