#pragma once

#include "services/brokers/BasicBrokerConnector.h"

namespace zt {

// The Alpaca stock broker. Until it connects by OAuth 2, it keeps one instrument per ticker and cannot connect.
class AlpacaBrokerConnector final : public BasicBrokerConnector {
public:
    static constexpr const char* brokerId = "Alpaca";

    AlpacaBrokerConnector();
};

}  // namespace zt
