#pragma once

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/math/BigFloat.h"
#include "services/commands/CommandsService.h"

namespace zt {

class DialogHostPort;
class TradingActions;

// The order-edit dialog of the order panel: shows the order with the new price when the broker
// service accepts editing it, else a "Warning" with the refusal; completes when it closes.
using OrderEditor = std::function<QCoro::Task<void>(QWidget* context, OrderPtr order, std::optional<BigFloat> price)>;

// What the four receivers work with.
struct CommandReceiversDependencies {
    TradingActions& trading;
    DialogHostPort& dialogs;
    OrderEditor editOrder;
};

// A receiver working through the shell's trading actions, dialogs and order editor.
class DependentReceiver : public IReceiver {
public:
    explicit DependentReceiver(CommandReceiversDependencies dependencies) : deps_(std::move(dependencies)) {}

protected:
    CommandReceiversDependencies deps_;
};

// "cancel_order": asks "Cancel this order?", then cancels.
class CancelOrderReceiver final : public DependentReceiver {
public:
    using DependentReceiver::DependentReceiver;
    QString key() const override;
    QCoro::Task<void> execute(QWidget* context, CommandPtr command) override;
};

// "close_position": asks "Close the position?" over the position's asset, average fill price
// and P&L, then closes it.
class ClosePositionReceiver final : public DependentReceiver {
public:
    using DependentReceiver::DependentReceiver;
    QString key() const override;
    QCoro::Task<void> execute(QWidget* context, CommandPtr command) override;
};

// "delete_drawing": asks once, then posts a delete action for each drawing on its chart.
class DeleteDrawingsReceiver final : public DependentReceiver {
public:
    using DependentReceiver::DependentReceiver;
    QString key() const override;
    QCoro::Task<void> execute(QWidget* context, CommandPtr command) override;
};

// "replace_order": the order-edit dialog with the new price.
class ReplaceOrderReceiver final : public DependentReceiver {
public:
    using DependentReceiver::DependentReceiver;
    QString key() const override;
    QCoro::Task<void> execute(QWidget* context, CommandPtr command) override;
};

// Registers, in this order, the delete-drawings, close-position, cancel-order and replace-order
// receivers.
void registerAllCommands(CommandsService& service, const CommandReceiversDependencies& dependencies);

}  // namespace zt
