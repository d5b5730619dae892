#pragma once

#include <gtest/gtest.h>

#include "models/instruments/InstrumentFeaturesRule.h"
#include "pages/workspace/charting/orderrequestpanel/NewOrderPanelState.h"
#include "services/brokers/BrokersService.h"
#include "services/brokers/BrokersTestSupport.h"
#include "support/AsyncTestSupport.h"

namespace zt::test {

using Action = InstrumentFeaturesAction;

// The broker service with the fake Binance connector connected, a spot account holding 1000
// USDT, and BTCUSDT at a bid and an ask of 100 with the rules below.
class OrderTicketFixture : public ::testing::Test {
protected:
    BrokersService brokers{{}};
    FakeConnector* binance = nullptr;
    std::shared_ptr<InstrumentFeaturesRule> rule = std::make_shared<InstrumentFeaturesRule>();
    InstrumentPtr btc;

    void SetUp() override {
        auto connector = std::make_unique<FakeConnector>("Binance");
        binance = connector.get();
        brokers.addConnector(std::move(connector));
        brokers.setup();
        binance->portfolios = {Portfolio{.name = "Spot", .id = "1", .balances = {{.asset = "USDT", .free = 1000}}}};
        rule->allowedActionsList = {Action::useBaseQuantity, Action::useQuoteQuantity, Action::supportTP,
                                    Action::supportSL, Action::supportTicks};
        rule->allowedOrderTypes = {OrderType::market, OrderType::limit, OrderType::stop, OrderType::stop_limit,
                                   OrderType::trailing_stop};
        rule->allowedTIFs = {OrderTimeInForce::GTC, OrderTimeInForce::IOC};
        rule->tickSize = 0.01;
        rule->quoteStepSize = 0.01;
        Ticker ticker = tickerOf("Binance", "BTCUSDT");
        ticker.baseAsset = "BTC";
        ticker.quoteAsset = "USDT";
        btc = std::make_shared<Instrument>(ticker, std::make_shared<TickerFeatures>(nullptr, rule));
        btc->stats.bid = 100;
        btc->stats.ask = 100;
        binance->instruments()->add(btc);
        await(brokers.connectBroker("Binance"));
        deliver();
    }

    // A started new-order ticket once its portfolio arrived, adapted as its first drawing does.
    std::shared_ptr<NewOrderPanelState> open(OrderSide side = OrderSide::buy) {
        auto state = NewOrderPanelState::create(brokers, btc, side);
        state->start();
        EXPECT_TRUE(pumpUntil([&] { return state->calculator().isSetup(); }));
        state->adaptOrderCalculator();
        return state;
    }

    // A working limit sell of 0.5 BTC at 95.
    OrderPtr workingLimit() const {
        OrderData data;
        data.ticker = btc->ticker();
        data.orderId = "42";
        data.status = OrderStatus::working;
        data.side = OrderSide::sell;
        data.orderType = OrderType::limit;
        data.origBaseQty = BigFloat::parse("0.5");
        data.limitPrice = BigFloat::parse("95");
        return std::make_shared<const Order>(data);
    }

    // Presses "Place Order" as the views do, and waits for the outcome.
    static void place(NewOrderPanelState& state) {
        state.placeOrder(300);
        state.executeOrder();
        pumpUntil([&] { return state.mode() != NewOrderPanelState::progressMode; });
    }
};

}  // namespace zt::test
