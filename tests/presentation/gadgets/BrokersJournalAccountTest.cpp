/*
 * Checks that the journal assets gadget follows account changes: when another account is chosen
 * while a read of the old one is still pending, a new read is asked, and the older answer is
 * ignored even if it arrives last. A fake connector with two accounts holds every portfolio read
 * open until the test completes it, so the test decides the order in which answers arrive.
 * Choosing the account that is already selected must ask nothing.
 */
#include "presentation/gadgets/BrokersJournalAccount.h"

#include "core/async/Completer.h"
#include "models/user_context/UserContext.h"
#include "presentation/PresentationFakes.h"
#include "presentation/gadgets/GadgetJournalAssets.h"
#include "presentation/gadgets/GadgetWidget.h"
#include "presentation/theming/ThemeScope.h"
#include "services/brokers/BasicBrokerConnector.h"
#include "services/brokers/BrokersService.h"
#include "services/brokers/BrokersTestSupport.h"
#include "support/AsyncTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// A broker with two accounts whose account reads the test answers one by one; each read
// answers the account selected when it was asked, as a broker reading its current account does.
class TwoAccountsConnector final : public BasicBrokerConnector {
public:
    // Registered under the same id that the test later connects through the brokers service.
    TwoAccountsConnector() : BasicBrokerConnector(QStringLiteral("Alpaca")) {}

    std::vector<Portfolio> accounts{
        {.name = QStringLiteral("Paper"), .id = QStringLiteral("PA1"), .balances = {{.asset = "USD", .free = 100}}},
        {.name = QStringLiteral("Live"), .id = QStringLiteral("LV1"),
         .balances = {{.asset = "BTC", .free = 1}, {.asset = "ETH", .free = 2}}}};
    // The account that a read will answer; setPortfolio replaces it.
    Portfolio selected = accounts[0];
    // One pending completion per read, in the order they were asked; the test completes them by
    // index.
    std::vector<Completer<bool>> reads;
    bool connected = false;

    bool isConnected() const override { return connected; }
    QCoro::Task<bool> connect() override {
        connected = true;
        co_return true;
    }
    QCoro::Task<std::vector<Portfolio>> getPortfolios() override { co_return std::vector<Portfolio>(accounts); }
    QCoro::Task<std::optional<Portfolio>> getPortfolio() override {
        // The selected account is captured before waiting, so a read answers the account that was
        // current when it was asked, even if the selection changes while it waits.
        std::optional<Portfolio> asked = selected;
        reads.emplace_back();
        co_await reads.back().future();
        co_return asked;
    }
    QCoro::Task<> setPortfolio(Portfolio portfolio) override {
        selected = std::move(portfolio);
        co_return;
    }
    QCoro::Task<std::vector<PositionPtr>> fetchPositions() override { co_return std::vector<PositionPtr>{}; }
    QCoro::Task<std::vector<OrderPtr>> fetchOrdersHistoric() override { co_return std::vector<OrderPtr>{}; }
};

QStringList shownAssets(const GadgetJournalAssets& gadget) {
    QStringList assets;
    for (const JournalAssetRow& row : gadget.rows()) assets << row.balance.asset;
    assets.sort();
    return assets;
}

// Completes one pending read, then runs the event loop twice so the resumed read and the updates
// it causes are done before the caller checks the gadget.
void answerRead(TwoAccountsConnector& broker, std::size_t read) {
    broker.reads.at(read).complete(true);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

}  // namespace

TEST(BrokersJournalAccountTest, AnotherAccountIsAskedAgainAndAnOlderAnswerArrivingLastIsIgnored) {
    BrokersService brokers{{}};
    auto owned = std::make_unique<TwoAccountsConnector>();
    TwoAccountsConnector& broker = *owned;
    brokers.addConnector(std::move(owned));
    brokers.setup();
    await(brokers.connectBroker(QStringLiteral("Alpaca")));
    UserContext user;
    // The account is built over the connected brokers service, and the gadget reads its assets
    // through it.
    BrokersJournalAccount account(brokers, nullptr, [&user]() -> UserContext& { return user; });

    ScopedWindow window(true, AppLocalizations::english());
    GadgetEnvironment environment;
    environment.account = &account;
    auto* gadget = new GadgetJournalAssets(std::make_shared<EditableLayoutItem>(), nullptr, environment);
    window.scope->setContent(gadget);
    window.scope->resize(700, 220);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    // Showing the gadget asks for its first read, which stays pending until it is answered below.
    ASSERT_EQ(broker.reads.size(), 1u);
    answerRead(broker, 0);
    ASSERT_EQ(gadget->view(), GadgetJournalAssets::View::content);
    EXPECT_EQ(shownAssets(*gadget), QStringList{"USD"});

    // The paper account is read again (a show, say), then the live one is chosen while that
    // read is on its way.
    gadget->requestAssets();
    // A second read of the paper account is now pending and stays unanswered while the account
    // changes.
    ASSERT_EQ(broker.reads.size(), 2u);
    await(brokers.setPortfolio(broker.accounts[1]));
    // Changing the account asks a third read, and the gadget shows its progress view until that
    // read is answered.
    ASSERT_TRUE(pumpUntil([&] { return broker.reads.size() == 3u; })) << "the change asks the account again";
    EXPECT_EQ(gadget->view(), GadgetJournalAssets::View::progress);
    answerRead(broker, 2);
    // Answering the third read shows the live account's assets, while the second read is still
    // pending.
    EXPECT_EQ(shownAssets(*gadget), (QStringList{"BTC", "ETH"}));
    answerRead(broker, 1);  // the paper account's answer comes last
    EXPECT_EQ(shownAssets(*gadget), (QStringList{"BTC", "ETH"}));

    // The same account again asks nothing.
    await(brokers.setPortfolio(broker.accounts[1]));
    // Two loop turns, as in answerRead, give any read the repeated choice might cause a chance to
    // be asked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(broker.reads.size(), 3u);
    EXPECT_EQ(gadget->view(), GadgetJournalAssets::View::content);
}
