#pragma once

#include "presentation/widgets/tradingwidget/ports/ChartCommandSink.h"
#include "presentation/widgets/tradingwidget/ports/ChartTradingSource.h"

namespace zt {

class BrokersServiceTrading;
class CommandsService;

// The broker service's trading side as the charts read it.
class ChartTradingPort final : public ChartTradingSource {
public:
    explicit ChartTradingPort(BrokersServiceTrading& trading) : trading_(trading) {}
    std::vector<PositionPtr> positions() const override;
    std::vector<OrderPtr> orders() const override;
    QCoro::Task<> refreshOrdersAndPositions() override;
    StreamSubscription subscribeToTradingUpdates(std::function<void()> callback) override;

private:
    BrokersServiceTrading& trading_;
};

// The commands service as the charts send to it: each chart command becomes the command of its
// key, handed to its receiver.
class ChartCommandsPort final : public ChartCommandSink {
public:
    explicit ChartCommandsPort(CommandsService& commands) : commands_(commands) {}
    QCoro::Task<> execute(ChartCommand command, QWidget* context) override;

private:
    CommandsService& commands_;
};

}  // namespace zt
