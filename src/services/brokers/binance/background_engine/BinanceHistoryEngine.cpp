/*
 * Runs one background history job's lifetime. Connect stores the keys and starts a fresh sync
 * client with the configuration built at that moment, and disconnect stops it. The accessors give
 * the client the cache and portfolio to merge into, raising when either is absent.
 */
#include "services/brokers/binance/background_engine/BinanceHistoryEngine.h"

#include "core/result/ServerException.h"

namespace zt {

BinanceHistoryEngine::BinanceHistoryEngine(BinanceHistoryLinks links, BinanceHistoryPacing pacing)
    : links_(std::move(links)), pacing_(std::move(pacing)) {
    // Without a clock the system one is used, so the pacing handed to the worker always carries
    // one.
    if (!pacing_.clock) pacing_.clock = Clock::system();
}

BinanceHistoryEngine::~BinanceHistoryEngine() = default;

QCoro::Task<> BinanceHistoryEngine::connect(std::shared_ptr<BinanceBrokerSettings> settings) {
    // While connected, the settings passed in are ignored; only a disconnect lets new keys in.
    if (connected_) co_return;
    settings_ = std::move(settings);
    connected_ = true;
    initEngine();
}

QCoro::Task<> BinanceHistoryEngine::disconnect() {
    // The stopped client is kept until the next connect replaces it.
    connected_ = false;
    disposeEngine();
    co_return;
}

void BinanceHistoryEngine::initEngine() {
    // Built before the new client, from the settings just stored.
    const Json config = configuration();
    // The previous client (stopped by now) goes with its worker.
    syncClient_ = createClient();
    syncClient_->startSync(config, serverFactory());
}

void BinanceHistoryEngine::disposeEngine() {
    if (syncClient_) syncClient_->stopSync();
}

Json BinanceHistoryEngine::configuration(const char* baseUrlKey) const {
    Json symbols = Json::array();
    if (links_.symbols)
        for (const QString& symbol : links_.symbols()) symbols.push_back(symbol.toStdString());
    const BinanceBrokerSettings empty;
    // Before any connect, the base address, key and secret go out as empty texts.
    const BinanceBrokerSettings& settings = settings_ ? *settings_ : empty;
    return Json{{baseUrlKey, settings.restUrl.toStdString()},
                {"apiKey", settings.apiKey.toStdString()},
                {"apiSecret", settings.apiSecret.toStdString()},
                {"symbols", std::move(symbols)}};
}

UserTradingContext& BinanceHistoryEngine::brokersHistoryContext() const {
    UserTradingContext* context = links_.workspace ? links_.workspace->tradingContext() : nullptr;
    if (!context) throw ServerException(QStringLiteral("The trading records are not loaded"));
    return *context;
}

Portfolio BinanceHistoryEngine::portfolio() const {
    std::optional<Portfolio> selected = links_.portfolio ? links_.portfolio() : std::nullopt;
    if (!selected) throw ServerException(QStringLiteral("No Binance portfolio is selected"));
    return *selected;
}

}  // namespace zt
