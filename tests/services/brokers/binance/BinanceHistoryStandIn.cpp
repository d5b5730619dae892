#include "BinanceHistoryStandIn.h"

#include "BinanceTestSupport.h"

namespace zt::test {

namespace {

// Reads an integer query parameter, giving fallback when it is absent or empty; text that is not a
// number reads as 0 through toLongLong.
qint64 number(const BinanceStandIn::Call& call, const char* name, qint64 fallback) {
    const QString value = param(call, QString::fromLatin1(name));
    return value.isEmpty() ? fallback : value.toLongLong();
}

// Epoch ms, or a UTC text "yyyy-MM-dd HH:mm:ss" (the withdrawal history's form).
qint64 msOf(const Json& time) {
    if (time.is_number_integer()) return time.get<qint64>();
    // The text is parsed as local wall-clock time, and setTimeSpec then relabels the same fields
    // as UTC, so the result does not depend on the machine's zone.
    QDateTime parsed = QDateTime::fromString(QString::fromStdString(time.get<std::string>()),
                                             QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    parsed.setTimeSpec(Qt::UTC);
    return parsed.toMSecsSinceEpoch();
}

// The records whose time key lies in [from, to]; a record without it passes (a damaged one).
Json within(const Json& records, const char* key, qint64 from, qint64 to) {
    Json out = Json::array();
    for (const Json& r : records)
        if (!r.contains(key) || (msOf(r[key]) >= from && msOf(r[key]) <= to)) out.push_back(r);
    return out;
}

Json slice(const Json& records, qint64 first, qint64 count) {
    Json out = Json::array();
    // Clamped to the end of the list: with 1000 records, first 1000 and count 1000 give an empty
    // array.
    for (qint64 i = first; i < qint64(records.size()) && i < first + count; ++i) out.push_back(records[size_t(i)]);
    return out;
}

// Records from the one whose id key is at least from, count of them.
Json fromId(const Json& records, const char* key, qint64 from, qint64 count) {
    Json out = Json::array();
    for (const Json& r : records)
        if (r[key].get<qint64>() >= from && qint64(out.size()) < count) out.push_back(r);
    return out;
}

ScriptedReply fiatPage(const Json& records, const BinanceStandIn::Call& call) {
    // The fiat endpoints name their window beginTime/endTime rather than startTime; total counts
    // the whole window, not the page.
    const Json window = within(records, "createTime", number(call, "beginTime", 0), number(call, "endTime", LLONG_MAX));
    const qint64 rows = number(call, "rows", 100);
    const qint64 page = number(call, "page", 1);
    // Pages are numbered from 1: page 2 with 100 rows starts at record 100.
    return BinanceStandIn::json(200, Json{{"code", "000000"},
                                          {"message", "success"},
                                          {"data", slice(window, (page - 1) * rows, rows)},
                                          {"total", window.size()},
                                          {"success", true}});
}

}  // namespace

BinanceHistoryStandIn::BinanceHistoryStandIn(BinanceStandIn& exchange) {
    exchange.signedRoute = [this](const BinanceStandIn::Call& call) { return answer(call); };
}

std::optional<ScriptedReply> BinanceHistoryStandIn::answer(const BinanceStandIn::Call& call) {
    const QString& path = call.path;
    const std::string symbol = param(call, QStringLiteral("symbol")).toStdString();
    // With no limit parameter, 500 records are returned per call.
    const qint64 limit = number(call, "limit", 500);
    if (path == QLatin1String("/api/v3/allOrders")) {
        const auto it = orders.find(symbol);
        // A symbol with no records, or with no entry at all, gets an empty array, which a client
        // would take as its last page.
        return BinanceStandIn::json(200, it == orders.end() ? Json::array()
                                                              : fromId(it->second, "orderId", number(call, "orderId", 0), limit));
    }
    if (path == QLatin1String("/api/v3/myTrades")) {
        const auto it = trades.find(symbol);
        return BinanceStandIn::json(200, it == trades.end() ? Json::array()
                                                              : fromId(it->second, "id", number(call, "fromId", 0), limit));
    }
    // These bounds apply to deposits, withdrawals and conversions alike, each filtered on its own
    // time key.
    const qint64 start = number(call, "startTime", 0), end = number(call, "endTime", LLONG_MAX);
    if (path == QLatin1String("/sapi/v1/capital/deposit/hisrec"))
        return BinanceStandIn::json(200, slice(within(deposits, "insertTime", start, end), number(call, "offset", 0), limit));
    if (path == QLatin1String("/sapi/v1/capital/withdraw/history"))
        return BinanceStandIn::json(200, slice(within(withdrawals, "applyTime", start, end), number(call, "offset", 0), limit));
    if (path == QLatin1String("/sapi/v1/convert/tradeFlow"))
        return BinanceStandIn::json(200, Json{{"list", within(conversions, "createTime", start, end)},
                                              {"startTime", start}, {"endTime", end}, {"limit", limit},
                                              {"moreData", false}});
    const std::string type = param(call, QStringLiteral("transactionType")).toStdString();
    if (path == QLatin1String("/sapi/v1/fiat/orders")) {
        // Forgets requests 60 000 ms or more older than this one. With calls at 0 and 30 000, a
        // call at 60 000 drops the first and is accepted.
        std::erase_if(fiatOrderTimes_, [&call](qint64 at) { return call.receivedMs - at >= 60000; });
        // Two requests within the minute fill it, so a third is refused with 429 and error code
        // -1003.
        if (fiatOrderTimes_.size() >= 2) {
            ++weightRefusals_;
            // Seconds until the oldest request leaves the window, rounded up: oldest at 0 and now
            // at 45 000 gives (0 + 60000 - 45000 + 999) / 1000 = 15.
            const qint64 wait = (fiatOrderTimes_.front() + 60000 - call.receivedMs + 999) / 1000;
            return BinanceStandIn::json(429,
                                        Json{{"code", -1003},
                                             {"msg", "Too much request weight used; current limit is 180000 request "
                                                     "weight per 1 MINUTE."}},
                                        {{"Retry-After", QByteArray::number(wait)}});
        }
        // Only accepted requests are recorded, so a refused request does not lengthen the wait.
        fiatOrderTimes_.push_back(call.receivedMs);
        const auto it = fiatOrders.find(type);
        return fiatPage(it == fiatOrders.end() ? Json::array() : it->second, call);
    }
    if (path == QLatin1String("/sapi/v1/fiat/payments")) {
        const auto it = fiatPayments.find(type);
        return fiatPage(it == fiatPayments.end() ? Json::array() : it->second, call);
    }
    return std::nullopt;
}

// The txId is "0x" followed by the id, and status defaults to 1 in the declaration.
Json depositRecord(const std::string& id, qint64 insertTime, const std::string& amount, int status) {
    return Json{{"id", id},         {"amount", amount},          {"coin", "USDT"},    {"asset", "USDT"},
                {"network", "ETH"}, {"status", status},          {"address", "0xabc"}, {"txId", "0x" + id},
                {"insertTime", insertTime}, {"transferType", 0}, {"confirmTimes", "12/12"}};
}

Json fiatRecord(const std::string& orderNo, qint64 createTime, const std::string& amount) {
    // totalFee is always "1.50" and updateTime is one second after createTime.
    return Json{{"orderNo", orderNo}, {"fiatCurrency", "EUR"}, {"indicatedAmount", amount}, {"amount", amount},
                {"totalFee", "1.50"},  {"method", "card"},      {"status", "Successful"},    {"createTime", createTime},
                {"updateTime", createTime + 1000}};
}

Json tradeRecord(const std::string& symbol, qint64 id, qint64 time, const std::string& commission) {
    // orderId is ten times the trade id; price, qty and quoteQty are fixed, so only the commission
    // varies between trades.
    return Json{{"symbol", symbol},         {"id", id},           {"orderId", id * 10}, {"price", "100.0"},
                {"qty", "1.0"},             {"quoteQty", "100.0"}, {"commission", commission},
                {"commissionAsset", "BNB"}, {"time", time},        {"isBuyer", true},   {"isMaker", false}};
}

}  // namespace zt::test
