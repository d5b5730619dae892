#pragma once

#include <vector>

#include <qcoro/qcorotask.h>

#include "core/json/Json.h"
#include "services/brokers/ccxt/wrapper/models/CCXTAccountModels.h"

namespace zt {

class CCXTWrapper;

// Balances and the account history: trades (for their fees), withdrawals and deposits.
class PortfolioManager {
public:
    explicit PortfolioManager(CCXTWrapper& wrapper) : wrapper_(wrapper) {}

    // Raises ServerException on a script error or an answer that does not read.
    QCoro::Task<CCXTAccount> fetchBalances();
    // Empty on a failed request; an item that cannot be read is logged and skipped.
    QCoro::Task<std::vector<CCXTTrade>> fetchTrades();
    QCoro::Task<std::vector<CCXTTransaction>> fetchWithdrawals();
    QCoro::Task<std::vector<CCXTTransaction>> fetchDeposits();

    static std::vector<CCXTTrade> parseTrades(const Json& list);
    static std::vector<CCXTTransaction> parseTransactions(const Json& list);

private:
    QCoro::Task<Json> fetchList(const char* method);

    CCXTWrapper& wrapper_;
};

}  // namespace zt
