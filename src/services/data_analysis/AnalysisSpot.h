#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/math/BigFloat.h"
#include "models/orders/Order.h"
#include "models/orders/Transaction.h"
#include "services/data_analysis/AnalysisEnums.h"

namespace zt {

// A trade's orders, entry first and exit second, held in place (a time line has many of them).
// Reads as a vector of at most two orders.
class AnalysisSpotOrders {
public:
    AnalysisSpotOrders() = default;
    AnalysisSpotOrders(std::initializer_list<OrderPtr> orders) {
        if (orders.size() > orders_.size()) throw std::length_error("A trade has an entry and an exit order");
        for (const OrderPtr& order : orders) orders_[size_++] = order;
    }
    AnalysisSpotOrders(OrderPtr entry, OrderPtr exit) : orders_{std::move(entry), std::move(exit)}, size_(2) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const OrderPtr& front() const { return orders_[0]; }
    const OrderPtr& back() const { return orders_[size_ - 1]; }
    const OrderPtr& operator[](std::size_t i) const { return orders_[i]; }
    const OrderPtr* begin() const { return orders_.data(); }
    const OrderPtr* end() const { return orders_.data() + size_; }
    operator std::vector<OrderPtr>() const { return {begin(), end()}; }
    bool operator==(const AnalysisSpotOrders& other) const {
        return std::equal(begin(), end(), other.begin(), other.end());
    }

private:
    std::array<OrderPtr, 2> orders_;
    std::size_t size_ = 0;
};

// One entry of the journal's time line: a realized trade, or a transaction of the account.
struct AnalysisSpot {
    explicit AnalysisSpot(bool counted = true) : index(counted ? 0 : -1) {}

    // 1-based place among counted spots once analysed; 0 before numbering; -1 when not counted.
    int index = 0;
    // A trade's orders: entry first, exit second.
    AnalysisSpotOrders orders;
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
