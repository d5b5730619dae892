/*
 * Tests the order ticket's state object on its own, with no widgets. The object waits for the
 * broker's portfolio and then subscribes to ticker stats. From there it passes each edit to an
 * order calculator and turns the calculator's figures into display texts. The tests call state
 * methods directly, pump the Qt event loop, and check calculator() against values(). The fake
 * broker's gates hold a portfolio or execution result until the test releases it. That lets a
 * ticket be closed while a request is still pending. Every ticket must be created, then started,
 * and only edited once calculator().isSetup() holds.
 */
#include "OrderTicketFixture.h"

#include <QRegularExpression>

#include "core/log/LogService.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

using test::Action;
using test::deliver;
using test::pumpUntil;
using Unit = TargetPricetUnit;
// Positions inside a target's unitTexts, named after what the assertions below find there: the
// target price, its tick count, the profit amount and the share of the balance.
constexpr size_t price = 0, ticks = 1, amount = 2, share = 3;
// The take profit is the first entry of targets; the stop loss is read as targets[1].
constexpr size_t tp = 0;

class NewOrderPanelStateTest : public test::OrderTicketFixture {};

TEST_F(NewOrderPanelStateTest, WaitsForThePortfolioThenFollowsTheMarketUntilClosed) {
    // The gate keeps the portfolio request pending, so the ticket can be checked before any
    // portfolio has arrived.
    binance->portfolioGate.emplace();
    auto state = NewOrderPanelState::create(brokers, btc, OrderSide::buy);
    int redraws = 0;
    state->onRedraw = [&] { ++redraws; };
    state->start();
    QCoreApplication::processEvents();
    // Without a portfolio the calculator is not set up, the ask shows the "/" placeholder and no
    // ticker channel has been opened.
    EXPECT_FALSE(state->calculator().isSetup());
    EXPECT_EQ(state->values().askText, "/");
    EXPECT_TRUE(binance->tickerStats().channels().empty());

    binance->portfolioGate->complete(true);
    // Releasing the portfolio sets the calculator up, redraws once and opens exactly one ticker
    // stats channel.
    ASSERT_TRUE(pumpUntil([&] { return state->calculator().isSetup(); }));
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(state->values().askText, "100.0000 USDT");
    EXPECT_EQ(state->values().quantityText, "1");
    EXPECT_EQ(state->values().timeInForce, OrderTimeInForce::GTC);
    EXPECT_EQ(binance->tickerStats().channels().size(), 1u);

    btc->stats.ask = 101.5;
    btc->stats.bid = 101.25;
    // A stats notification only reaches the ticket once deliver() has run the queued updates.
    binance->tickerStats().notify(btc);
    deliver();
    EXPECT_EQ(state->values().askText, "101.500 USDT");
    EXPECT_EQ(state->values().bidText, "101.250 USDT");

    // Destroying the ticket must hand its ticker channel back.
    state.reset();
    EXPECT_TRUE(binance->tickerStats().channels().empty());
}

TEST_F(NewOrderPanelStateTest, APortfolioForAClosedTicketSubscribesNothing) {
    binance->portfolioGate.emplace();
    // The weak pointer shows the ticket really died while its portfolio request was still pending.
    std::weak_ptr<NewOrderPanelState> weak;
    {
        auto state = NewOrderPanelState::create(brokers, btc, OrderSide::buy);
        weak = state;
        state->start();
        QCoreApplication::processEvents();
    }
    binance->portfolioGate->complete(true);
    // Several event loop passes, so that any continuation queued by the completed request has run
    // before the check.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(weak.expired());
    // A portfolio that arrives after the ticket is gone must not open a channel that nobody would
    // ever close.
    EXPECT_TRUE(binance->tickerStats().channels().empty());
}

TEST_F(NewOrderPanelStateTest, AMissingOrFailingPortfolioEndsTheWaitWithAMessage) {
    // The temporary support folder captures the log text checked at the end.
    test::TempSupportFolder support;
    binance->portfolioError = "Account locked";
    auto failing = NewOrderPanelState::create(brokers, btc, OrderSide::buy);
    failing->start();
    // An error from the broker ends the wait and carries the broker's text; the calculator stays
    // unset.
    ASSERT_TRUE(pumpUntil([&] { return failing->portfolioProblem().has_value(); }));
    EXPECT_EQ(*failing->portfolioProblem(), "Account locked");
    EXPECT_FALSE(failing->calculator().isSetup());

    binance->portfolioError.reset();
    // Without a selected portfolio the problem is present but empty, which tells "no portfolio"
    // apart from an error; the log still names the cause.
    binance->selected.reset();
    auto none = NewOrderPanelState::create(brokers, btc, OrderSide::buy);
    none->start();
    ASSERT_TRUE(pumpUntil([&] { return none->portfolioProblem().has_value(); }));
    EXPECT_TRUE(none->portfolioProblem()->isEmpty());
    EXPECT_TRUE(support.logText().contains("Account locked"));
    EXPECT_TRUE(support.logText().contains("No portfolio for the order ticket"));
}

TEST_F(NewOrderPanelStateTest, TakeProfitAmountFollowsTheSideAndTheCalculatorRefusesALoss) {
    // With quantity 2 at the 100 ask, a 110 target makes (110 - 100) * 2 = 20, which is 2 % of the
    // 1000 USDT balance.
    auto state = open(OrderSide::buy);
    state->changedQuantity("2");
    state->changedTargetValue(TicketTarget::takeProfit, "110");
    state->switchTargetEnabled(TicketTarget::takeProfit);
    EXPECT_EQ(state->values().targets[tp].unitTexts[amount], "20");
    EXPECT_EQ(state->values().targets[tp].unitTexts[share], "2");
    EXPECT_TRUE(state->values().canPlace);

    // Selling turns the same target into (100 - 110) * 2 = -20, so the calculator refuses the
    // order with its message.
    state->switchOrderSide(OrderSide::sell);
    EXPECT_EQ(state->calculator().side(), OrderSide::sell);
    EXPECT_EQ(state->values().targets[tp].unitTexts[amount], "-20");
    EXPECT_FALSE(state->values().canPlace);
    EXPECT_EQ(state->calculator().message(), "Your profit must be greater than zero.");
}

TEST_F(NewOrderPanelStateTest, ASideAlreadyChosenStaysChosen) {
    auto state = open(OrderSide::buy);
    int redraws = 0;
    state->onRedraw = [&] { ++redraws; };
    // Choosing the side that is already chosen changes nothing and causes no redraw.
    state->switchOrderSide(OrderSide::buy);
    state->switchOrderSide(OrderSide::buy);
    EXPECT_EQ(state->calculator().side(), OrderSide::buy);
    EXPECT_EQ(redraws, 0);
    state->switchOrderSide(OrderSide::sell);
    EXPECT_EQ(state->calculator().side(), OrderSide::sell);
    // The features context follows the calculator's side.
    EXPECT_EQ(state->featuresContext().side, OrderSide::sell);
}

TEST_F(NewOrderPanelStateTest, AShareOfTheBalanceIsEnteredInPercent) {
    auto state = open();
    state->switchTargetEnabled(TicketTarget::takeProfit);
    // Starting from the target price, three presses pass through ticks and profit amount and stop
    // on the percent of the balance.
    for (int i = 0; i < 3; ++i) state->cycleTargetUnit(TicketTarget::takeProfit);
    ASSERT_EQ(state->calculator().takeProfit().unit(), Unit::profitPercentOfBalance);
    // The typed 2 is stored as the fraction 0.02 but shown back as 2.
    state->changedTargetValue(TicketTarget::takeProfit, "2");
    EXPECT_EQ(state->calculator().takeProfit().value(), BigFloat::parse("0.02"));
    EXPECT_EQ(state->values().targets[tp].mainText, "2");
    // 2 % of the 1000 USDT balance
    EXPECT_EQ(state->values().targets[tp].unitTexts[amount], "20");
    // 20 USDT of profit on the default quantity of 1 puts the target at 100 + 20 = 120.
    EXPECT_EQ(state->values().targets[tp].unitTexts[price], "120");
}

TEST_F(NewOrderPanelStateTest, TheUnitCycleSkipsWhatTheRulesAndTheOrderTypeLack) {
    // Whether the rule allows ticks, the order type, and the unit seen after each press of the
    // stop loss unit control.
    struct Case {
        bool ticks;
        OrderType type;
        std::vector<Unit> cycle;
    };
    // The cycle starts on the target price, and a unit the rule or order type lacks is skipped.
    // Without ticks it goes straight to the profit units. A trailing stop has no profit units, so
    // without ticks it never leaves the target price.
    const std::vector<Case> cases{
        {true, OrderType::market, {Unit::targetQuoteTick, Unit::profitQuoteAsset, Unit::profitPercentOfBalance, Unit::targetQuoteAsset}},
        {false, OrderType::limit, {Unit::profitQuoteAsset, Unit::profitPercentOfBalance, Unit::targetQuoteAsset, Unit::profitQuoteAsset}},
        {true, OrderType::trailing_stop, {Unit::targetQuoteTick, Unit::targetQuoteAsset, Unit::targetQuoteTick, Unit::targetQuoteAsset}},
        {false, OrderType::trailing_stop, {Unit::targetQuoteAsset, Unit::targetQuoteAsset, Unit::targetQuoteAsset, Unit::targetQuoteAsset}},
    };
    for (const Case& c : cases) {
        // The list is set again on each pass, because push_back would otherwise carry supportTicks
        // into the next case.
        rule->allowedActionsList = {Action::useBaseQuantity, Action::supportTP, Action::supportSL};
        if (c.ticks) rule->allowedActionsList.push_back(Action::supportTicks);
        auto state = open();
        state->switchOrderType(c.type);
        std::vector<Unit> seen;
        for (size_t i = 0; i < c.cycle.size(); ++i) {
            state->cycleTargetUnit(TicketTarget::stopLoss);
            seen.push_back(state->calculator().stopLoss().unit());
        }
        EXPECT_EQ(seen, c.cycle) << "ticks " << c.ticks << ", " << enumName(c.type);
        // A trailing stop shows no profit amount for the stop loss; the other types do.
        const bool figures = c.type != OrderType::trailing_stop;
        EXPECT_EQ(!state->values().targets[1].unitTexts[amount].isEmpty(), figures);
    }
}

TEST_F(NewOrderPanelStateTest, ATypeWithoutEntryPriceTakesProfitTargetsAsPrices) {
    auto state = open();
    state->changedQuantity("2");
    // Two presses go from the target price through ticks to the profit amount.
    state->cycleTargetUnit(TicketTarget::takeProfit);
    state->cycleTargetUnit(TicketTarget::takeProfit);
    ASSERT_EQ(state->calculator().takeProfit().unit(), Unit::profitQuoteAsset);
    state->changedTargetValue(TicketTarget::takeProfit, "30");
    state->switchTargetEnabled(TicketTarget::takeProfit);

    // A trailing stop has no entry price, so a profit target becomes a price: 30 of profit spread
    // over quantity 2 gives 15 above the 100 ask.
    state->switchOrderType(OrderType::trailing_stop);
    EXPECT_EQ(state->calculator().takeProfit().unit(), Unit::targetQuoteAsset);
    // 100 + 30 / 2
    EXPECT_EQ(state->calculator().takeProfit().value(), BigFloat::parse("115"));
    // The main text is read after updateValues(true), which refreshes the displayed values.
    state->updateValues(true);
    EXPECT_EQ(state->values().targets[tp].mainText, "115");
}

TEST_F(NewOrderPanelStateTest, StopLossOffUnticksTheLimitAndKeepsItsValue) {
    auto state = open();
    state->switchTargetEnabled(TicketTarget::stopLoss);
    state->switchTargetEnabled(TicketTarget::stopLossLimit);
    EXPECT_TRUE(state->isTargetOn(TicketTarget::stopLossLimit));
    state->changedTargetValue(TicketTarget::stopLoss, "80");

    // Switching the stop loss off also unticks its limit and sets the stop loss type back to a
    // plain stop.
    state->switchTargetEnabled(TicketTarget::stopLoss);
    EXPECT_FALSE(state->isTargetOn(TicketTarget::stopLoss));
    EXPECT_FALSE(state->isTargetOn(TicketTarget::stopLossLimit));
    EXPECT_EQ(state->calculator().stopLossType(), StopLossOrderType::stop);

    // Switching it on again restores the typed 80 but leaves the limit off.
    state->switchTargetEnabled(TicketTarget::stopLoss);
    EXPECT_TRUE(state->isTargetOn(TicketTarget::stopLoss));
    EXPECT_FALSE(state->isTargetOn(TicketTarget::stopLossLimit));
    EXPECT_EQ(state->calculator().stopLoss().value(), BigFloat::parse("80"));
    EXPECT_EQ(state->values().targets[1].mainText, "80");
}

TEST_F(NewOrderPanelStateTest, OnlyQuoteQuantitiesSwitchTheUnitAtTheSidesPrice) {
    // When only quote quantities are allowed, the default quantity of 1 is shown in USDT at the
    // side's own price: the 100 ask for a buy and the 99 bid for a sell.
    rule->allowedActionsList = {Action::useQuoteQuantity};
    btc->stats.bid = 99;
    for (auto [side, expected] : {std::pair{OrderSide::buy, "100"}, std::pair{OrderSide::sell, "99"}}) {
        auto state = open(side);
        EXPECT_EQ(state->calculator().quantity().unit(), QuantityUnit::quoteCurrency);
        EXPECT_EQ(state->values().quantityText, expected);
    }
    // An empty action list also starts the quantity in the quote currency.
    rule->allowedActionsList = {};
    auto neither = open();
    EXPECT_EQ(neither->calculator().quantity().unit(), QuantityUnit::quoteCurrency);
}

TEST_F(NewOrderPanelStateTest, TheTrailingAmountRestartsAtZeroAndTakesPercentAsAFraction) {
    auto state = open();
    state->switchOrderType(OrderType::trailing_stop);
    state->changedTrailingStopType(OrderTrailingStopType::Price);
    state->changedTrailingStop("2.5");
    EXPECT_EQ(state->calculator().trailingAmount(), BigFloat::parse("2.5"));
    // Changing the trailing type drops the earlier amount, so a price of 2.5 is never read as 2.5
    // %.
    state->changedTrailingStopType(OrderTrailingStopType::Percent);
    EXPECT_EQ(state->calculator().trailingAmount(), BigFloat::zero());
    EXPECT_EQ(state->values().trailingAmountText, "0%");
    // A typed 1.5 percent is stored as 0.015 and shown back with its percent sign.
    state->changedTrailingStop("1.5");
    EXPECT_EQ(state->calculator().trailingAmount(), BigFloat::parse("0.015"));
    EXPECT_EQ(state->values().trailingAmountText, "1.5%");
}

TEST_F(NewOrderPanelStateTest, MarketToLimitTakesTheFirstTimeInForceOfLimitOrders) {
    auto state = open();
    // IOC is chosen while the order is a market order.
    state->changedTimeInForce(OrderTimeInForce::IOC);
    EXPECT_EQ(state->values().timeInForce, OrderTimeInForce::IOC);
    // A limit order takes the first time in force the rule allows, here GTC, instead of keeping
    // IOC.
    state->switchOrderType(OrderType::limit);
    EXPECT_EQ(state->calculator().timeInForce(), OrderTimeInForce::GTC);
    EXPECT_EQ(state->values().timeInForce, OrderTimeInForce::GTC);
    // With no allowed times in force, adapting the calculator clears it to nullopt.
    rule->allowedTIFs = {};
    state->adaptOrderCalculator();
    EXPECT_EQ(state->calculator().timeInForce(), std::nullopt);
}

TEST_F(NewOrderPanelStateTest, PlacingSucceedsOrFailsAndBackKeepsEveryValue) {
    auto state = open();
    state->changedQuantity("0.25");
    state->switchOrderType(OrderType::limit);
    state->changedLimit("98.5");
    state->switchTargetEnabled(TicketTarget::takeProfit);
    // The fixture's place() helper runs the placement through to a result mode.
    place(*state);
    ASSERT_EQ(state->mode(), NewOrderPanelState::successMode);
    ASSERT_EQ(binance->executed.size(), 1u);
    EXPECT_EQ(binance->executed[0]->baseQuantity(), BigFloat::parse("0.25"));
    // The take profit keeps its distance from the new limit price.
    EXPECT_EQ(binance->executed[0]->takeProfitPrice(), BigFloat::parse("108.5"));

    auto again = open();
    again->changedQuantity("0.5");
    again->switchTargetEnabled(TicketTarget::stopLoss);
    binance->refusal = "Insufficient balance";
    // A refusal from the broker leads to failure mode and shows the broker's text as it was sent.
    place(*again);
    ASSERT_EQ(again->mode(), NewOrderPanelState::failureMode);
    EXPECT_EQ(again->failureMessage(), "Insufficient balance");
    // Going back shows the form again with the quantity and the stop loss unchanged; the refused
    // order was never counted as executed.
    again->backToOrderPanel();
    EXPECT_EQ(again->mode(), NewOrderPanelState::formMode);
    EXPECT_EQ(again->values().quantityText, "0.5");
    EXPECT_TRUE(again->isTargetOn(TicketTarget::stopLoss));
    EXPECT_EQ(binance->executed.size(), 1u);

    // Another press starts a new placement.
    binance->refusal.reset();
    place(*again);
    EXPECT_EQ(again->mode(), NewOrderPanelState::successMode);
    EXPECT_EQ(binance->executed.size(), 2u);
}

TEST_F(NewOrderPanelStateTest, AnErrorOtherThanAServerRefusalShowsTheFailureAndOneLogLine) {
    test::TempSupportFolder support;
    // A transport error, unlike a server refusal, is logged, and the count below requires exactly
    // one log line for it.
    binance->otherError = "stream reset by peer";
    auto state = open();
    place(*state);
    ASSERT_EQ(state->mode(), NewOrderPanelState::failureMode);
    EXPECT_EQ(state->failureMessage(), "stream reset by peer");
    EXPECT_EQ(support.logText().count("stream reset by peer"), 1);
}

TEST_F(NewOrderPanelStateTest, AResultForAClosedTicketIsDropped) {
    test::TempSupportFolder support;
    // The execute gate keeps the broker call pending, so the ticket can be destroyed before its
    // result comes back.
    binance->executeGate.emplace();
    auto state = open();
    state->placeOrder(300);
    state->executeOrder();
    std::weak_ptr<NewOrderPanelState> weak = state;
    state.reset();
    binance->executeGate->complete(true);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(weak.expired());
    // The broker still received the order, but the late result must not touch the dead ticket or
    // log anything about it.
    EXPECT_EQ(binance->executed.size(), 1u);
    EXPECT_FALSE(support.logText().contains("owner"));
}

TEST_F(NewOrderPanelStateTest, QuantitiesShowAndReachTheBrokerExactly) {
    // The expected display texts come from big.js toFixed, run in Node, so they match the way that
    // library writes the two quantities.
    const QString bigJs = test::npmDir() + "/node_modules/big.js";
    const QString script = QStringLiteral("const Big = require('%1');"
                                          "for (const q of ['1234567', '0.0000001']) console.log(new Big(q).toFixed());")
                               .arg(bigJs);
    const QStringList expected = QString::fromUtf8(test::runNode({"-e", script})).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), 2);
    // Without a base step size the quantity is not rounded, so the typed value should reach the
    // broker unchanged.
    rule->baseStepSize.reset();
    const QStringList typed{"1234567", "0.0000001"};
    for (int i = 0; i < typed.size(); ++i) {
        auto state = open();
        state->changedQuantity(typed[i]);
        EXPECT_EQ(state->values().quantityText, expected[i]);
        place(*state);
        ASSERT_EQ(binance->executed.size(), size_t(i + 1));
        // The string comparison and the equality check each have to hold for the quantity the
        // broker received.
        EXPECT_EQ(binance->executed.back()->baseQuantity()->toString(),
                  BigFloat::parse(typed[i].toStdString()).toString());
        EXPECT_TRUE(*binance->executed.back()->baseQuantity() == BigFloat::parse(typed[i].toStdString()));
    }
}

// A broker may send any exponent: the quantity text stays as short as the shared number writers
// keep theirs, and the ticket opens at once.
TEST_F(NewOrderPanelStateTest, AQuantityOfAnyExponentShowsAsAShortText) {
    // Tiny exponents print as 0, the huge one keeps its exponent form, and moderate ones are
    // written out in full; every text stays under 40 characters.
    const std::pair<const char*, const char*> cases[] = {
        {"1e-100000000", "0"},         {"-1e-100000000", "0"},
        {"1e+100000000", "1e+100000000"}, {"-2.5e-8", "-0.000000025"},
        {"1e21", "1000000000000000000000"}, {"1234567.5", "1234567.5"},
    };
    for (const auto& [value, expected] : cases) {
        const QString text = plainDecimalText(BigFloat::parse(value));
        ASSERT_LT(text.size(), 40) << value;
        EXPECT_EQ(text, expected) << value;
    }
    // A replace ticket built from an order with a vanishing quantity must still set up and show 0.
    OrderData order = workingLimit()->data();
    order.origBaseQty = BigFloat::parse("1e-100000000");
    auto state = NewOrderPanelState::createReplace(brokers, btc, std::make_shared<const Order>(std::move(order)),
                                                   std::nullopt);
    state->start();
    ASSERT_TRUE(pumpUntil([&] { return state->calculator().isSetup(); }));
    state->adaptOrderCalculator();
    ASSERT_LT(state->values().quantityText.size(), 40);
    EXPECT_EQ(state->values().quantityText, "0");
}

TEST_F(NewOrderPanelStateTest, AQuoteQuantityWithoutMarketPriceSendsNothing) {
    // With a zero bid and ask there is no market price to convert a quote quantity with.
    btc->stats.bid = 0;
    btc->stats.ask = 0;
    auto state = open();
    // The first swap goes from base to quote.
    state->swapQuantityUnit();
    ASSERT_EQ(state->calculator().quantity().unit(), QuantityUnit::quoteCurrency);
    state->changedQuantity("50");
    // Back to base would need a price: the unit stays.
    state->swapQuantityUnit();
    EXPECT_EQ(state->calculator().quantity().unit(), QuantityUnit::quoteCurrency);
    EXPECT_EQ(state->values().quantityText, "50");
    EXPECT_FALSE(state->values().canPlace);
    // Pressed anyway (the button was drawn before): the final check sends it back to the form.
    state->placeOrder(300);
    state->executeOrder();
    EXPECT_EQ(state->mode(), NewOrderPanelState::formMode);
    EXPECT_EQ(state->calculator().message(), OrderCalculatorMessages::unpricedQuantity);
    EXPECT_TRUE(binance->executed.empty());
}

TEST_F(NewOrderPanelStateTest, AReplaceTicketChangesNeitherSideNorTypeAndReplacesTheOrder) {
    // The rule must allow cancel-replace for an existing order to be edited.
    rule->allowedActionsList.push_back(Action::supportCancelReplace);
    // The edit ticket opens on the working limit order with 97 as its new limit price.
    auto state = NewOrderPanelState::createReplace(brokers, btc, workingLimit(), BigFloat::parse("97"));
    state->start();
    ASSERT_TRUE(pumpUntil([&] { return state->calculator().isSetup(); }));
    state->adaptOrderCalculator();
    EXPECT_TRUE(state->isEditionMode());
    EXPECT_EQ(state->calculator().limitPrice(), BigFloat::parse("97"));
    // In edit mode the side, the type and the take profit are fixed, so these three calls have no
    // effect.
    state->switchOrderSide(OrderSide::buy);
    state->switchOrderType(OrderType::market);
    state->switchTargetEnabled(TicketTarget::takeProfit);
    EXPECT_EQ(state->calculator().side(), OrderSide::sell);
    EXPECT_EQ(state->calculator().orderType(), OrderType::limit);
    EXPECT_FALSE(state->calculator().takeProfitEnabled());
    EXPECT_TRUE(state->values().targets[tp].mainText.isEmpty());
    // The quantity comes from the working order.
    EXPECT_EQ(state->values().quantityText, "0.5");
    place(*state);
    EXPECT_EQ(state->mode(), NewOrderPanelState::successMode);
    // Placing replaces the existing order rather than executing a new one.
    ASSERT_EQ(binance->replaced.size(), 1u);
    EXPECT_EQ(binance->replaced[0].first->orderId(), "42");
}

}  // namespace
}  // namespace zt
