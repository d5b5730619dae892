#pragma once

#include <map>

#include <QDateTime>
#include <chrono>
#include <functional>

#include "models/orders/Transaction.h"
#include "services/brokers/binance/BinanceRestApi.h"

namespace zt {

// The account's money movements on the exchange as Transactions: on-chain, fiat and conversion
// deposits and withdrawals, fiat payments and trade fees. Every request is a signed GET followed
// by a pause; each record becomes its transactions at once, handed to the callback. A failed
// request, a reply of another shape or a record that cannot be read raises.
class BinanceTransactionsApi final : public BinanceRestApi {
public:
    static constexpr const char* depositOnChainPath = "/sapi/v1/capital/deposit/hisrec";
    static constexpr const char* withdrawalOnChainPath = "/sapi/v1/capital/withdraw/history";
    static constexpr const char* fiatOrdersPath = "/sapi/v1/fiat/orders";
    static constexpr const char* fiatPaymentsPath = "/sapi/v1/fiat/payments";
    static constexpr const char* convertPath = "/sapi/v1/convert/tradeFlow";
    static constexpr const char* myTradesPath = "/api/v3/myTrades";
    static constexpr int onChainPageSize = 1000;
    static constexpr int fiatPageSize = 500;
    static constexpr int tradesPageSize = 1000;
    // The exchange's per-account weight limit of these endpoints, and the weight of a fiat
    // order request: two such requests a minute use it all.
    static constexpr qint64 uidWeightPerMinute = 180000;
    static constexpr qint64 fiatOrdersWeight = 90000;

    using Callback = std::function<void(const Transaction&)>;

    // clock: its sleeps are the pauses after each request and the waits for a Retry-After.
    BinanceTransactionsApi(std::shared_ptr<Clock> clock, std::chrono::milliseconds requestPause, Callback callback);

    QCoro::Task<> fetchDepositHistory(QDateTime start, QDateTime end);
    QCoro::Task<> fetchWithdrawalHistory(QDateTime start, QDateTime end);
    // buys: crypto bought with fiat (deposits); otherwise crypto sold for fiat (withdrawals).
    QCoro::Task<> fetchPayments(QDateTime start, QDateTime end, bool buys);
    QCoro::Task<> fetchTradeFees(QString symbol);
    QCoro::Task<> wait();
    void addTransaction(const Transaction& transaction);

    // The mapping of each record (each hands its transactions to addTransaction).
    void mapDepositOnChain(const Json& record);
    void mapWithdrawalOnChain(const Json& record);
    void mapFiatDeposit(const Json& record);
    void mapFiatWithdrawal(const Json& record);
    void mapConvertDeposit(const Json& record);
    void mapConvertWithdrawal(const Json& record);
    void mapFiatPayment(const Json& record, bool buy);
    void mapTradeFee(const Json& record);

private:
    using Mapper = std::function<void(const Json&)>;
    // The signed GET of a path as JSON, after any Retry-After, followed by the pause.
    QCoro::Task<Json> get(QString path, Params params);
    QCoro::Task<> getOnChain(QString path, QDateTime start, QDateTime end, Mapper map);
    QCoro::Task<> getFiat(QString path, QString transactionType, QDateTime start, QDateTime end, Mapper map);
    QCoro::Task<> getConvert(QDateTime start, QDateTime end, Mapper map);

    // How long after a request of the path the next one may go, so its weight stays within
    // the per-minute limit; 0 for paths of light weight.
    static std::chrono::milliseconds spacingOf(const QString& path);

    std::chrono::milliseconds requestPause_;
    Callback callback_;
    std::map<QString, qint64> lastSentMs_;
};

}  // namespace zt
