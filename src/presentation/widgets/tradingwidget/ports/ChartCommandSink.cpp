/*
 * Builds the chart's commands: each factory sets the key of its kind and fills only the fields
 * that kind carries, leaving the rest empty or default.
 */
#include "presentation/widgets/tradingwidget/ports/ChartCommandSink.h"

namespace zt {

ChartCommand ChartCommand::cancelOrder(OrderPtr order) {
    ChartCommand command;
    command.key = cancelOrderKey;
    command.order = std::move(order);
    return command;
}

// An empty price is the default, which leaves the new price to whoever receives the command.
ChartCommand ChartCommand::replaceOrder(OrderPtr order, std::optional<BigFloat> price) {
    ChartCommand command;
    command.key = replaceOrderKey;
    command.order = std::move(order);
    command.price = std::move(price);
    return command;
}

ChartCommand ChartCommand::closePosition(PositionPtr position) {
    ChartCommand command;
    command.key = closePositionKey;
    command.position = std::move(position);
    return command;
}

ChartCommand ChartCommand::deleteDrawings(std::vector<DrawingCommandPtr> drawings) {
    ChartCommand command;
    command.key = deleteDrawingKey;
    command.drawings = std::move(drawings);
    return command;
}

}  // namespace zt
