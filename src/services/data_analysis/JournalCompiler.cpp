#include "services/data_analysis/JournalCompiler.h"

#include <cmath>
#include <deque>
#include <unordered_map>

#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "services/data_analysis/JournalDecimal.h"

namespace zt {

namespace {

// An open lot: what remains of a filled order not yet closed by the other side.
struct JournalLot {
    OrderPtr order;
    JournalDecimal remaining;
    JournalDecimal price;
};

struct JournalSymbolQueue {
    OrderSide side = OrderSide::buy;
    std::deque<JournalLot> lots;
};

// The filled base quantity, else quote ÷ price.
BigFloat journalOrderQuantity(const Order& order) {
    BigFloat base = order.filledBaseQty();
    if (base > BigFloat::zero()) return base;
    return order.filledQuoteQty() / order.filledAvgPrice();
}

AnalysisDirection journalDirection(double difference) {
    return difference >= 0 ? AnalysisDirection::up : AnalysisDirection::down;
}

}  // namespace

double JournalCompiler::rateTo(const QString& from) {
    const QString& to = summary_.currency.code;
    auto cached = rates_.constFind(from);
    if (cached != rates_.constEnd()) return *cached;
    const double rate = sources_.rate(from, to);
    if (!std::isfinite(rate)) throw ServerException(QStringLiteral("Currency not found: %1 or %2").arg(from, to));
    rates_.insert(from, rate);
    return rate;
}

std::vector<AnalysisSpot> JournalCompiler::prepareRealized(const std::vector<OrderPtr>& orders) {
    std::vector<AnalysisSpot> spots;
    spots.reserve(orders.size() + 1);
    spots.emplace_back(false);
    std::unordered_map<QString, JournalSymbolQueue> queues;
    for (const OrderPtr& order : orders) {
        if (order->status() != OrderStatus::filled) continue;
        JournalDecimal quantity(journalOrderQuantity(*order));
        if (!quantity.isPositive()) continue;
        JournalSymbolQueue& queue = queues[order->ticker().symbol];
        const OrderSide side = order->side();
        const JournalDecimal price(order->filledAvgPrice());
        if (queue.lots.empty() || queue.side == side) {
            queue.side = side;
            queue.lots.push_back({order, std::move(quantity), price});
            continue;
        }
        const double rate = rateTo(order->ticker().quoteAsset);
        const QDateTime time = order->updatedTime();
        while (quantity.isPositive() && !queue.lots.empty()) {
            JournalLot& lot = queue.lots.front();
            const JournalDecimal matched = JournalDecimal::min(quantity, lot.remaining);
            const JournalDecimal move = side == OrderSide::sell ? price - lot.price : lot.price - price;
            AnalysisSpot spot;
            spot.orders = {lot.order, order};
            spot.matchedQuantity = matched.toBigFloat();
            spot.PnL = JournalDecimal::productToDouble(matched, move) * rate;
            spot.time = time;
            spots.push_back(std::move(spot));
            lot.remaining = lot.remaining - matched;
            quantity = quantity - matched;
            if (!lot.remaining.isPositive()) queue.lots.pop_front();
        }
        if (quantity.isPositive()) {
            queue.side = side;
            queue.lots.push_back({order, std::move(quantity), price});
        }
    }
    return spots;
}

void JournalCompiler::prepareUnrealized(const std::vector<PositionPtr>& positions) {
    for (const PositionPtr& position : positions)
        summary_.unrealizedPnl += position->PnL().toDouble() * rateTo(position->ticker.quoteAsset);
}

std::vector<AnalysisSpot> JournalCompiler::prepareTransactions(const std::vector<Transaction>& transactions) {
    std::vector<AnalysisSpot> spots;
    spots.reserve(transactions.size());
    bool tradeLogged = false;
    for (const Transaction& transaction : transactions) {
        AnalysisSpot spot;
        const double amount = transaction.amount.toDouble() * rateTo(transaction.amountCurrency);
        switch (transaction.type) {
            case TransactionType::feeOrCommission:
                spot.type = AnalysisSpotType::feeOrCommission;
                spot.feeOrCommission = amount;
                break;
            case TransactionType::deposit:
                spot.type = AnalysisSpotType::deposit;
                spot.transferAmount = amount;
                break;
            case TransactionType::withdrawal:
                spot.type = AnalysisSpotType::withdraw;
                spot.transferAmount = amount;
                break;
            case TransactionType::dividend:
                spot.type = AnalysisSpotType::dividend;
                spot.dividend = amount;
                break;
            case TransactionType::exchange:
                spot.type = AnalysisSpotType::exchange;
                spot.transferAmount = amount;
                break;
            case TransactionType::trade:
                if (!tradeLogged)
                    LogService::error(QStringLiteral("Transactions of type trade are not analysed"),
                                      QStringLiteral("journal analysis"));
                tradeLogged = true;
                continue;
        }
        spot.time = transaction.datetime;
        spot.notes = transaction.notes;
        spot.transaction = std::make_shared<const Transaction>(transaction);
        spots.push_back(std::move(spot));
    }
    return spots;
}

void JournalCompiler::compile(std::vector<AnalysisSpot> spots, qint64 nowMs) {
    summary_.setSpots(std::move(spots));
    walkTotals(nowMs - 24LL * 3600 * 1000);
    computeDrawdowns();
    int index = 0;
    for (AnalysisSpot& spot : summary_.mutableSpots())
        if (spot.index >= 0) spot.index = ++index;
}

void JournalCompiler::walkTotals(qint64 cutoffMs) {
    double trades = 0, olderTrades = 0, olderWins = 0, realized = 0, olderRealized = 0;
    double equity = 0, olderEquity = 0, fees = 0, olderFees = 0;
    summary_.wins = 0;
    summary_.losses = 0;
    std::vector<AnalysisSpot>& spots = summary_.mutableSpots();
    for (std::size_t i = 0; i < spots.size(); ++i) {
        AnalysisSpot& spot = spots[i];
        if (spot.index < 0) continue;
        const bool older = summary_.timeMsAt(i) < cutoffMs;
        switch (spot.type) {
            case AnalysisSpotType::trade:
                spot.win = spot.PnL >= 0;
                ++(spot.win ? summary_.wins : summary_.losses);
                trades += 1;
                realized += spot.PnL;
                equity += spot.PnL;
                if (older) {
                    olderTrades += 1;
                    olderWins += spot.win ? 1 : 0;
                    olderRealized += spot.PnL;
                    olderEquity += spot.PnL;
                }
                break;
            case AnalysisSpotType::deposit:
            case AnalysisSpotType::withdraw:
            case AnalysisSpotType::exchange:
                equity += spot.transferAmount;
                if (older) olderEquity += spot.transferAmount;
                break;
            case AnalysisSpotType::feeOrCommission:
                fees += spot.feeOrCommission;
                equity += spot.feeOrCommission;
                if (older) {
                    olderFees += spot.feeOrCommission;
                    olderEquity += spot.feeOrCommission;
                }
                break;
            case AnalysisSpotType::dividend: break;
        }
        spot.equityCumulated = equity;
    }
    // A ratio over no trades is not a number, which reads as down.
    auto ratio = [](double a, double b) { return b == 0 ? std::nan("") : a / b; };
    summary_.equityDirection = journalDirection(equity - olderEquity);
    summary_.realizedPnlDirection = journalDirection(realized - olderRealized);
    summary_.feesDirection = journalDirection(fees - olderFees);
    summary_.realizedPnlAvgDirection = journalDirection(ratio(realized, trades) - ratio(olderRealized, olderTrades));
    summary_.winRateDirection = journalDirection(ratio(summary_.wins, trades) - ratio(olderWins, olderTrades));
}

void JournalCompiler::computeDrawdowns() {
    double cumulated = 0;
    double peak = 0;
    for (AnalysisSpot& spot : summary_.mutableSpots()) {
        if (spot.index < 0) continue;
        cumulated += spot.PnL;
        peak = std::max(peak, cumulated);
        spot.drawdownAbsolute = peak - cumulated;
        if (peak != 0) spot.drawdownRelative = (peak - cumulated) / peak;
    }
}

}  // namespace zt
