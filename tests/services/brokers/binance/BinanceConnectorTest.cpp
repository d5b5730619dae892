#include "BinanceTestSupport.h"
#include "core/log/LogService.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

using test::BinanceStandIn;

class BinanceConnector : public test::BinanceFixture {};

TEST_F(BinanceConnector, AClosedDialogGivesFalseAndLeavesNothingBehind) {
    prompt->cancel = true;
    BinanceBrokerConnector connector(dependencies());
    EXPECT_FALSE(run(connector.connect()));
    EXPECT_FALSE(connector.isConnected());
    EXPECT_TRUE(connector.apiKey().isEmpty());
    EXPECT_TRUE(exchange.calls().empty());
    EXPECT_EQ(prompt->saves, 0);

    BinanceBrokerConnector withoutDialog([&] {
        auto d = dependencies();
        d.keyPrompt = nullptr;
        return d;
    }());
    EXPECT_FALSE(run(withoutDialog.connect()));
}

TEST_F(BinanceConnector, ARefusedKeyGivesTheExchangesMessage) {
    prompt->key = QStringLiteral("wrong-key");
    BinanceBrokerConnector connector(dependencies());
    EXPECT_EQ(failureOf(connector.connect()),
              QStringLiteral("Unable to connect:Invalid API-key, IP, or permissions for action."));
    EXPECT_FALSE(connector.isConnected());
    EXPECT_TRUE(connector.apiKey().isEmpty());
    EXPECT_TRUE(settings->apiKey.isEmpty() && settings->apiSecret.isEmpty());
    EXPECT_EQ(prompt->saves, 0);  // the keys are not stored

    exchange.account.erase("canTrade");  // a malformed account fails the connection too
    prompt->key = QString::fromLatin1(BinanceStandIn::apiKey);
    EXPECT_TRUE(failureOf(connector.connect()).startsWith(QStringLiteral("Unable to connect:")));
    EXPECT_EQ(exchange.callsTo(QStringLiteral("/api/v3/userDataStream")).back().method, QByteArray("DELETE"));
    test::pumpUntil([] { return false; }, 200);
    EXPECT_TRUE(exchange.openPeers(QStringLiteral("/ws/") + exchange.currentListenKey()).empty());
}

TEST_F(BinanceConnector, ConnectsOpensTheUserStreamAndDisconnectsInOrder) {
    auto connector = connectedConnector();
    EXPECT_TRUE(connector->isConnected());
    EXPECT_EQ(prompt->saves, 1);
    ASSERT_TRUE(run(connector->getPortfolio()).has_value());
    EXPECT_EQ(run(connector->getPortfolios()).size(), 1u);
    EXPECT_TRUE(run(connector->fetchPositions()).empty());
    const QString userPath = QStringLiteral("/ws/") + exchange.currentListenKey();
    ASSERT_TRUE(test::pumpWithClock(*clock, [&] { return exchange.openPeers(userPath).size() == 1; }));

    run(connector->initialize());
    EXPECT_TRUE(ordersEngine->isRunning());
    run(connector->disconnect());
    EXPECT_FALSE(connector->isConnected());
    EXPECT_FALSE(ordersEngine->isRunning());
    EXPECT_FALSE(transactionsEngine->isRunning());
    EXPECT_TRUE(connector->apiKey().isEmpty());
    EXPECT_EQ(exchange.callsTo(QStringLiteral("/api/v3/userDataStream")).back().method, QByteArray("DELETE"));
    ASSERT_TRUE(test::pumpUntil([&] { return exchange.openPeers(userPath).empty(); }));
    EXPECT_TRUE(run(connector->getPortfolio()).has_value());  // kept after the disconnection
    run(connector->disconnect());                              // not connected: nothing
}

TEST_F(BinanceConnector, TheLogNeverHoldsTheKeyOrTheSecret) {
    test::TempSupportFolder folder;
    {
        auto connector = connectedConnector();
        exchange.inject(QStringLiteral("POST /api/v3/order"), BinanceStandIn::json(400, {{"code", -1013}}));
        exchange.inject(QStringLiteral("PUT /api/v3/userDataStream"), BinanceStandIn::json(400, {{"code", -1125}}));
        run(connector->spotWs().keepAliveUserDataStream());
        failureOf(connector->spotApi().httpPost(QStringLiteral("/api/v3/order"), {}, true));
        exchange.send(QStringLiteral("/ws/") + exchange.currentListenKey(), QStringLiteral("not json"));
        test::pumpUntil([] { return false; }, 100);
        prompt->key = QStringLiteral("refused-key-5b1e");
        failureOf(connector->connect());
    }
    const QByteArray text = folder.logText().toUtf8();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(BinanceStandIn::apiKey));
    EXPECT_FALSE(text.contains(BinanceStandIn::apiSecret));
    EXPECT_FALSE(text.contains("refused-key-5b1e"));
    EXPECT_FALSE(text.contains("signature="));
}

}  // namespace
}  // namespace zt
