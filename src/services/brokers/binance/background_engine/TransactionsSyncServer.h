#pragma once

#include <QDateTime>

#include "services/brokers/background_sync/BackgroundSyncServer.h"
#include "services/brokers/binance/background_engine/BinanceHistoryEngine.h"
#include "services/brokers/binance/background_engine/BinanceTransactionsApi.h"

namespace zt {

// The worker side of the transfer and fee job. Each cycle walks the account's history back from
// now in windows of 30 days down to 14 July 2017, then collects the fees of every symbol's
// trades; a failed cycle is reported with "ERROR" and the next one comes after the long pause.
class TransactionsSyncServer final : public BackgroundSyncServer {
public:
    static constexpr const char* baseUrlKey = "baseURL";
    static constexpr const char* httpClientName = "binance transactions engine";
    static constexpr const char* upsertTransactionType = "UPSERT_TRANSACTION";
    static constexpr std::chrono::seconds windowLength{30 * 86400};

    explicit TransactionsSyncServer(BinanceHistoryPacing pacing);

    QCoro::Task<> run(Json config) override;

    // 14 July 2017, 00:00 local time: nothing before it is asked for.
    static QDateTime earliest();

private:
    QCoro::Task<> fetchAllTransactions(QStringList symbols);

    BinanceHistoryPacing pacing_;
    std::unique_ptr<BinanceTransactionsApi> api_;
};

}  // namespace zt
