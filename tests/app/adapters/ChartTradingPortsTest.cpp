/*
 * Drives a TradingWidget whose fake trading source holds one buy limit order. The test drags that
 * order's label on the main chart and checks what comes out: ChartCommandsPort must turn the drag
 * into a CommandReplaceOrder for the same order, carrying a price, and deliver it to the receiver
 * registered under "replace_order". RecordingReceiver just stores each command handed to it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>

#include "app/adapters/ChartTradingPorts.h"
#include "presentation/PresentationFakes.h"
#include "presentation/widgets/tradingwidget/ChartViewFixture.h"
#include "presentation/widgets/tradingwidget/ordersengine/OrdersEngine.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidget.h"
#include "services/commands/Command.h"
#include "services/commands/CommandsService.h"
#include "support/FakeClock.h"

namespace zt {
namespace {

// The receiver of one key, recording what reaches it.
class RecordingReceiver final : public IReceiver {
public:
    explicit RecordingReceiver(QString key) : key_(std::move(key)) {}
    std::vector<CommandPtr> received;
    QString key() const override { return key_; }
    // The receiver ignores the widget and finishes at once, so a command counts as received as
    // soon as execute is called.
    QCoro::Task<void> execute(QWidget*, CommandPtr command) override {
        received.push_back(std::move(command));
        co_return;
    }

private:
    QString key_;
};

TEST(ChartCommandsPort, AnOrderLabelDraggedOnAChartReachesTheReplaceOrderReceiver) {
    test::ChartFixture data(test::wavyBars());
    const Ticker& ticker = data.chart->currentInstrument()->ticker();
    test::FakeTradingSource trading;
    trading.orderList = {test::limitOrder(ticker, OrderSide::buy, "86")};
    CommandsService commands;
    auto receiver = std::make_shared<RecordingReceiver>(QStringLiteral("replace_order"));
    commands.registerReceiver(receiver);
    // The widget sees only the port through services.commands, so the test exercises the port's
    // route into CommandsService.
    ChartCommandsPort port(commands);
    ChartServices services;
    services.trading = &trading;
    services.commands = &port;

    test::ScopedWindow window(true, AppLocalizations::english());
    window.scope->resize(900, 520);
    // The widget gets a fake clock, so timed steps advance only when the test calls advance.
    const auto clock = std::make_shared<test::FakeClock>();
    auto* view = new TradingWidget(nullptr, data.controller, services, clock);
    window.scope->setContent(view);
    window.show();
    QApplication::processEvents();
    // Painting first lays out the order boxes, so zone1 has a real position before it is read.
    view->grab();
    SubWindowWidget& main = *view->desktopChart()->subWindows().front();
    const QPointF start = view->state().ordersEngine->orderBoxes()[0]->zone1.center();
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, main.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&main, &event);
    };
    // The pointer hovers over the label before the press, as a real drag would.
    send(QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Four moves, at dy 4, 15, 26 and 37, each followed by a repaint.
    for (int dy = 4; dy <= 37; dy += 11) {
        send(QEvent::MouseMove, start + QPointF(0, dy), Qt::NoButton, Qt::LeftButton);
        view->grab();
    }
    send(QEvent::MouseButtonRelease, start + QPointF(0, 37), Qt::LeftButton, Qt::NoButton);
    // Execution may be queued, so events are pumped until the receiver has something.
    ASSERT_TRUE(test::pumpUntil([&] { return !receiver->received.empty(); }));
    const auto replace = std::dynamic_pointer_cast<const CommandReplaceOrder>(receiver->received[0]);
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->order, trading.orderList[0]);
    EXPECT_TRUE(replace->price.has_value());
    clock->advance(std::chrono::milliseconds(300));  // the pan's end settles
}

}  // namespace
}  // namespace zt
