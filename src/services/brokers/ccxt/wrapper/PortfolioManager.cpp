/*
 * Reads balances and account history by running small scripts through the wrapper's evaluate, with
 * the exchange object taken from globalThis. A balance script error becomes a refusal from
 * CCXTErrors, and an unreadable balance answer becomes a ServerException. Trades, withdrawals and
 * deposits share one script that calls the named library method with three undefined arguments and
 * strips each item's raw info. A failed list call is logged and read as an empty list, and
 * parseList drops items that do not read.
 */
#include "services/brokers/ccxt/wrapper/PortfolioManager.h"

#include "core/json/JSonSupport.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "services/brokers/ccxt/wrapper/CCXTErrors.h"
#include "services/brokers/ccxt/wrapper/CCXTWrapper.h"
#include "core/json/JsonRead.h"

namespace zt {

namespace {

// Removes the raw info field, so only the unified balance entries reach CCXTAccount::fromJson.
const QString balanceScript = QStringLiteral(R"JS(
try {
  const { info, ...balance } = await globalThis.exchange.fetchBalance();
  return balance;
} catch (e) {
  console.error('Error fetching balance:', e);
  throw e;
}
)JS");

// args.method is one of fetchMyTrades, fetchWithdrawals, fetchDeposits.
const QString listScript = QStringLiteral(R"JS(
try {
  const items = await globalThis.exchange[args.method](undefined, undefined, undefined);
  return items.map(({ info, ...rest }) => rest);
} catch (e) {
  console.error('Error in ' + args.method + ':', e);
  throw e;
}
)JS");

// Built outside the coroutine (GCC 12 cannot keep a braced list in a coroutine).
Json methodArgs(const char* method) { return Json{{"method", method}}; }

// Anything but an array gives an empty list. Each item that throws while reading is reported with
// its id label and skipped, so one bad record does not lose the rest.
template <typename T>
std::vector<T> parseList(const Json& list, const char* what) {
    std::vector<T> items;
    if (!list.is_array()) return items;
    for (const Json& item : list) {
        try {
            items.push_back(T::fromJson(item));
        } catch (const std::exception& e) {
            json_detail::reportError(e, QStringLiteral("Skipping an unreadable ") + QLatin1String(what) +
                                            JsonReply(item).idLabel());
        }
    }
    return items;
}

}  // namespace

QCoro::Task<CCXTAccount> PortfolioManager::fetchBalances() {
    const JsEvaluationResult result = co_await wrapper_.evaluate(balanceScript);
    // The first private request of a connection: a refused key shows here.
    if (result.isError)
        throw CCXTErrors::refusal(result, QString(), wrapper_.exchangeId() + QStringLiteral(" refused the balances"));
    try {
        co_return CCXTAccount::fromJson(result.value);
    } catch (const std::exception& e) {
        // A balance answer of the wrong shape keeps the reader's own error text after the prefix.
        throw ServerException(QStringLiteral("Unreadable balances: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<Json> PortfolioManager::fetchList(const char* method) {
    const JsEvaluationResult result = co_await wrapper_.evaluate(listScript, methodArgs(method));
    if (result.isError) {
        // The error is logged under "CCXT " plus the method name and then read as no items, so
        // callers see a failure and an empty history alike.
        LogService::error(result.text, QStringLiteral("CCXT ") + QLatin1String(method));
        co_return Json::array();
    }
    co_return result.value;
}

QCoro::Task<std::vector<CCXTTrade>> PortfolioManager::fetchTrades() {
    co_return parseTrades(co_await fetchList("fetchMyTrades"));
}

QCoro::Task<std::vector<CCXTTransaction>> PortfolioManager::fetchWithdrawals() {
    co_return parseTransactions(co_await fetchList("fetchWithdrawals"));
}

QCoro::Task<std::vector<CCXTTransaction>> PortfolioManager::fetchDeposits() {
    co_return parseTransactions(co_await fetchList("fetchDeposits"));
}

std::vector<CCXTTrade> PortfolioManager::parseTrades(const Json& list) { return parseList<CCXTTrade>(list, "trade"); }

std::vector<CCXTTransaction> PortfolioManager::parseTransactions(const Json& list) {
    return parseList<CCXTTransaction>(list, "transfer");
}

}  // namespace zt
