/*
 * Serves the brokers' workspace from the repository that connect hands in; both accessors give
 * null until then.
 */
#include "app/adapters/RepositoryWorkspace.h"

#include "models/user_context/UserContext.h"
#include "services/repository/RepositoryService.h"
#include "services/repository/UserContextRepositoryStorage.h"

namespace zt {

std::shared_ptr<UserContext> RepositoryWorkspace::userContext() const {
    if (!repository_) return nullptr;
    // The user context is the repository storage found under the user-context document's name.
    return repository_->getStorage<UserContext>(QString::fromLatin1(UserContextRepositoryStorage::documentName)).value();
}

UserTradingContext* RepositoryWorkspace::tradingContext() const {
    return repository_ ? &repository_->userTradingContext() : nullptr;
}

}  // namespace zt
