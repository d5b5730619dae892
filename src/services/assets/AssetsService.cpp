/*
 * Owns the state that the currency and crypto services both work on. Start-up runs as a static
 * coroutine holding its own reference to that state. Converters are cached by source and target
 * code and dropped whenever the graph changes.
 */
#include "services/assets/AssetsService.h"

#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "core/system/Clock.h"

namespace zt {

AssetsService::AssetsService(Dependencies dependencies)
    : state_(std::make_shared<AssetsState>(std::move(dependencies))), currencies_(state_), cryptos_(state_) {}

QUrl AssetsService::referenceFileUrl(const QUrl& backendUrl) {
    QString base = backendUrl.toString();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return QUrl(base + QLatin1String(referenceFilePath));
}

QCoro::Task<> AssetsService::initialize() { return initializeIn(state_); }

QCoro::Task<> AssetsService::initializeIn(std::shared_ptr<AssetsState> state) {
    CurrenciesService currencies(state);
    try {
        currencies.load();
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("The local currencies file was damaged and deleted"));
        // With no update time the local copy counts as stale, so a rebuild follows.
        state->updated.reset();
    }
    // Only a local copy can be fresh: the release's copy is as old as the release.
    const qint64 nowMs = state->dependencies.clock->nowMs();
    // Integer division counts whole hours: 4 h 59 min gives 4 and is fresh, 5 h 1 min gives 5 and
    // is rebuilt.
    const bool fresh = state->updated && (nowMs - state->updated->toMSecsSinceEpoch()) / 3'600'000 < freshHours;
    currencies.loadBundled();
    // The currency rebuild catches and logs its own std::exception failures, so it is awaited
    // without a catch here.
    if (!fresh) co_await currencies.rebuild();
    // Crypto assets live in memory only: they are rebuilt at every start.
    try {
        co_await CryptosService(state).rebuild();
    } catch (const std::exception& error) {
        LogService::error(error, QLatin1String(unableToUpdateCryptos));
    }
}

AssetConverterPtr AssetsService::getConverter(const QString& from, const QString& to) {
    const QString source = AssetsState::normalized(from);
    const QString target = AssetsState::normalized(to);
    const QString key = source + QLatin1Char('_') + target;
    // The cache is checked before the codes are validated. A converter between two known but
    // unlinked codes has a not-a-number rate and is cached too.
    if (auto it = state_->converters.find(key); it != state_->converters.end()) return it->second;
    auto known = [this](const QString& code) { return currencies_.findCurrency(code) || cryptos_.findCrypto(code); };
    if (!known(source) || !known(target))
        throw ServerException(QLatin1String(currencyNotFound) + from + QStringLiteral(" or ") + to);
    auto converter = std::make_shared<const AssetConverter>(AssetConverter{state_->graph.findExchangeRate(source, target)});
    state_->converters[key] = converter;
    return converter;
}

void AssetsService::addConversion(const QString& from, const QString& to, double rate) {
    state_->addConversion(from, to, rate);
}

void AssetsService::resetUpdate() { state_->updated.reset(); }

}  // namespace zt
