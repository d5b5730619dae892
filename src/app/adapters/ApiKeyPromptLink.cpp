/*
 * Each call awaits the dialog set by connect, with its arguments moved in. While no dialog is set,
 * show yields false and secureSaveKeys returns at once.
 */
#include "app/adapters/ApiKeyPromptLink.h"

namespace zt {

QCoro::Task<bool> ApiKeyPromptLink::show(AuthAPIRequest request, std::shared_ptr<BrokerApiKey> apiKey) {
    if (!dialog_) co_return false;
    co_return co_await dialog_->show(std::move(request), std::move(apiKey));
}

QCoro::Task<void> ApiKeyPromptLink::secureSaveKeys(AuthAPIRequest request, BrokerApiKey apiKey, bool remember) {
    if (!dialog_) co_return;
    co_await dialog_->secureSaveKeys(std::move(request), std::move(apiKey), remember);
}

}  // namespace zt
