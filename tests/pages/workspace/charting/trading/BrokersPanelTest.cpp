#include "TradingPanelsFixture.h"

#include "presentation/widgets/clickable_item/ClickableItem.h"

#include <QMouseEvent>

namespace zt {
namespace {

using test::TradingPanelsFixture;

const QStringList kBalanceColumns{"ASSET", "TOTAL", "FREE", "LOCKED", "% FREE", "% LOCKED"};

Portfolio brokersAccount(const QString& id, std::vector<Balance> balances) {
    return Portfolio{.name = "Account " + id, .id = id, .balances = std::move(balances)};
}

TEST(BrokersPanel, CardsConnectThroughTheApplicationAndShowTheBalances) {
    TradingPanelsFixture f;
    f.alpaca->portfolios = {brokersAccount("1", {{.asset = "BTC", .free = 3, .locked = 1},
                                          {.asset = "USD", .free = 0, .locked = 0},
                                          {.asset = "ETH", .free = 1.5, .locked = 0}}),
                            brokersAccount("2", {{.asset = "EUR", .free = 10}})};
    auto* panel = f.show(new BrokersPanel(f.services));
    ASSERT_TRUE(panel->showsCards());
    ASSERT_EQ(panel->cards().size(), 2u);
    EXPECT_EQ(panel->cards()[0]->brokerId(), "Alpaca");
    EXPECT_EQ(panel->cards()[1]->brokerId(), "Coinbase");

    // A press and a release on the card, as the mouse gives them.
    BrokerCardView* card = panel->cards()[0];
    const QPointF at = QRectF(card->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, card->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, card->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(card, &press);
    QApplication::sendEvent(card, &release);
    ASSERT_TRUE(test::pumpUntil([&] { return !panel->showsCards() && !panel->isLoading(); }));
    EXPECT_EQ(f.selected, std::vector<QString>{"Alpaca"});
    EXPECT_EQ(panel->loadsStarted(), 1) << "one load when the broker connects";
    ASSERT_TRUE(panel->selectedAccount());
    EXPECT_EQ(panel->selectedAccount()->id, "1");
    EXPECT_EQ(panel->accountsDropdown()->text(), "Account 1");
    // Descending by asset at first.
    const std::vector<QStringList> expected{{"USD", "0", "0", "0", "0%", "0%"},
                                            {"ETH", "1.5", "1.5", "0", "100%", "0%"},
                                            {"BTC", "4", "3", "1", "75%", "25%"}};
    EXPECT_EQ(test::shownTexts(panel, kBalanceColumns), expected);
}

TEST(BrokersPanel, ChoosingAnAccountSwitchesTheBrokerAndLoadsOnce) {
    TradingPanelsFixture f;
    f.alpaca->portfolios = {brokersAccount("1", {{.asset = "BTC", .free = 1}}), brokersAccount("2", {{.asset = "EUR", .free = 10}})};
    f.connectAlpaca();
    auto* panel = f.show(new BrokersPanel(f.services));
    ASSERT_TRUE(test::pumpUntil([&] { return !panel->isLoading(); }));
    EXPECT_EQ(panel->loadsStarted(), 1) << "one load when the panel opens on a connected broker";
    ASSERT_EQ(panel->accounts().size(), 2u);

    panel->chooseAccount(panel->accounts()[1]);
    ASSERT_TRUE(test::pumpUntil([&] { return panel->selectedAccount() && panel->selectedAccount()->id == "2"; }));
    EXPECT_EQ(f.alpaca->log->back(), "setPortfolio 2 Alpaca");
    EXPECT_EQ(panel->loadsStarted(), 2);
    EXPECT_EQ(test::shownTexts(panel, {"ASSET"}), std::vector<QStringList>{{"EUR"}});
    // Redraws start no load.
    panel->update();
    TradingPanelsFixture::settle();
    EXPECT_EQ(panel->loadsStarted(), 2);

    // An account chosen elsewhere shows here too; the same one again reloads nothing.
    test::await(f.brokers.setPortfolio(panel->accounts()[0]));
    ASSERT_TRUE(test::pumpUntil([&] { return panel->selectedAccount() && panel->selectedAccount()->id == "1"; }));
    EXPECT_EQ(test::shownTexts(panel, {"ASSET"}), std::vector<QStringList>{{"BTC"}});
    test::await(f.brokers.setPortfolio(panel->accounts()[0]));
    TradingPanelsFixture::settle();
    EXPECT_EQ(panel->loadsStarted(), 3);
}

TEST(BrokersPanel, DisconnectPostsOneTimeframeChangeAndShowsTheCards) {
    TradingPanelsFixture f;
    f.alpaca->portfolios = {brokersAccount("1", {{.asset = "BTC", .free = 1}})};
    f.connectAlpaca();
    auto* panel = f.show(new BrokersPanel(f.services));
    ASSERT_TRUE(test::pumpUntil([&] { return !panel->isLoading(); }));
    ASSERT_TRUE(panel->disconnectButton());
    QTest::mouseClick(panel->disconnectButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return panel->showsCards(); }));
    EXPECT_FALSE(f.brokers.currentConnector());
    ASSERT_EQ(f.sink->events.size(), 1u);
    EXPECT_EQ(f.sink->events[0].type, RepositoryEventType::timeframeChanged);
    EXPECT_FALSE(f.sink->events[0].chartingContext);
}

TEST(BrokersPanel, AFailedLoadShowsItsTextAndNoAccountShowsNoBalances) {
    TradingPanelsFixture f;
    f.alpaca->portfolios = {brokersAccount("1", {{.asset = "BTC", .free = 1}})};
    f.connectAlpaca();
    f.alpaca->portfolioError = QStringLiteral("The broker is away");
    auto* panel = f.show(new BrokersPanel(f.services));
    ASSERT_TRUE(test::pumpUntil([&] { return !panel->failureText().isEmpty(); }));
    EXPECT_EQ(panel->failureText(), "The broker is away");
    EXPECT_FALSE(panel->isLoading());
    EXPECT_FALSE(panel->balancesTable()->isVisible());

    // The broker reports no selected account: the account view, without balances.
    f.alpaca->portfolioError.reset();
    f.alpaca->selected.reset();
    panel->loadPortfolios();
    ASSERT_TRUE(test::pumpUntil([&] { return !panel->isLoading(); }));
    EXPECT_EQ(panel->failureText(), "");
    EXPECT_FALSE(panel->showsCards());
    EXPECT_TRUE(panel->disconnectButton()->isVisible());
    EXPECT_FALSE(panel->balancesTable()->isVisible());
}

TEST(BrokersPanel, OverlappingLoadsShowTheLaterStartedOne) {
    TradingPanelsFixture f;
    f.alpaca->portfolios = {brokersAccount("1", {{.asset = "BTC", .free = 1}}), brokersAccount("2", {{.asset = "EUR", .free = 1}})};
    f.connectAlpaca();
    f.alpaca->portfolioGate.emplace();
    auto* panel = f.show(new BrokersPanel(f.services));
    EXPECT_TRUE(panel->isLoading());
    // The first load waits at the broker; the account changes and a second load starts and
    // ends first with account 2. When the first ends (also answering 2 now), nothing older wins.
    Completer<bool> first = *f.alpaca->portfolioGate;
    f.alpaca->portfolioGate.emplace();
    f.alpaca->portfolioGate->complete(true);
    f.alpaca->selected = f.alpaca->portfolios[1];
    panel->loadPortfolios();
    ASSERT_TRUE(test::pumpUntil([&] { return !panel->isLoading(); }));
    ASSERT_TRUE(panel->selectedAccount());
    EXPECT_EQ(panel->selectedAccount()->id, "2");
    // The first load ends last, with the account the broker holds by then: it is dropped.
    f.alpaca->selected = f.alpaca->portfolios[0];
    first.complete(true);
    TradingPanelsFixture::settle();
    EXPECT_EQ(panel->selectedAccount()->id, "2");
    EXPECT_EQ(test::shownTexts(panel, {"ASSET"}), std::vector<QStringList>{{"EUR"}});
}

}  // namespace
}  // namespace zt
