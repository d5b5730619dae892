#pragma once

#include <QStringList>
#include <exception>
#include <memory>

#include "core/json/Json.h"
#include "services/brokers/settings/BrokersSettings.h"

namespace zt {

// The texts of a job's configuration.
namespace BinanceHistoryConfig {
QString text(const Json& config, const char* key);
QStringList symbols(const Json& config);
// The worker's own settings: the configuration's REST base and keys, no stream address.
std::shared_ptr<BinanceBrokerSettings> settings(const Json& config, const char* baseUrlKey);
// What a failure says, for an "ERROR" text or the log.
QString errorText(const std::exception& error);
}  // namespace BinanceHistoryConfig

}  // namespace zt
