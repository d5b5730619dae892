#pragma once

#include "../BrokersTestSupport.h"
#include "../TestWorkspace.h"
#include "AlpacaStandIn.h"
#include "models/trading_context/UserTradingContext.h"
#include "services/brokers/alpaca/AlpacaBrokerConnector.h"
#include "services/brokers/alpaca/AlpacaRESTApi.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

namespace zt::test {

// The authentication text Alpaca's streams expect for an OAuth token.
inline QString authenticationText(const QString& token) {
    // The token is inserted as-is, so this matches AlpacaWS::authenticationMessage only for tokens
    // that need no JSON escaping.
    return QStringLiteral(R"({"action": "auth", "key": "oauth", "secret": "%1"})").arg(token);
}

// Every asset shares the same id and exchange; keys in extra replace the defaults or add new ones.
inline Json asset(const char* symbol, const char* assetClass, Json extra = Json::object()) {
    Json a{{"id", "904837e3-3b76-47ec-b432-046db621571b"}, {"class", assetClass}, {"exchange", "NASDAQ"},
           {"symbol", symbol}, {"name", std::string(symbol) + " Inc."}, {"status", "active"}, {"tradable", true},
           {"marginable", false}, {"shortable", false}, {"fractionable", false}};
    for (auto it = extra.begin(); it != extra.end(); ++it) a[it.key()] = it.value();
    return a;
}

inline Json account(const char* number) {
    return Json{{"account_number", number}, {"currency", "USD"}, {"cash", "1500.25"}, {"portfolio_value", "2300.5"},
                {"status", "ACTIVE"}};
}

// The connector wired to the stand-ins, on a fake clock.
struct AlpacaFixture {
    AlpacaRestStandIn rest;
    AlpacaStreamStandIn stocks{authenticationText(QStringLiteral("alpaca-token-1"))};
    AlpacaStreamStandIn crypto{authenticationText(QStringLiteral("alpaca-token-1"))};
    // The fake hands out the same token both streams expect, so the default fixture signs in on
    // both.
    FakeOAuth2 oauth{QStringLiteral("alpaca-token-1")};
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    UserTradingContext tradingContext;
    TestWorkspace workspace{&tradingContext};
    QStringList notices;
    BrokersSettings settings = standInSettings(rest, stocks, crypto);
    std::unique_ptr<AlpacaBrokerConnector> connector;

    AlpacaFixture() {
        // Both accounts answer, with different account numbers, so tests can tell which one the
        // connector reached.
        rest.route("GET /paper/v2/account", 200, account("PA3XK9QJ2R1T"));
        rest.route("GET /live/v2/account", 200, account("911278345"));
        AlpacaBrokerConnector::Dependencies deps;
        deps.settings = settings;
        deps.oauth2 = &oauth;
        deps.workspace = &workspace;
        deps.clock = clock;
        // Notices are collected instead of shown, so tests can compare their exact text and count.
        deps.showNotice = [this](const QString& text) { notices << text; };
        connector = std::make_unique<AlpacaBrokerConnector>(std::move(deps));
    }

    bool streaming() const {
        return connector->stocksStreamState() == AlpacaDataStreamState::streaming &&
               connector->cryptosStreamState() == AlpacaDataStreamState::streaming;
    }

    // Connects and waits until both streams are authenticated.
    void connect() {
        ASSERT_TRUE(await(connector->connect()));
        ASSERT_TRUE(pumpUntil([&] { return streaming(); }));
    }

    // Disconnects; the poller stops when its pending timer comes due on the fake clock.
    void disconnect() {
        auto outcome = startTask(connector->disconnect());
        clock->advanceToNext();
        ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
        outcome->get();
    }

    // Lists the assets through initialize (connected).
    void loadAssets(const Json& assets) {
        // Assets are served only under the paper base, since the settings start on the paper
        // account.
        rest.route("GET /paper/v2/assets", 200, assets);
        ASSERT_NE(await(connector->initialize()), nullptr);
    }

    // Gives nullptr when no instrument has this symbol.
    InstrumentPtr instrument(const QString& symbol) const {
        auto found = connector->instruments()->firstWhereOrNull(
            [&](const InstrumentPtr& i) { return i->ticker().symbol == symbol; });
        return found ? *found : nullptr;
    }
};

}  // namespace zt::test
