#pragma once

#include "models/trading_context/UserTradingContext.h"
#include "models/user_context/UserContext.h"
#include "services/brokers/BrokersWorkspace.h"

namespace zt::test {

// A workspace of the given trading context and user context (either may be none).
struct TestWorkspace final : BrokersWorkspace {
    explicit TestWorkspace(UserTradingContext* trading = nullptr, UserContextPtr user = nullptr)
        : trading(trading), user(std::move(user)) {}
    UserContextPtr userContext() const override { return user; }
    UserTradingContext* tradingContext() const override { return trading; }

    UserTradingContext* trading;
    UserContextPtr user;
};

}  // namespace zt::test
