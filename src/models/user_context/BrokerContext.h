#pragma once

#include <QString>
#include <memory>

#include "core/json/Json.h"

namespace zt {

// The account chosen at one broker.
struct BrokerContext {
    QString brokerId;
    QString portfolioId;

    // {"brokerId", "portfolioId"}: raises JsonFieldError when either is absent; a value that is
    // not text reads as "" (logged).
    static std::shared_ptr<BrokerContext> fromJson(const Json& map);
    Json toJson() const;
};

using BrokerContextPtr = std::shared_ptr<BrokerContext>;

}  // namespace zt
