#pragma once

#include "services/brokers/binance/background_engine/BinanceHistoryEngine.h"

namespace zt {

// Keeps the account's deposits, withdrawals, conversions, fiat payments and trade fees in the
// trading cache: a worker walks the history pass after pass and each transaction it sends is
// merged here.
class BinanceBackgroundEngineTransactions final : public BinanceHistoryEngine {
public:
    using BinanceHistoryEngine::BinanceHistoryEngine;

protected:
    std::unique_ptr<BackgroundSyncClient> createClient() override;
    Json configuration() const override;
    BackgroundSyncServer::Factory serverFactory() const override;
};

// The main side of the transfer job: merges each transaction into the selected portfolio's
// transactions under "Binance".
class TransactionsSyncClient final : public BackgroundSyncClient {
public:
    explicit TransactionsSyncClient(BinanceBackgroundEngineTransactions& engine) : engine_(engine) {}

protected:
    void onEvent(const QString& type, const Json& message) override;

private:
    BinanceBackgroundEngineTransactions& engine_;
};

}  // namespace zt
