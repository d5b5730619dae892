#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "models/assets/AbstractAsset.h"

namespace zt {

struct AssetsState;

// The crypto assets and their rates, rebuilt from Binance's public price list. They live in
// memory only.
class CryptosService {
public:
    static constexpr const char* pricesPath = "/api/v3/ticker/price";
    static constexpr const char* exchangeInfoPath = "/api/v3/exchangeInfo";
    static constexpr int batchSize = 200;
    static constexpr std::chrono::milliseconds batchPause{300};
    static constexpr const char* failedPrices = "Failed to fetch Binance prices";
    static constexpr const char* failedBatch = "Failed to fetch batch: ";

    struct SymbolParts {
        QString base;
        QString quote;
        bool operator==(const SymbolParts&) const = default;
    };

    explicit CryptosService(std::shared_ptr<AssetsState> state) : state_(std::move(state)) {}

    const std::vector<std::shared_ptr<const CryptoAsset>>& cryptos() const;
    // The first crypto asset whose code equals the code trimmed and in upper case.
    std::shared_ptr<const CryptoAsset> findCrypto(const QString& code) const;

    // Fetches the price list (and the base and quote of the symbols it cannot split), then
    // replaces the crypto assets and adds every positive price as a rate. Raises ServerException
    // (or the transport's error) before anything is changed.
    QCoro::Task<> rebuild();

    // The 69 codes symbols are split on, in the order they are tried.
    static const QStringList& knownAssets();
    // The first known asset the symbol begins or ends with decides: BTCUSDT is BTC and USDT
    // (at BTC), DOGEUSDT is DOGE and USDT (at USDT). None when no known asset matches.
    static std::optional<SymbolParts> parseSymbolWithKnownAssets(const QString& symbol);

private:
    static QCoro::Task<> rebuildIn(std::shared_ptr<AssetsState> state);

    std::shared_ptr<AssetsState> state_;
};

}  // namespace zt
