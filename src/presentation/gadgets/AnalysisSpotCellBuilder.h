#pragma once

#include "l10n/ThreeLanguageText.h"
#include "presentation/gadgets/AnalysisSpotRow.h"
#include "presentation/widgets/datatable/ExtCellBuilder.h"
#include "presentation/widgets/datatable/ExtendedDataTableController.h"
#include "services/data_analysis/AnalysisSummary.h"

#include <memory>
#include <vector>

namespace zt {

class BrokersServiceMarket;

// The columns of the journal entries table.
namespace AnalysisSpotColumns {
inline const QString type = QStringLiteral("TYPE");
inline const QString date = QStringLiteral("DATE");
inline const QString symbol = QStringLiteral("SYMBOL");
inline const QString status = QStringLiteral("STATUS");
inline const QString amount = QStringLiteral("AMOUNT");
inline const QString pnl = QStringLiteral("PNL");
inline const QString side = QStringLiteral("SIDE");
inline const QString quantity = QStringLiteral("QTY");
inline const QString entryPrice = QStringLiteral("ENTRY P");
inline const QString exitPrice = QStringLiteral("EXIT P");
inline const QString entryTotal = QStringLiteral("ENTRY T");
inline const QString exitTotal = QStringLiteral("EXIT T");
inline const QString hold = QStringLiteral("HOLD");
inline const QString notes = QStringLiteral("NOTES");
}  // namespace AnalysisSpotColumns

// The cells of the journal entries table, one row per AnalysisSpotRow: a trade's symbol, result,
// side, quantity, prices and hold time; the amount of a fee, transfer, dividend or exchange.
// Amounts carry the summary currency's symbol.
class AnalysisSpotCellBuilder final : public ExtCellBuilder {
public:
    // The symbol of the summary's currency, before every amount. Without a market the symbol cell
    // has no ticker icon.
    // Labels are in the given language, else in the language of the table's scope.
    explicit AnalysisSpotCellBuilder(QString currencySymbol, BrokersServiceMarket* market = nullptr,
                                     const AppLocalizations* texts = nullptr);

    ExtCellPtr build(const QWidget* context, const ExtDataColumn& column, const ExtDataRow& row, bool selected,
                     const QColor& color) override;

    // The fourteen columns, in order.
    static std::vector<ExtDataColumnPtr> columns();
    // The table's comparison: rows without a value in the column come after every row that
    // has one, in both directions.
    static int compare(bool ascending, const ExtDataColumn& column, const ExtDataRow& first, const ExtDataRow& second);
    // The row's key in that comparison, for sorts that take each row's key once.
    static ExtSortKey sortKey(bool ascending, const ExtDataColumn& column, const ExtDataRow& row);

private:
    ExtCellPtr buildType(const QWidget* context, const AnalysisSpot& spot, const QColor& color) const;
    ExtCellPtr buildTrade(const QWidget* context, const QString& id, const AnalysisSpot& spot, const QColor& color) const;
    ExtCellPtr buildTransfer(const QString& id, const AnalysisSpot& spot, const QColor& color) const;

    QString currencySymbol_;
    QString label(const QWidget* context, const ThreeLanguageText& text) const;

    BrokersServiceMarket* market_;
    const AppLocalizations* texts_;
};

}  // namespace zt
