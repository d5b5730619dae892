#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/json/Json.h"

namespace zt {

// The balance of one asset in a portfolio.
struct Balance {
    QString asset;   // the asset code as the broker gives it
    double free = 0;    // available
    double locked = 0;  // held by open orders
    QString uuid;       // the broker's account id of this balance, "" when it has none

    // {"asset", "free", "locked", "uuid"}; raises JsonFieldError when the asset or an amount
    // is missing or malformed; an amount written as an integer reads as that real.
    static Balance fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const Balance&) const = default;
};

// One account at a broker, built by its connector.
struct Portfolio {
    QString name;
    QString id;  // the broker's account id
    bool isPaper = false;
    std::vector<Balance> balances;

    // The first balance whose asset, trimmed and in lower case, equals the code trimmed and in
    // lower case; none for an empty code.
    std::optional<Balance> getBalance(const QString& assetCode) const;

    // {"name", "id", "isPaper", "balances"}; a balance that fails to read is logged and skipped.
    static Portfolio fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const Portfolio&) const = default;
};

// JSON form for nlohmann's conversions (Json(value), json.get<Balance>()): toJson / fromJson.
void to_json(Json& json, const Balance& value);
void from_json(const Json& json, Balance& value);

// JSON form for nlohmann's conversions (Json(value), json.get<Portfolio>()): toJson / fromJson.
void to_json(Json& json, const Portfolio& value);
void from_json(const Json& json, Portfolio& value);

}  // namespace zt
