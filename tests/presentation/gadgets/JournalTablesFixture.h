/*
 * Builds sample journal data for table tests: single filled orders, trades made of an entry order
 * and an opposite exit order, non-trade entries (fees, deposits, withdrawals, dividends,
 * exchanges), and a dollar summary holding 300 such entries. journalTableOrder feeds journalTrade.
 * journalTrade and journalTransfer both feed journalTablesSummary, which numbers each entry and
 * hands the whole vector to the summary through setSpots. All times are UTC milliseconds since the
 * epoch.
 */
#pragma once

#include "models/orders/Order.h"
#include "models/orders/Transaction.h"
#include "services/data_analysis/AnalysisSummary.h"

#include <QDateTime>
#include <QTimeZone>
#include <memory>
#include <vector>

namespace zt::test {

// A filled order of a ticker, created and updated at the given time.
inline OrderPtr journalTableOrder(const QString& symbol, OrderSide side, qint64 timeMs, const QString& qty = "1",
                                  const QString& price = "100") {
    OrderData data;
    data.ticker.brokerId = QStringLiteral("fake");
    data.ticker.symbol = symbol;
    data.ticker.quoteAsset = QStringLiteral("USD");
    data.side = side;
    data.status = OrderStatus::filled;
    data.filledBaseQty = BigFloat::parse(qty.toStdString());
    data.filledAvgPrice = BigFloat::parse(price.toStdString());
    // The quote quantity stays zero whatever qty and price are given.
    data.filledQuoteQty = BigFloat::parse("0");
    data.createdTime = QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC);
    data.updatedTime = data.createdTime;
    return std::make_shared<const Order>(std::move(data));
}

// A realized trade held from entry to exit.
inline AnalysisSpot journalTrade(const QString& symbol, double pnl, qint64 holdMs = 60000,
                                 OrderSide side = OrderSide::buy, qint64 entryMs = 1'700'000'000'000) {
    AnalysisSpot spot;
    spot.type = AnalysisSpotType::trade;
    // The entry order has the given side and time. The exit takes the opposite side holdMs later:
    // with the defaults, a buy at 1'700'000'000'000 and a sell 60 000 ms after it.
    spot.orders = {journalTableOrder(symbol, side, entryMs),
                   journalTableOrder(symbol, side == OrderSide::buy ? OrderSide::sell : OrderSide::buy, entryMs + holdMs)};
    // The entry is dated at its exit, not its entry.
    spot.time = QDateTime::fromMSecsSinceEpoch(entryMs + holdMs, Qt::UTC);
    spot.PnL = pnl;
    // A PnL of exactly zero counts as a win.
    spot.win = pnl >= 0;
    return spot;
}

// A fee, transfer, dividend or exchange with its amount in the field its kind reads.
inline AnalysisSpot journalTransfer(AnalysisSpotType type, double amount, qint64 timeMs = 1'700'000'000'000,
                                    const QString& notes = {}) {
    AnalysisSpot spot;
    spot.type = type;
    spot.time = QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC);
    spot.notes = notes;
    // Fees and dividends have their own fields. Every other kind, including deposit, withdraw and
    // exchange, carries its amount in transferAmount.
    if (type == AnalysisSpotType::feeOrCommission) spot.feeOrCommission = amount;
    else if (type == AnalysisSpotType::dividend) spot.dividend = amount;
    else spot.transferAmount = amount;
    return spot;
}

inline AnalysisSummaryPtr journalSummaryInDollars() {
    auto summary = std::make_shared<AnalysisSummary>();
    summary->currency.code = QStringLiteral("USD");
    summary->currency.symbol = QStringLiteral("$");
    summary->status = AnalysisSummaryStatus::completed;
    return summary;
}

// The screenshot account: ten tickers, 300 entries a day apart from 2024-01-01 (trades of the
// tickers, fees, deposits, withdrawals, dividends and exchanges), in dollars.
inline AnalysisSummaryPtr journalTablesSummary() {
    static const char* const symbols[] = {"AAPL", "MSFT", "TSLA", "NVDA", "AMZN", "BTCUSDT", "ETHUSDT", "GOOG", "META", "NFLX"};
    AnalysisSummaryPtr summary = journalSummaryInDollars();
    std::vector<AnalysisSpot> spots;
    // The first entry falls on 2024-01-01 at 09:30 UTC, and each later one is 86 400 000 ms (one
    // day) after it.
    const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(9, 30), Qt::UTC).toMSecsSinceEpoch();
    for (int i = 0; i < 300; ++i) {
        const qint64 at = start + static_cast<qint64>(i) * 86'400'000;
        // Since 7 and 10 share no factor, any ten consecutive i visit all ten tickers; for
        // example, i = 3 gives 21 % 10 = 1, which is MSFT.
        const QString symbol = QString::fromLatin1(symbols[(i * 7) % 10]);
        AnalysisSpot spot;
        // Of each 12 days, residues 3, 5, 7, 9 and 11 give non-trade entries; the other seven are
        // trades.
        switch (i % 12) {
        case 3: spot = journalTransfer(AnalysisSpotType::feeOrCommission, 1.5 + i % 7, at, "Commission " + symbol); break;
        case 5: spot = journalTransfer(AnalysisSpotType::deposit, 1000 + 25 * (i % 9), at); break;
        // Withdrawals are stored negative, from -200 to -240.
        case 7: spot = journalTransfer(AnalysisSpotType::withdraw, -(200 + 10 * (i % 5)), at); break;
        case 9: {
            spot = journalTransfer(AnalysisSpotType::dividend, 12.5 + i % 4, at);
            auto transaction = std::make_shared<Transaction>();
            transaction->type = TransactionType::dividend;
            transaction->symbol = symbol;
            // The transaction amount is the dividend's own figure, passed through text into
            // BigFloat.
            transaction->amount = BigFloat::parse(QString::number(12.5 + i % 4).toStdString());
            spot.transaction = transaction;
            break;
        }
        case 11: spot = journalTransfer(AnalysisSpotType::exchange, i % 2 ? -25 : 40, at); break;
        default: {
            // Wins and losses of each ticker, held from minutes to weeks.
            const double pnl = ((i * 37) % 23 - 9) * 12.75 + (i % 10) * 3;
            // The holding time cycles with i % 4 through 90 s, 1 h, 1 day and 10 days.
            const qint64 hold = std::vector<qint64>{90'000, 3'600'000, 86'400'000, 864'000'000}[static_cast<std::size_t>(i % 4)];
            // Every third day (i % 3 == 0) opens with a sell. The entry is moved back by the hold
            // so that the exit, and so the entry's date, lands on day `at`.
            spot = journalTrade(symbol, pnl, hold, i % 3 ? OrderSide::buy : OrderSide::sell, at - hold);
        }
        }
        // Indexes are 1-based, following the loop order.
        spot.index = i + 1;
        spots.push_back(std::move(spot));
    }
    summary->setSpots(std::move(spots));
    return summary;
}

}  // namespace zt::test
