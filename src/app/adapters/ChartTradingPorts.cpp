/*
 * Two chart adapters. ChartTradingPort forwards position and order queries, the refresh and the
 * update subscription to the trading side. ChartCommandsPort maps a chart command's key to a
 * command object and runs it through the commands service, with the widget as context.
 */
#include "app/adapters/ChartTradingPorts.h"

#include "core/log/LogService.h"
#include "services/brokers/BrokersServiceTrading.h"
#include "services/commands/Command.h"
#include "services/commands/CommandsService.h"

namespace zt {

std::vector<PositionPtr> ChartTradingPort::positions() const { return trading_.positions(); }

std::vector<OrderPtr> ChartTradingPort::orders() const { return trading_.orders(); }

// This function returns the trading side's task itself and does not suspend.
QCoro::Task<> ChartTradingPort::refreshOrdersAndPositions() { return trading_.refreshOrdersAndPositions(); }

StreamSubscription ChartTradingPort::subscribeToTradingUpdates(std::function<void()> callback) {
    // The event payload is dropped, so on each update the chart reads positions and orders again.
    return trading_.subscribeToTradingUpdates([callback = std::move(callback)](const TradingEvent&) { callback(); });
}

QCoro::Task<> ChartCommandsPort::execute(ChartCommand command, QWidget* context) {
    CommandPtr sent;
    // The first matching key wins. A close-position command with no position matches nothing and
    // is logged as unknown.
    if (command.key == QLatin1String(ChartCommand::cancelOrderKey)) sent = std::make_shared<CommandCancelOrder>(command.order);
    else if (command.key == QLatin1String(ChartCommand::replaceOrderKey))
        sent = std::make_shared<CommandReplaceOrder>(command.order, command.price);
    else if (command.key == QLatin1String(ChartCommand::closePositionKey) && command.position)
        sent = std::make_shared<CommandClosePosition>(*command.position);
    else if (command.key == QLatin1String(ChartCommand::deleteDrawingKey))
        sent = std::make_shared<CommandDeleteDrawings>(command.drawings);
    // An unmatched command is logged and returns quietly: nothing is executed and no exception is
    // thrown.
    if (!sent) {
        LogService::error(QStringLiteral("Unknown chart command: ") + command.key, QStringLiteral("Chart command"));
        co_return;
    }
    co_await sent->execute(commands_, context);
}

}  // namespace zt
