#pragma once

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

#include "services/assets/AssetConverter.h"
#include "services/assets/AssetsState.h"
#include "services/assets/CryptosService.h"
#include "services/assets/CurrenciesService.h"

namespace zt {

// The fiat currencies and crypto assets the application values things in, and the converters
// between any two of them. Currencies come from the backend's reference file, cached in the
// local "currencies.json"; crypto assets from Binance's public price list, at every start.
// Every known rate is an edge of the conversion graph.
//
// Destroying the service while initialize runs is safe: the work finishes on its own data.
class AssetsService {
public:
    using Dependencies = AssetsServiceDependencies;

    static constexpr const char* currencyNotFound = "Currency not found: ";
    static constexpr const char* unableToUpdateCryptos = "Unable to update the crypto assets";
    // A local file updated less than this many whole hours ago is not rebuilt.
    static constexpr qint64 freshHours = 5;
    // The reference file on the backend's public storage.
    static constexpr const char* referenceFilePath = "/storage/v1/object/public/markets_data/currencies.json";

    // The reference file's address at a backend.
    static QUrl referenceFileUrl(const QUrl& backendUrl);

    explicit AssetsService(Dependencies dependencies);
    AssetsService(const AssetsService&) = delete;
    AssetsService& operator=(const AssetsService&) = delete;

    // Loads the local file (a damaged one is deleted), rebuilds the currencies unless the file
    // was updated less than 5 hours ago, then rebuilds the crypto assets. Failures are logged;
    // start-up goes on with what could be had.
    QCoro::Task<> initialize();

    // The converter from one code to another (trimmed, upper case), the same object until a
    // rate changes. Raises ServerException "Currency not found: <from> or <to>" when either is
    // neither a known currency nor a known crypto asset.
    AssetConverterPtr getConverter(const QString& from, const QString& to);
    // Adds the rate from → to and its inverse.
    void addConversion(const QString& from, const QString& to, double rate);
    void resetUpdate();

    const std::optional<QDateTime>& updated() const { return state_->updated; }
    CurrenciesService& currenciesService() { return currencies_; }
    CryptosService& cryptosService() { return cryptos_; }
    const AssetsGraph& graph() const { return state_->graph; }

private:
    static QCoro::Task<> initializeIn(std::shared_ptr<AssetsState> state);

    std::shared_ptr<AssetsState> state_;
    CurrenciesService currencies_;
    CryptosService cryptos_;
};

}  // namespace zt
