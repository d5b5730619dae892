#pragma once

#include <memory>

namespace zt {

class UserContext;
class UserTradingContext;

// What the brokers keep in the user's workspace: the broker contexts (the account chosen at each
// broker) and the trading context (orders, balances, transactions). The workspace is loaded by
// the repository, which is made after the brokers and handed in once it exists.
class BrokersWorkspace {
public:
    virtual ~BrokersWorkspace() = default;

    // The loaded workspace; none before it is loaded.
    virtual std::shared_ptr<UserContext> userContext() const = 0;
    // The workspace's trading context; none before it exists.
    virtual UserTradingContext* tradingContext() const = 0;
};

}  // namespace zt
