/*
 * Merges the spot order job's worker messages into the trading cache. The engine gives the worker
 * its configuration under the spot-orders base key, plus a server factory. The client turns each
 * "UPSERT_ORDER" message into a decoded order, upserted under the Binance broker id for the
 * selected portfolio.
 */
#include "services/brokers/binance/background_engine/BinanceBackgroundEngineSpotOrders.h"

#include "core/json/JsonRead.h"
#include "services/brokers/binance/BinanceSpotDecoder.h"
#include "services/brokers/binance/background_engine/SpotOrdersSyncServer.h"

namespace zt {

std::unique_ptr<BackgroundSyncClient> BinanceBackgroundEngineSpotOrders::createClient() {
    return std::make_unique<SpotOrdersSyncClient>(*this);
}

Json BinanceBackgroundEngineSpotOrders::configuration() const {
    return BinanceHistoryEngine::configuration(SpotOrdersSyncServer::baseUrlKey);
}

BackgroundSyncServer::Factory BinanceBackgroundEngineSpotOrders::serverFactory() const {
    BinanceHistoryPacing pacing = this->pacing();
    // The factory captures its own copy of the pacing, not the engine, so the server it builds
    // holds no reference back to the engine.
    return [pacing] { return std::make_unique<SpotOrdersSyncServer>(pacing); };
}

void SpotOrdersSyncClient::onEvent(const QString& type, const Json& message) {
    if (type != QLatin1String(BinanceBackgroundEngineSpotOrders::upsertOrderType)) return;
    const auto found = message.find("order");
    if (found == message.end() || !found->is_object()) return;
    const Json& record = *found;
    // With no instrument link, or a symbol the list does not know, the order is dropped before any
    // decoding.
    const InstrumentPtr instrument =
        engine_.links().instrument ? engine_.links().instrument(JsonReply(record).text("symbol")) : nullptr;
    if (!instrument) return;
    auto order = std::make_shared<const Order>(BinanceSpotDecoder::decodeOrder(record, *instrument));
    engine_.brokersHistoryContext().orders.upsert(QString::fromLatin1(BinanceHistoryEngine::brokerId),
                                                  engine_.portfolio(), {order});
}

}  // namespace zt
