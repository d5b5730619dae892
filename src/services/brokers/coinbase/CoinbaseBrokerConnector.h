#pragma once

#include "services/brokers/BasicBrokerConnector.h"

namespace zt {

// The Coinbase exchange. Until it connects by OAuth 2, it keeps one instrument per ticker and cannot connect.
class CoinbaseBrokerConnector final : public BasicBrokerConnector {
public:
    static constexpr const char* brokerId = "Coinbase";

    CoinbaseBrokerConnector();
};

}  // namespace zt
