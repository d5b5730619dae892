/*
 * Command receivers, each matched to its command by the command's key. Cancel, close and delete
 * ask a yes/no question first and act only on a yes; replace hands the order and price straight to
 * the order editor. registerAllCommands registers all four receivers with the commands service
 * from the same dependencies.
 */
#include "commands/Receivers.h"

#include "commands/ClosePositionContent.h"
#include "commands/TradingActions.h"
#include "models/addin/ChartingSnapshot.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"

namespace zt {

namespace {

// Throws invalid_argument naming the key when the command is not of type T, so a receiver given a
// command of another kind fails instead of acting on it.
template <typename T>
std::shared_ptr<const T> payloadOf(const CommandPtr& command) {
    auto typed = std::dynamic_pointer_cast<const T>(command);
    if (!typed) throw std::invalid_argument("The command " + command->key().toStdString() + " has no payload of its kind");
    return typed;
}

}  // namespace

QString CancelOrderReceiver::key() const { return QLatin1String(CommandCancelOrder::commandKey); }

QCoro::Task<void> CancelOrderReceiver::execute(QWidget*, CommandPtr command) {
    const auto cancel = payloadOf<CommandCancelOrder>(command);
    // The dependencies are copied into the coroutine frame, so the steps after the dialog use this
    // copy rather than the receiver's member.
    CommandReceiversDependencies deps = deps_;
    YesNoDialogOptions options;
    options.text = LocalizedText(TextId::cancelThisOrder);
    // A false answer returns without cancelling the order.
    if (!co_await showYesNoDialog(deps.dialogs, QString(), std::move(options))) co_return;
    co_await deps.trading.cancelOrder(cancel->order);
}

QString ClosePositionReceiver::key() const { return QLatin1String(CommandClosePosition::commandKey); }

QCoro::Task<void> ClosePositionReceiver::execute(QWidget*, CommandPtr command) {
    const auto close = payloadOf<CommandClosePosition>(command);
    CommandReceiversDependencies deps = deps_;
    YesNoDialogOptions options;
    // The question gets a title and a custom body showing the position, instead of a plain text.
    options.content = new ClosePositionContent(close->position);
    options.yesTxt = LocalizedText(TextId::closeThePosition);
    options.noTxt = LocalizedText(TextId::cancel);
    if (!co_await showYesNoDialog(deps.dialogs, LocalizedText(TextId::closeThePositionQuestion), std::move(options)))
        co_return;
    co_await deps.trading.closePosition(close->position);
}

QString DeleteDrawingsReceiver::key() const { return QLatin1String(CommandDeleteDrawings::commandKey); }

QCoro::Task<void> DeleteDrawingsReceiver::execute(QWidget*, CommandPtr command) {
    const auto remove = payloadOf<CommandDeleteDrawings>(command);
    // An empty list returns before any question is asked.
    if (remove->drawings.empty()) co_return;
    CommandReceiversDependencies deps = deps_;
    YesNoDialogOptions options;
    options.text = LocalizedText(TextId::deleteDrawingQuestion);
    if (!co_await showYesNoDialog(deps.dialogs, QString(), std::move(options))) co_return;
    for (const DrawingCommandPtr& drawing : remove->drawings) {
        // Null entries are skipped.
        if (!drawing) continue;
        // A drawing no longer on a chart has nothing to delete it from.
        if (const std::shared_ptr<ChartingSnapshot> snapshot = drawing->snapshot())
            snapshot->executeAction(DrawingCommandAction{DrawingCommandActionType::delete_, drawing});
    }
}

QString ReplaceOrderReceiver::key() const { return QLatin1String(CommandReplaceOrder::commandKey); }

QCoro::Task<void> ReplaceOrderReceiver::execute(QWidget* context, CommandPtr command) {
    const auto replace = payloadOf<CommandReplaceOrder>(command);
    // Without an order editor the command does nothing.
    if (!deps_.editOrder) co_return;
    // Copied before the await, as the other receivers copy their dependencies.
    OrderEditor editOrder = deps_.editOrder;
    co_await editOrder(context, replace->order, replace->price);
}

void registerAllCommands(CommandsService& service, const CommandReceiversDependencies& dependencies) {
    service.registerReceiver(std::make_shared<DeleteDrawingsReceiver>(dependencies));
    service.registerReceiver(std::make_shared<ClosePositionReceiver>(dependencies));
    service.registerReceiver(std::make_shared<CancelOrderReceiver>(dependencies));
    service.registerReceiver(std::make_shared<ReplaceOrderReceiver>(dependencies));
}

}  // namespace zt
