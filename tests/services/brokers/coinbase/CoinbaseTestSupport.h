#pragma once

#include "../BrokersTestSupport.h"
#include "../TestWorkspace.h"
#include "CoinbaseStandIn.h"
#include "models/trading_context/UserTradingContext.h"
#include "services/brokers/coinbase/CoinbaseBrokerConnector.h"
#include "services/brokers/coinbase/CoinbasePeriodicUpdater.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

namespace zt::test {

// Splits the id at '-': "BTC-EUR" gives base BTC, quote EUR and display name "BTC/EUR". Both
// sections are read before replace changes text. Keys in extra overwrite these defaults.
inline Json product(const char* id, Json extra = Json::object()) {
    QString text = QString::fromLatin1(id);
    Json p{{"product_id", id},
           {"base_currency_id", text.section('-', 0, 0).toStdString()},
           {"quote_currency_id", text.section('-', 1, 1).toStdString()},
           {"display_name", text.replace('-', '/').toStdString()},
           {"quote_min_size", "1"},
           {"quote_max_size", "10000000"},
           {"base_min_size", "0.00000001"},
           {"base_max_size", "3400"},
           {"base_increment", "0.00000001"},
           {"quote_increment", "0.01"},
           {"is_disabled", false},
           {"trading_disabled", false}};
    for (auto it = extra.begin(); it != extra.end(); ++it) p[it.key()] = it.value();
    return p;
}

inline Json account(const char* uuid, const char* portfolio, const char* currency, const char* available,
                    const char* hold) {
    return Json{{"uuid", uuid},
                {"currency", currency},
                {"available_balance", {{"value", available}, {"currency", currency}}},
                {"hold", {{"value", hold}, {"currency", currency}}},
                {"active", true},
                {"ready", true},
                {"retail_portfolio_id", portfolio}};
}

inline const char* portfoliosPath = "GET /api/v3/brokerage/portfolios";
inline const char* accountsPath = "GET /api/v3/brokerage/accounts";
inline const char* productsPath = "GET /api/v3/brokerage/products";

// The connector wired to the stand-ins on a fake clock, with one default portfolio ("p-default")
// holding BTC and EUR accounts. It connects through oauth2 when given one, else through the double.
struct CoinbaseFixture {
    CoinbaseRestStandIn rest;
    CoinbaseStreamStandIn stream;
    CoinbaseOAuth2Double oauth;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    UserTradingContext tradingContext;
    TestWorkspace workspace{&tradingContext};
    BrokersSettings settings;
    std::unique_ptr<CoinbaseBrokerConnector> connector;

    explicit CoinbaseFixture(BrokersOAuth2Port* oauth2 = nullptr, std::shared_ptr<FakeClock> fakeClock = nullptr) {
        if (fakeClock) clock = std::move(fakeClock);
        settings.coinbase().restUrl = rest.base();
        settings.coinbase().wsUrl = stream.url();
        // Three portfolios: one deleted, one CONSUMER and p-default of type DEFAULT, which the
        // accounts below belong to.
        rest.route(portfoliosPath, 200, Json{{"portfolios", Json::array({
            Json{{"name", "Old"}, {"uuid", "p-old"}, {"type", "CONSUMER"}, {"deleted", true}},
            Json{{"name", "Trading"}, {"uuid", "p-trading"}, {"type", "CONSUMER"}, {"deleted", false}},
            Json{{"name", "Default"}, {"uuid", "p-default"}, {"type", "DEFAULT"}, {"deleted", false}}})}});
        // has_next false keeps the account list to a single page.
        rest.route(accountsPath, 200, Json{{"accounts", Json::array({
            account("a-btc", "p-default", "BTC", "0.5", "0.1"), account("a-eur", "p-default", "EUR", "1200.5", "0")})},
            {"has_next", false}, {"cursor", ""}});
        CoinbaseBrokerConnector::Dependencies deps;
        deps.settings = settings;
        deps.oauth2 = oauth2 ? oauth2 : &oauth;
        deps.workspace = &workspace;
        deps.clock = clock;
        connector = std::make_unique<CoinbaseBrokerConnector>(std::move(deps));
    }

    void connect() {
        ASSERT_TRUE(await(connector->connect()));
        // Connect is treated as finished once the stream has received its first frame.
        ASSERT_TRUE(pumpUntil([&] { return !stream.received.isEmpty(); }));
    }

    // Disconnects; the poller stops when its pending timer or pause comes due on the fake clock.
    void disconnect() {
        auto outcome = startTask(connector->disconnect());
        // Up to 40 rounds: pump for 50 ms, then move the clock to the next timer if it is due
        // within 5000 ms, so a pending poll or pause can run and let disconnect finish.
        for (int step = 0; step < 40 && !outcome->done; ++step) {
            pumpUntil([&] { return outcome->done; }, 50);
            const auto due = clock->nextDueIn();
            if (!outcome->done && due && *due <= 5000) clock->advanceToNext();
        }
        ASSERT_TRUE(outcome->done);
        outcome->get();
    }

    void loadProducts(const Json& products) {
        rest.route(productsPath, 200, Json{{"products", products}});
        // initialize must give a non-null result once the products route is in place.
        ASSERT_NE(await(connector->initialize()), nullptr);
    }

    InstrumentPtr instrument(const QString& symbol) const {
        auto found = connector->instruments()->firstWhereOrNull(
            [&](const InstrumentPtr& i) { return i->ticker().symbol == symbol; });
        // nullptr when no loaded instrument has this symbol.
        return found ? *found : nullptr;
    }
};

// The text of the ServerException the task throws, or "no failure" when it finishes; any other
// exception passes through.
inline QString failureOf(QCoro::Task<> task) {
    try {
        await(std::move(task));
    } catch (const ServerException& error) {
        return error.toString();
    }
    return QStringLiteral("no failure");
}

template <typename T>
QString failureOf(QCoro::Task<T> task) {
    try {
        await(std::move(task));
    } catch (const ServerException& error) {
        return error.toString();
    }
    return QStringLiteral("no failure");
}

}  // namespace zt::test
