/*
 * Derives a spot's shown values from its orders, with the entry in front and the exit at the back,
 * or from its transaction. It also maps each metric to the stored field that the summary reads.
 * When a matched quantity is present, it takes the place of the orders' filled quantity in the
 * totals and in quantity.
 */
#include "services/data_analysis/AnalysisSpot.h"

#include "core/formatters/Formatter.h"

namespace zt {

qint64 AnalysisSpot::holdMs() const {
    if (orders.empty()) return 0;
    // A spot with a single order has the same front and back, so its hold time is 0.
    return orders.front()->createdTime().msecsTo(orders.back()->createdTime());
}

BigFloat AnalysisSpot::entryPrice() const { return orders.empty() ? BigFloat::zero() : orders.front()->filledAvgPrice(); }

BigFloat AnalysisSpot::exitPrice() const { return orders.empty() ? BigFloat::zero() : orders.back()->filledAvgPrice(); }

BigFloat AnalysisSpot::entryPriceTotal() const {
    if (orders.empty()) return BigFloat::zero();
    // For example, an entry price of 10 with 3 matched out of 5 filled gives 30.
    return entryPrice() * (matchedQuantity ? *matchedQuantity : orders.front()->filledBaseQty());
}

BigFloat AnalysisSpot::exitPriceTotal() const {
    if (orders.empty()) return BigFloat::zero();
    return exitPrice() * (matchedQuantity ? *matchedQuantity : orders.back()->filledBaseQty());
}

BigFloat AnalysisSpot::quantity() const {
    // Spots that are not trades skip the orders and read the transaction.
    if (type == AnalysisSpotType::trade) {
        if (matchedQuantity) return *matchedQuantity;
        if (!orders.empty()) return orders.front()->filledBaseQty();
    }
    if (transaction) return transaction->quantity;
    return BigFloat::zero();
}

// A spot without orders, such as a transaction, reports buy.
OrderSide AnalysisSpot::side() const { return orders.empty() ? OrderSide::buy : orders.front()->side(); }

QString AnalysisSpot::symbol() const {
    if (type == AnalysisSpotType::trade && !orders.empty()) return orders.front()->ticker().symbol;
    if (transaction) return transaction->symbol;
    return {};
}

double AnalysisSpot::metricValue(AnalysisMetrics metric) const {
    switch (metric) {
        case AnalysisMetrics::realized_pnl: return PnL;
        case AnalysisMetrics::equity: return equityCumulated;
        case AnalysisMetrics::feeOrCommission: return feeOrCommission;
        case AnalysisMetrics::dividend: return dividend;
        case AnalysisMetrics::deposit:
        case AnalysisMetrics::withdrawal: return transferAmount;
        // Wins count as 1 and losses as 0, so an average over spots gives the share of wins.
        case AnalysisMetrics::win_rate: return win ? 1 : 0;
        case AnalysisMetrics::drawdown_absolute: return drawdownAbsolute;
        case AnalysisMetrics::drawdown_relative: return drawdownRelative;
        // Metrics not listed here read as 0.
        default: return 0;
    }
}

QString AnalysisSpot::toString() const {
    return QStringLiteral("[%1] type[%2] PnL[%3] equityCumulated[%4] feeOrCommission[%5]")
        .arg(time.toString(Qt::ISODateWithMs), Formatter::formatEnum(type))
        .arg(PnL)
        .arg(equityCumulated)
        .arg(feeOrCommission);
}

}  // namespace zt
