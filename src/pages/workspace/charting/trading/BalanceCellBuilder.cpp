/*
 * Supplies the cells, sort order and header titles of the balances table. Each method dispatches
 * on the column id: asset, total, free, locked, and the free and locked shares of the total. An id
 * outside that set gives no cell, compares as equal, or falls back to the base header.
 */
#include "pages/workspace/charting/trading/BalanceCellBuilder.h"

#include "core/formatters/Formatter.h"
#include "pages/workspace/charting/trading/TradingPanelTexts.h"
#include "pages/workspace/charting/trading/TradingPanelWidgets.h"
#include "presentation/theming/ThemeManager.h"

namespace zt {

namespace {

// Uses only <, so a NaN on either side compares as equal.
int balanceThreeWay(double a, double b) { return a < b ? -1 : (b < a ? 1 : 0); }

// The share is a fraction and is scaled to a percentage first: 0.25 is formatted from 25.
QString shareText(double share) { return Formatter::formatPercentage(share * 100, true); }

}  // namespace

double BalanceCellBuilder::shareOf(double part, const Balance& balance) {
    const double total = balance.free + balance.locked;
    // A zero total gives a share of 0 instead of dividing by zero. With free 3 and locked 1, the
    // free share is 0.75.
    return total == 0 ? 0 : part / total;
}

ExtCellPtr BalanceCellBuilder::build(const QWidget*, const ExtDataColumn& column, const ExtDataRow& row, bool,
                                     const QColor& color) {
    const Balance& balance = row.as<Balance>();
    const TextStyle style = ThemeManager::defaultTextStyle().withColor(Color::fromQColor(color));
    auto text = [&](QString value) { return std::make_unique<ExtTextCell>(std::move(value), style); };
    const QString& id = column.id;
    namespace B = BalancesColumns;
    if (id == B::asset) return text(balance.asset);
    if (id == B::total) return text(tradingAmountText(balance.free + balance.locked));
    if (id == B::free) return text(tradingAmountText(balance.free));
    if (id == B::locked) return text(tradingAmountText(balance.locked));
    if (id == B::freePercent) return text(shareText(shareOf(balance.free, balance)));
    if (id == B::lockedPercent) return text(shareText(shareOf(balance.locked, balance)));
    return nullptr;
}

int BalanceCellBuilder::compare(bool, const ExtDataColumn& column, const ExtDataRow& rowA, const ExtDataRow& rowB) {
    const Balance& a = rowA.as<Balance>();
    const Balance& b = rowB.as<Balance>();
    const QString& id = column.id;
    namespace B = BalancesColumns;
    if (id == B::asset) {
        // QString::compare may return any negative or positive number, so the result is narrowed
        // to -1, 0 or 1. The comparison is case-sensitive by default.
        const int c = a.asset.compare(b.asset);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (id == B::total) return balanceThreeWay(a.free + a.locked, b.free + b.locked);
    if (id == B::free) return balanceThreeWay(a.free, b.free);
    if (id == B::locked) return balanceThreeWay(a.locked, b.locked);
    if (id == B::freePercent) return balanceThreeWay(shareOf(a.free, a), shareOf(b.free, b));
    if (id == B::lockedPercent) return balanceThreeWay(shareOf(a.locked, a), shareOf(b.locked, b));
    return 0;
}

const TradingColumnTitles& BalanceCellBuilder::titles() {
    namespace B = BalancesColumns;
    namespace T = TradingPanelTexts;
    // The title table is built once, on the first call, and shared by every later call.
    static const TradingColumnTitles titles{{B::asset, T::asset},   {B::total, T::total},
                                            {B::free, T::available}, {B::locked, T::locked},
                                            {B::freePercent, T::availablePercent},
                                            {B::lockedPercent, T::lockedPercent}};
    return titles;
}

QWidget* BalanceCellBuilder::buildHeaderCell(const ExtDataColumn& column) {
    // When the shared trading header builder returns no widget, the base class header is used
    // instead.
    if (QWidget* title = buildTradingHeaderCell(column, titles())) return title;
    return ExtCellBuilder::buildHeaderCell(column);
}

}  // namespace zt
