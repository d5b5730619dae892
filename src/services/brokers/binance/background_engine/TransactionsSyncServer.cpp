/*
 * Runs the transfer-and-fee job. Each cycle walks back from the clock's now through windows of
 * windowLength, fetching deposits, withdrawals and both kinds of fiat payment for each window,
 * then fetches the trade fees of every configured symbol. Every transaction the API maps goes out
 * at once as an upsert event. An exception ends only its cycle, and it is reported unless the
 * server is stopping.
 */
#include "services/brokers/binance/background_engine/TransactionsSyncServer.h"

#include "services/brokers/binance/background_engine/BinanceHistoryConfig.h"

namespace zt {

TransactionsSyncServer::TransactionsSyncServer(BinanceHistoryPacing pacing)
    : BackgroundSyncServer(pacing.clock), pacing_(std::move(pacing)) {
    // Each Transaction the API maps becomes one event, with its JSON under "transaction".
    api_ = std::make_unique<BinanceTransactionsApi>(clock(), pacing_.requestPause, [this](const Transaction& t) {
        sendEvent(QString::fromLatin1(upsertTransactionType), Json{{"transaction", t.toJson()}});
    });
}

QDateTime TransactionsSyncServer::earliest() {
    return QDateTime(QDate(2017, 7, 14), QTime(0, 0));
}

QCoro::Task<> TransactionsSyncServer::run(Json config) {
    const QStringList symbols = BinanceHistoryConfig::symbols(config);
    auto settings = BinanceHistoryConfig::settings(config, baseUrlKey);
    const std::shared_ptr<HttpClient> http = createHttpClient(QString::fromLatin1(httpClientName));
    // The connection is made once, outside the try, so a failure to connect is not turned into an
    // error event here.
    co_await api_->connect(http, settings);
    while (isRunning()) {
        std::optional<QString> failure;
        try {
            co_await fetchAllTransactions(symbols);
        } catch (const std::exception& e) {
            failure = BinanceHistoryConfig::errorText(e);
        }
        // A stop abandons the request in flight; that is no failure to report.
        if (failure && isRunning()) sendEvent(QString::fromLatin1(errorType), Json{{"error", failure->toStdString()}});
        if (!isRunning()) break;
        co_await pause(pacing_.cyclePause);
    }
    stop();
}

QCoro::Task<> TransactionsSyncServer::fetchAllTransactions(QStringList symbols) {
    QDateTime end = clock()->now();
    // For example, with a clock at day 100 the first window is days 70 to 100 and the next is days
    // 40 to 70. Windows go on while their end is after earliest(), so the last one may start
    // before it.
    QDateTime start = end.addSecs(-windowLength.count());
    const QDateTime first = earliest();
    while (end > first) {
        // A stop is checked once per window, so it ends the walk after at most the four requests
        // of the current window.
        if (!isRunning()) co_return;
        co_await api_->fetchDepositHistory(start, end);
        co_await api_->fetchWithdrawalHistory(start, end);
        co_await api_->fetchPayments(start, end, true);
        co_await api_->fetchPayments(start, end, false);
        start = start.addSecs(-windowLength.count());
        end = end.addSecs(-windowLength.count());
    }
    for (const QString& symbol : symbols) {
        if (!isRunning()) co_return;
        co_await api_->fetchTradeFees(symbol);
        co_await pause(pacing_.symbolPause);
    }
}

}  // namespace zt
