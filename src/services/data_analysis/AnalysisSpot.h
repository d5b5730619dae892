#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/math/BigFloat.h"
#include "models/orders/Order.h"
#include "models/orders/Transaction.h"
#include "services/data_analysis/AnalysisEnums.h"

namespace zt {

// One entry of the journal's time line: a realized trade, or a transaction of the account.
struct AnalysisSpot {
    explicit AnalysisSpot(bool counted = true) : index(counted ? 0 : -1) {}

    // 1-based place among counted spots once analysed; 0 before numbering; -1 when not counted.
    int index = 0;
    // A trade's orders: entry first, exit second.
    std::vector<OrderPtr> orders;
    // The part of the entry's quantity that the exit closed; absent when not paired.
    std::optional<BigFloat> matchedQuantity;
    // Shared: a spot is moved several times while the time line is built.
    std::shared_ptr<const Transaction> transaction;
    AnalysisSpotType type = AnalysisSpotType::trade;
    QDateTime time = JsonRead::smallestDateTime();
    double PnL = 0;
    double equityCumulated = 0;
    double transferAmount = 0;
    double feeOrCommission = 0;
    double dividend = 0;
    bool win = false;
    double drawdownAbsolute = 0;
    double drawdownRelative = 0;
    QString notes;

    // From the first order's creation to the last one's; 0 without orders.
    qint64 holdMs() const;
    BigFloat entryPrice() const;
    BigFloat exitPrice() const;
    BigFloat entryPriceTotal() const;
    BigFloat exitPriceTotal() const;
    // A trade's matched quantity (else its first order's filled base quantity); else the
    // transaction's quantity.
    BigFloat quantity() const;
    OrderSide side() const;
    QString symbol() const;
    // The value the summary's value, sum and avg read for a metric.
    double metricValue(AnalysisMetrics metric) const;
    QString toString() const;
};

}  // namespace zt
