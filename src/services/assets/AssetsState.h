#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/json/Json.h"
#include "models/assets/AbstractAsset.h"
#include "services/assets/AssetConverter.h"
#include "services/assets/AssetsGraph.h"

namespace zt {

class Clock;
class HttpClient;
struct HttpResponse;
class LocalStorageService;

// What the assets service is built from.
struct AssetsServiceDependencies {
    LocalStorageService& local;          // "currencies.json" in the folder shared by all users
    std::shared_ptr<HttpClient> http;    // a SmartHttpClient: the reference file and Binance
    QUrl referenceFileUrl;               // the backend's public "markets_data/currencies.json"; empty: none
    // The reference file as of the release (with its "updated" time), for when neither a local
    // copy nor the backend has a newer one; empty: none.
    QString bundledReferenceFile;
    QString binanceRestUrl;              // the Binance spot REST base, no trailing "/"
    std::shared_ptr<Clock> clock;        // default: the system clock
    // The symbol shown for a currency code; default: the narrow symbol of the en-US locale data.
    std::function<QString(const QString& code)> currencySymbol;
};

// The data of the assets service, shared with the operations in flight, so that they finish
// safely on it when the service goes away first.
struct AssetsState {
    explicit AssetsState(AssetsServiceDependencies dependencies);

    AssetsServiceDependencies dependencies;
    std::optional<QDateTime> updated;
    AssetsGraph graph;
    std::map<QString, AssetConverterPtr> converters;
    std::vector<std::shared_ptr<const CurrencyAsset>> currencies;
    std::vector<std::shared_ptr<const CryptoAsset>> cryptos;

    // Adds the edge and its inverse; a changed edge drops every cached converter.
    void addConversion(const QString& from, const QString& to, double rate);
    // The code as the lists and the graph hold it: trimmed, upper case.
    static QString normalized(const QString& code);
    // The JSON document of a response, decoded in its character set (UTF-8 by default).
    static Json decodeJson(const HttpResponse& response);
};

}  // namespace zt
