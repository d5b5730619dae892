#pragma once

#include <map>
#include <string>

#include "BinanceStandIn.h"

namespace zt::test {

// The exchange's account history on the stand-in: all orders, trades, on-chain deposits and
// withdrawals, fiat orders and payments, and conversions, paged and filtered by time as the
// exchange documents them. Every call is signed and checked by the stand-in first.
class BinanceHistoryStandIn {
public:
    explicit BinanceHistoryStandIn(BinanceStandIn& exchange);

    // Per symbol, in id order.
    std::map<std::string, Json> orders;
    std::map<std::string, Json> trades;
    // Filtered by "insertTime" / "applyTime".
    Json deposits = Json::array();
    Json withdrawals = Json::array();
    // By transaction type "0" / "1"; filtered by "createTime".
    std::map<std::string, Json> fiatOrders;
    std::map<std::string, Json> fiatPayments;
    // Filtered by "createTime"; the same list serves both directions.
    Json conversions = Json::array();
    // Fiat order requests refused for their weight: each weighs 90 000 of the account's
    // 180 000 a minute, as the exchange counts them.
    int weightRefusals() const { return weightRefusals_; }

private:
    std::optional<ScriptedReply> answer(const BinanceStandIn::Call& call);

    std::vector<qint64> fiatOrderTimes_;
    int weightRefusals_ = 0;
};

// Records of the history.
Json depositRecord(const std::string& id, qint64 insertTime, const std::string& amount, int status = 1);
Json fiatRecord(const std::string& orderNo, qint64 createTime, const std::string& amount);
Json tradeRecord(const std::string& symbol, qint64 id, qint64 time, const std::string& commission);

}  // namespace zt::test
