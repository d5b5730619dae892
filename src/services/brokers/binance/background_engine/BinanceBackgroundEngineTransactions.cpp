/*
 * Merges the transaction job's worker messages into the trading cache. The worker gets a
 * configuration under the transactions base key and a server factory. Each upsert message's
 * "transaction" object is read back into a Transaction and upserted under the Binance broker id
 * for the selected portfolio.
 */
#include "services/brokers/binance/background_engine/BinanceBackgroundEngineTransactions.h"

#include "services/brokers/binance/background_engine/TransactionsSyncServer.h"

namespace zt {

std::unique_ptr<BackgroundSyncClient> BinanceBackgroundEngineTransactions::createClient() {
    return std::make_unique<TransactionsSyncClient>(*this);
}

Json BinanceBackgroundEngineTransactions::configuration() const {
    return BinanceHistoryEngine::configuration(TransactionsSyncServer::baseUrlKey);
}

BackgroundSyncServer::Factory BinanceBackgroundEngineTransactions::serverFactory() const {
    BinanceHistoryPacing pacing = this->pacing();
    // Only the pacing is captured, by value, so the factory does not depend on the engine staying
    // alive.
    return [pacing] { return std::make_unique<TransactionsSyncServer>(pacing); };
}

void TransactionsSyncClient::onEvent(const QString& type, const Json& message) {
    if (type != QLatin1String(TransactionsSyncServer::upsertTransactionType)) return;
    const auto found = message.find("transaction");
    if (found == message.end()) return;
    const Transaction transaction = Transaction::fromJson(*found);
    engine_.brokersHistoryContext().transactions.upsert(QString::fromLatin1(BinanceHistoryEngine::brokerId),
                                                        engine_.portfolio(), {transaction});
}

}  // namespace zt
