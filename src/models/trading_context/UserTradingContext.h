#pragma once

#include <QString>

#include "core/json/Json.h"
#include "models/orders/Order.h"
#include "models/orders/Transaction.h"
#include "models/trading_context/TypedTradingContext.h"

namespace zt {

// The persisted cache of the trader's orders and account transactions, per broker account
// (document "user_trading_context"). Items are never removed.
class UserTradingContext {
public:
    UserTradingContext();

    TypedTradingContext<OrderPtr> orders;
    TypedTradingContext<Transaction> transactions;

    TypedTradingContext<OrderPtr>::ListPtr findOrders(const QString& brokerId, const Portfolio& portfolio) const {
        return orders.find(brokerId, portfolio);
    }

    // Identity of an order: its own id; a parent adds the ids of its children, since its
    // displayed id reads "-1".
    static QString orderKey(const OrderPtr& order);
    // Identity of a transaction: "TransactionType.<type>_<epoch ms>" followed by every other
    // field, so that two movements of one type in the same millisecond are both kept.
    static QString transactionKey(const Transaction& transaction);

    // {"version", "orders", "transactions"}
    Json toJson(const QString& version) const;
    // Raises JsonFieldError when "version" is absent or the value is not an object; an
    // unreadable typed context reads as empty, an unreadable item is skipped.
    static UserTradingContext fromJson(const Json& map);
};

}  // namespace zt
