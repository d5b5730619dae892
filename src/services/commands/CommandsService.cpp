#include "services/commands/CommandsService.h"

namespace zt {

QCoro::Task<void> Command::execute(CommandsService& service, QWidget* context) const {
    service.setContext(context);
    return service.onReceiveCommand(shared_from_this());
}

void CommandsService::registerReceiver(std::shared_ptr<IReceiver> receiver) {
    if (!receiver) return;
    const QString key = receiver->key();
    receivers_[key] = std::move(receiver);
}

std::shared_ptr<IReceiver> CommandsService::getReceiver(const QString& key) const {
    const auto found = receivers_.find(key);
    return found == receivers_.end() ? nullptr : found->second;
}

QCoro::Task<void> CommandsService::onReceiveCommand(CommandPtr command) {
    // Each receiver gets the context now: a later command does not change what it works with.
    std::shared_ptr<IReceiver> receiver = command ? getReceiver(command->key()) : nullptr;
    if (!receiver) co_return;
    co_await receiver->execute(context_, std::move(command));
}

}  // namespace zt
