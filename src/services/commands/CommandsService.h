#pragma once

#include <QString>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>

#include "services/commands/Command.h"

namespace zt {

// Carries out the commands of one key. Receivers hold no state.
class IReceiver {
public:
    virtual ~IReceiver() = default;
    virtual QString key() const = 0;
    virtual QCoro::Task<void> execute(QWidget* context, CommandPtr command) = 0;
};

// Hands each command to the receiver registered under its key; a command without a receiver
// is dropped.
class CommandsService {
public:
    CommandsService() = default;

    // Stores the receiver under its key, replacing an earlier one.
    void registerReceiver(std::shared_ptr<IReceiver> receiver);
    // The receiver of the key, or none.
    std::shared_ptr<IReceiver> getReceiver(const QString& key) const;

    // The view context of the last command executed.
    QWidget* context() const { return context_; }
    void setContext(QWidget* context) { context_ = context; }

    // Awaits the receiver of the command's key with the stored context; nothing without one.
    QCoro::Task<void> onReceiveCommand(CommandPtr command);

private:
    QWidget* context_ = nullptr;
    std::map<QString, std::shared_ptr<IReceiver>> receivers_;
};

}  // namespace zt
