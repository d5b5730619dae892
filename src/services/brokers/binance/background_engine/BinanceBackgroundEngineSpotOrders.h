#pragma once

#include "services/brokers/binance/background_engine/BinanceHistoryEngine.h"

namespace zt {

// Keeps the account's whole spot order history in the trading cache: a worker asks the exchange
// for all orders of every symbol, pass after pass, and each order it sends is merged here.
class BinanceBackgroundEngineSpotOrders final : public BinanceHistoryEngine {
public:
    static constexpr const char* upsertOrderType = "UPSERT_ORDER";

    using BinanceHistoryEngine::BinanceHistoryEngine;

protected:
    std::unique_ptr<BackgroundSyncClient> createClient() override;
    Json configuration() const override;
    BackgroundSyncServer::Factory serverFactory() const override;
};

// The main side of the order job: decodes each order with its instrument and merges it into the
// selected portfolio's orders under "Binance". An order of an unknown symbol is dropped.
class SpotOrdersSyncClient final : public BackgroundSyncClient {
public:
    explicit SpotOrdersSyncClient(BinanceBackgroundEngineSpotOrders& engine) : engine_(engine) {}

protected:
    void onEvent(const QString& type, const Json& message) override;

private:
    BinanceBackgroundEngineSpotOrders& engine_;
};

}  // namespace zt
