#pragma once

#include "models/portfolios/Portfolio.h"
#include "pages/workspace/charting/trading/TradingPanelWidgets.h"
#include "presentation/widgets/datatable/ExtCellBuilder.h"

namespace zt {

// The columns of the balances table.
namespace BalancesColumns {
inline const QString asset = QStringLiteral("ASSET");
inline const QString total = QStringLiteral("TOTAL");
inline const QString free = QStringLiteral("FREE");
inline const QString locked = QStringLiteral("LOCKED");
inline const QString freePercent = QStringLiteral("% FREE");
inline const QString lockedPercent = QStringLiteral("% LOCKED");
}  // namespace BalancesColumns

// The cells of the balances table: the asset, its amounts, and the shares of the total that
// are available and locked (0% both for an empty balance).
class BalanceCellBuilder final : public ExtCellBuilder {
public:
    ExtCellPtr build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row, bool selected,
                     const QColor& color) override;
    // The titles in the scope's language.
    QWidget* buildHeaderCell(const ExtDataColumn& column) override;
    // The titled columns and their texts.
    static const TradingColumnTitles& titles();

    // Ascending comparison of two balance rows for a column; unknown columns compare equal.
    static int compare(bool ascending, const ExtDataColumn& column, const ExtDataRow& a, const ExtDataRow& b);
    // The part of the total, 0 to 1; 0 for an empty total.
    static double shareOf(double part, const Balance& balance);
};

}  // namespace zt
