/*
 * Tests the brokers panel: the broker cards it shows while no broker is connected, and the account
 * view with its accounts dropdown and balances table once one is. Each test builds a
 * TradingPanelsFixture, gives its fake Alpaca connector portfolios, errors or gates, and may
 * connect it before showing the panel with f.show. The panel's loads finish asynchronously, so
 * every check that follows a load or a click first runs the Qt event loop through test::pumpUntil
 * or TradingPanelsFixture::settle. Balance rows are read back as displayed cell texts through
 * test::shownTexts, one list per row in the order of the column ids it is given.
 */
#include "TradingPanelsFixture.h"

#include "pages/workspace/charting/trading/TradingPanelTexts.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"

#include <QMouseEvent>

namespace zt {
namespace {

using test::TradingPanelsFixture;

// Column ids whose cell texts shownTexts reads for each balance row; the expected rows below list
// their texts in this same order.
const QStringList kBalanceColumns{"ASSET", "TOTAL", "FREE", "LOCKED", "% FREE", "% LOCKED"};

// Builds a portfolio named "Account " plus the id, so choosing id "1" shows "Account 1" in the
// accounts dropdown.
Portfolio brokersAccount(const QString& id, std::vector<Balance> balances) {
    return Portfolio{.name = "Account " + id, .id = id, .balances = std::move(balances)};
}

TEST(BrokersPanel, CardsConnectThroughTheApplicationAndShowTheBalances) {
    TradingPanelsFixture f;
    // Account 1's balances yield the derived columns traced below: BTC with 3 free and 1 locked
    // totals 4, which is 75% free and 25% locked; USD with a zero total shows 0% for both shares.
    f.alpaca->portfolios = {brokersAccount("1", {{.asset = "BTC", .free = 3, .locked = 1},
                                          {.asset = "USD", .free = 0, .locked = 0},
                                          {.asset = "ETH", .free = 1.5, .locked = 0}}),
                            brokersAccount("2", {{.asset = "EUR", .free = 10}})};
    // No broker is connected yet, so the panel opens on the cards, with the fixture's Alpaca card
    // before its Coinbase card.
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
    // Both the broker selection and the portfolio load that follows it finish asynchronously, so
    // the test waits for the account view with no load running.
    ASSERT_TRUE(test::pumpUntil([&] { return !panel->showsCards() && !panel->isLoading(); }));
    // The fixture records each broker id the panel hands to its selection callback: one click
    // gives one entry.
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

// Without an account service, the cards of the brokers that sign in through it say so and take
// no click, in every language and whole; a broker reached by API key still connects.
TEST(BrokersPanel, WithoutAnAccountServiceTheOAuth2CardsSaySoAndTakeNoClick) {
    // Each localization runs the whole scenario with a fresh fixture; SCOPED_TRACE tags any
    // failure with that language's code.
    for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french(), &AppLocalizations::spanish()}) {
        SCOPED_TRACE(texts->languageCode().toStdString());
        TradingPanelsFixture f(true, *texts);
        // A brokers service of the test's own, built from three fake connectors, replaces the
        // fixture's; Binance alone is reached without the account service.
        BrokersService brokers{{}};
        for (const char* id : {"Binance", "Coinbase", "Alpaca"}) {
            auto connector = std::make_unique<test::FakeConnector>(QString::fromLatin1(id));
            connector->throughAccountService = QLatin1String(id) != QLatin1String("Binance");
            connector->portfolios = {brokersAccount("1", {{.asset = "BTC", .free = 1}})};
            brokers.addConnector(std::move(connector));
        }
        brokers.setup();
        std::vector<QString> selected;
        f.services.brokers = &brokers;
        // With the account service switched off, only a connector that does not go through it may
        // be chosen.
        f.services.accountService = false;
        // Records the chosen id, then connects and notifies, so an accepted click takes the panel
        // from the cards to the account view.
        f.services.selectBrokerConnector = [&](QString id) -> QCoro::Task<void> {
            selected.push_back(id);
            co_await brokers.connectBroker(id);
            brokers.notifyConnected();
        };
        auto* panel = f.show(new BrokersPanel(f.services));
        ASSERT_EQ(panel->cards().size(), 3u);
        const QString caption = tradingText(TradingPanelTexts::noAccountService, panel);
        for (BrokerCardView* card : panel->cards()) {
            const bool oauth2 = card->brokerId() != QLatin1String("Binance");
            EXPECT_EQ(card->isAvailable(), !oauth2) << card->brokerId().toStdString();
            EXPECT_EQ(card->caption(), oauth2 ? caption : QString());
            if (!oauth2) continue;
            EXPECT_EQ(card->reason(), tradingText(TradingPanelTexts::needsAccountService, panel).arg(card->brokerId()));
            // The name and the reason under it, wrapped where one line does not hold it, show whole.
            const QRect box = card->textBox();
            // The caption is drawn at captionSize, so its wrapped bounds are measured in that
            // font, within the text box's width and a height of 1000 that no caption reaches.
            const QFont font = ThemeManager::defaultTextStyle().withSize(BrokerCardView::captionSize).font();
            const QRect caption = QFontMetrics(font).boundingRect(QRect(0, 0, box.width(), 1000),
                                                                  Qt::AlignHCenter | Qt::TextWordWrap, card->caption());
            EXPECT_LE(caption.width(), box.width());
            // One line of the default font holds the broker name, so that line plus the wrapped
            // caption must fit in the box's height.
            EXPECT_LE(QFontMetrics(ThemeManager::defaultTextStyle().font()).height() + caption.height(), box.height());
            // The text box must end at least 3 pixels above the card's bottom edge.
            EXPECT_LE(box.bottom(), card->height() - 3);
            // Each of these clicks lands on an unavailable card; whether any got through is
            // checked after the loop.
            QTest::mouseClick(card, Qt::LeftButton);
        }
        // A predicate that never holds just runs the event loop until pumpUntil's limit of 50,
        // giving a wrongly accepted click time to reach the callback.
        test::pumpUntil([] { return false; }, 50);
        EXPECT_TRUE(selected.empty());
        EXPECT_TRUE(panel->showsCards());

        // Card 0 is Binance, the connector added first, which needs no account service and so
        // connects.
        QTest::mouseClick(panel->cards()[0], Qt::LeftButton);
        ASSERT_TRUE(test::pumpUntil([&] { return !panel->showsCards() && !panel->isLoading(); }));
        EXPECT_EQ(selected, std::vector<QString>{"Binance"});
    }
}

TEST(BrokersPanel, ChoosingAnAccountSwitchesTheBrokerAndLoadsOnce) {
    TradingPanelsFixture f;
    f.alpaca->portfolios = {brokersAccount("1", {{.asset = "BTC", .free = 1}}), brokersAccount("2", {{.asset = "EUR", .free = 10}})};
    f.connectAlpaca();
    auto* panel = f.show(new BrokersPanel(f.services));
    // The panel opens on an already connected Alpaca, so the first load starts without any click.
    ASSERT_TRUE(test::pumpUntil([&] { return !panel->isLoading(); }));
    EXPECT_EQ(panel->loadsStarted(), 1) << "one load when the panel opens on a connected broker";
    ASSERT_EQ(panel->accounts().size(), 2u);

    // Choosing account 2 makes the fake connector log the setPortfolio call and starts a second
    // load.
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
    // Three loads in all: the opening one, the choice made in the panel and the change to account
    // 1 made through the service; the repeated call added none.
    EXPECT_EQ(panel->loadsStarted(), 3);
}

TEST(BrokersPanel, DisconnectPostsOneTimeframeChangeAndShowsTheCards) {
    TradingPanelsFixture f;
    f.alpaca->portfolios = {brokersAccount("1", {{.asset = "BTC", .free = 1}})};
    f.connectAlpaca();
    auto* panel = f.show(new BrokersPanel(f.services));
    ASSERT_TRUE(test::pumpUntil([&] { return !panel->isLoading(); }));
    ASSERT_TRUE(panel->disconnectButton());
    // Disconnecting must bring back the cards, leave the service without a current connector and
    // post exactly one event.
    QTest::mouseClick(panel->disconnectButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return panel->showsCards(); }));
    EXPECT_FALSE(f.brokers.currentConnector());
    ASSERT_EQ(f.sink->events.size(), 1u);
    EXPECT_EQ(f.sink->events[0].type, RepositoryEventType::timeframeChanged);
    // That one event is a timeframe change that carries no charting context.
    EXPECT_FALSE(f.sink->events[0].chartingContext);
}

TEST(BrokersPanel, AFailedLoadShowsItsTextAndNoAccountShowsNoBalances) {
    TradingPanelsFixture f;
    f.alpaca->portfolios = {brokersAccount("1", {{.asset = "BTC", .free = 1}})};
    f.connectAlpaca();
    f.alpaca->portfolioError = QStringLiteral("The broker is away");
    auto* panel = f.show(new BrokersPanel(f.services));
    // A failed load ends with the broker's error text shown, no load running and the balances
    // table hidden.
    ASSERT_TRUE(test::pumpUntil([&] { return !panel->failureText().isEmpty(); }));
    EXPECT_EQ(panel->failureText(), "The broker is away");
    EXPECT_FALSE(panel->isLoading());
    EXPECT_FALSE(panel->balancesTable()->isVisible());

    // The broker reports no selected account: the account view, without balances.
    f.alpaca->portfolioError.reset();
    // With no error and no selected account, the load succeeds but has nothing to list.
    f.alpaca->selected.reset();
    // The retry is started by calling loadPortfolios directly, with no broker event behind it.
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
    // While the gate is set, each portfolio load waits at the fake broker until the gate is
    // completed.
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
    // Account 1, which the older load answers with, must replace neither account 2 nor its EUR
    // balance.
    EXPECT_EQ(panel->selectedAccount()->id, "2");
    EXPECT_EQ(test::shownTexts(panel, {"ASSET"}), std::vector<QStringList>{{"EUR"}});
}

}  // namespace
}  // namespace zt
