#pragma once

#include "presentation/widgets/datatable/ExtCellBuilder.h"
#include "services/data_analysis/AnalysisSummary.h"

#include <vector>

namespace zt {

// The columns of the distribution gadget's table.
namespace TickerDistributionColumns {
inline const QString symbol = QStringLiteral("SYMBOL");
inline const QString total = QStringLiteral("TOTAL");
inline const QString winAmount = QStringLiteral("WIN_AMOUNT");
inline const QString lossAmount = QStringLiteral("LOSS_AMOUNT");
inline const QString wins = QStringLiteral("WINS");
inline const QString losses = QStringLiteral("LOSS");
inline const QString percent = QStringLiteral("PCT");
inline const QString trades = QStringLiteral("TRADES");
}  // namespace TickerDistributionColumns

// The cells of the per-ticker summaries (TickerSummary rows): symbol, net result, profit, loss,
// wins, losses, share of the profit rounded to a whole percent, and trades.
class TickerDistributionCellBuilder final : public ExtCellBuilder {
public:
    ExtCellPtr build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row, bool selected,
                     const QColor& color) override;

    static std::vector<ExtDataColumnPtr> columns();
    // Ascending comparison of two summary rows; unknown columns compare equal.
    static int compare(bool ascending, const ExtDataColumn& column, const ExtDataRow& first, const ExtDataRow& second);
};

// The columns of the profitable tickers gadget's table.
namespace ProfitableTickerColumns {
inline const QString symbol = QStringLiteral("SYMBOL");
inline const QString win = QStringLiteral("WIN");
inline const QString loss = QStringLiteral("LOSS");
inline const QString percent = QStringLiteral("PCT");
}  // namespace ProfitableTickerColumns

// The cells of the most profitable tickers: symbol, profit, loss and share of the profit, not
// rounded (12.5%).
class ProfitableTickerCellBuilder final : public ExtCellBuilder {
public:
    ExtCellPtr build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row, bool selected,
                     const QColor& color) override;

    static std::vector<ExtDataColumnPtr> columns();
    static int compare(bool ascending, const ExtDataColumn& column, const ExtDataRow& first, const ExtDataRow& second);
};

}  // namespace zt
