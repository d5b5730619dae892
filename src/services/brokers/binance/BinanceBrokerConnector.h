#pragma once

#include "services/brokers/BasicBrokerConnector.h"

namespace zt {

// The Binance exchange. Until it signs its requests and opens its streams, it keeps one instrument per ticker and cannot connect.
class BinanceBrokerConnector final : public BasicBrokerConnector {
public:
    static constexpr const char* brokerId = "Binance";

    BinanceBrokerConnector();
};

}  // namespace zt
