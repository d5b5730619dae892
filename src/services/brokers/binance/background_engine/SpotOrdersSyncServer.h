#pragma once

#include "services/brokers/background_sync/BackgroundSyncServer.h"
#include "services/brokers/binance/BinanceRestApi.h"
#include "services/brokers/binance/background_engine/BinanceHistoryEngine.h"

namespace zt {

// The REST client of the order job: the signed GET of BinanceRestApi, nothing added.
class BinanceAnonymousSpotApi final : public BinanceRestApi {
public:
    using BinanceRestApi::BinanceRestApi;
};

// The worker side of the order job: all orders of every symbol, one symbol after another, a
// short pause after each, a long pause after each pass. A failed request ends its symbol; a
// page or an order that cannot be read ends its symbol with an "ERROR".
class SpotOrdersSyncServer final : public BackgroundSyncServer {
public:
    static constexpr const char* baseUrlKey = "baseUrl";
    static constexpr const char* allOrdersPath = "/api/v3/allOrders";
    static constexpr const char* httpClientName = "binance sport orders engine";
    static constexpr int pageSize = 1000;

    explicit SpotOrdersSyncServer(BinanceHistoryPacing pacing);

    QCoro::Task<> run(Json config) override;

private:
    QCoro::Task<> fetchAllOrdersForSymbol(QString symbol);
    // Sends the orders of one page; the largest id, or none when the page cannot be read.
    std::optional<qint64> sendPage(const QString& symbol, const Json& page);

    BinanceHistoryPacing pacing_;
    std::unique_ptr<BinanceAnonymousSpotApi> api_;
};

}  // namespace zt
