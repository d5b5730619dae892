#pragma once

#include "models/orders/Position.h"
#include "pages/workspace/charting/trading/TradingPanelWidgets.h"
#include "presentation/widgets/datatable/ExtCellBuilder.h"

namespace zt {

// The columns of the positions table.
namespace PositionsColumns {
inline const QString symbol = QStringLiteral("SYMBOL");
inline const QString side = QStringLiteral("SIDE");
inline const QString pnl = QStringLiteral("PNL");
inline const QString quantity = QStringLiteral("QUANTITY");
inline const QString avgPrice = QStringLiteral("AVG_PRICE");
inline const QString lastPrice = QStringLiteral("LAST_PRICE");
inline const QString takeProfit = QStringLiteral("TP");
inline const QString stopLoss = QStringLiteral("SL");
inline const QString tradeValue = QStringLiteral("TRADE_VALUE");
inline const QString marketValue = QStringLiteral("MARKET_VALUE");
inline const QString expand = QStringLiteral("EXPAND");
inline const QString close = QStringLiteral("CLOSE");
}  // namespace PositionsColumns

// The cells of the positions table: the side in the long or short colour, the P&L in the up
// colour from zero on and the down colour below, the quantity in full, and "Close" on every row.
class PositionCellBuilder final : public ExtCellBuilder {
public:
    // close runs the row's command; none: no action.
    explicit PositionCellBuilder(std::function<void(PositionPtr)> close);

    ExtCellPtr build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row, bool selected,
                     const QColor& color) override;
    // The titles in the scope's language.
    QWidget* buildHeaderCell(const ExtDataColumn& column) override;
    // The titled columns and their texts.
    static const TradingColumnTitles& titles();

    // Ascending comparison of two position rows for a column; unknown columns compare equal.
    static int compare(bool ascending, const ExtDataColumn& column, const ExtDataRow& a, const ExtDataRow& b);

private:
    std::function<void(PositionPtr)> close_;
};

}  // namespace zt
