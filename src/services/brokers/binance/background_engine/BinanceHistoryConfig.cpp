/*
 * Reads a job's configuration JSON leniently: the readers turn a missing or wrongly typed value
 * into an empty text, or skip it, instead of raising.
 */
#include "services/brokers/binance/background_engine/BinanceHistoryConfig.h"

#include "core/result/ServerException.h"

namespace zt {

namespace BinanceHistoryConfig {

QString text(const Json& config, const char* key) {
    const auto it = config.find(key);
    return it != config.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QStringList symbols(const Json& config) {
    QStringList out;
    const auto it = config.find("symbols");
    // No "symbols" key, or a value that is not a list, gives an empty list; entries that are not
    // texts are left out one by one.
    if (it == config.end() || !it->is_array()) return out;
    for (const Json& symbol : *it)
        if (symbol.is_string()) out.append(QString::fromStdString(symbol.get<std::string>()));
    return out;
}

std::shared_ptr<BinanceBrokerSettings> settings(const Json& config, const char* baseUrlKey) {
    auto settings = std::make_shared<BinanceBrokerSettings>();
    settings->restUrl = text(config, baseUrlKey);
    // The worker only talks REST, so the stream address stays empty.
    settings->wsUrl.clear();
    settings->apiKey = text(config, "apiKey");
    settings->apiSecret = text(config, "apiSecret");
    return settings;
}

QString errorText(const std::exception& error) {
    // A server failure speaks through its own toString; any other exception through its what()
    // text, read as UTF-8.
    if (const auto* server = dynamic_cast<const ServerException*>(&error)) return server->toString();
    return QString::fromUtf8(error.what());
}

}  // namespace BinanceHistoryConfig

}  // namespace zt
