#pragma once

#include "services/brokers/BrokersWorkspace.h"

namespace zt {

class RepositoryService;

// The workspace as the brokers keep their accounts and orders in it: the repository's. The
// brokers are made before the repository, which needs their instruments; connect hands the
// repository in once it exists. Before that there is no workspace.
class RepositoryWorkspace final : public BrokersWorkspace {
public:
    void connect(RepositoryService& repository) { repository_ = &repository; }

    std::shared_ptr<UserContext> userContext() const override;
    UserTradingContext* tradingContext() const override;

private:
    RepositoryService* repository_ = nullptr;
};

}  // namespace zt
