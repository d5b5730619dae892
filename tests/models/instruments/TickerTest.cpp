/*
 * Checks ticker identity, the invalid ticker, and reading and writing JSON. Equality and hashing
 * ignore the first slash of the symbol and the base and quote assets, but they never match across
 * brokers. JSON keeps a fixed key order. Reading logs bad values and falls back on defaults, but
 * it throws on a missing text, and a failing nested ticker reads as the invalid one.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "core/json/JSonSupport.h"
#include "models/instruments/Ticker.h"
#include "support/TestSupport.h"
#include "models/ModelFixtures.h"

using namespace zt;
using zt::test::ticker;

TEST(TickerTest, IdentityIgnoresTheFirstSlashAndNeverCrossesBrokers) {
    struct Case {
        Ticker a, b;
        bool equal;
    };
    const Case cases[] = {
        {ticker("Binance", "BTC/USD"), ticker("Binance", "BTCUSD"), true},
        {ticker("Binance", "BTC/USD"), ticker("Coinbase", "BTC/USD"), false},
        {ticker("Binance", "BTC/US/D"), ticker("Binance", "B/TCUS/D"), true},  // both compare as BTCUS/D
        {ticker("Binance", "BTC/US/D"), ticker("Binance", "BTCUSD"), false},
        {ticker("Binance", "BTCUSD", "X", "Y"), ticker("Binance", "BTCUSD", "BTC", "USD"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.toString().toStdString() << " vs " << c.b.toString().toStdString();
        if (c.equal) {
            // Equal tickers must hash alike, or hashed containers would miss them.
            EXPECT_EQ(std::hash<Ticker>()(c.a), std::hash<Ticker>()(c.b));
        }
    }
    std::unordered_set<Ticker> set{ticker("Binance", "BTC/USD")};
    // The lookup finds the slashed entry through the unslashed spelling.
    EXPECT_TRUE(set.contains(ticker("Binance", "BTCUSD")));
    EXPECT_EQ(ticker("Alpaca", "AAPL").toString(), "Alpaca - AAPL");
}

TEST(TickerTest, InvalidTickerIsEmptyWithUndefinedKinds) {
    const Ticker& t = Ticker::invalidTicker();
    EXPECT_TRUE(t.brokerId.isEmpty() && t.symbol.isEmpty() && t.fullName.isEmpty());
    EXPECT_EQ(t.market, TickerMarket::undefined);
    EXPECT_EQ(t.tradingClass, TickerTradingClass::undefined);
}

TEST(TickerTest, JsonKeepsKeyOrderAndRoundTrips) {
    const Ticker t = ticker("Binance", "BTC/USDT", "BTC", "USDT");
    const std::string text = t.toJson().dump();
    // The order is fixed: symbol before brokerId, and fullName last, here equal to the symbol.
    EXPECT_EQ(text,
              R"({"symbol":"BTC/USDT","brokerId":"Binance","baseAsset":"BTC","quoteAsset":"USDT",)"
              R"("exchange":"Binance","market":"crypto","tradingClass":"spot","fullName":"BTC/USDT"})");
    EXPECT_EQ(Ticker::fromJson(Json::parse(text)).toJson().dump(), text);
}

TEST(TickerTest, ReadingToleratesBadValuesButNotMissingTexts) {
    zt::test::TempSupportFolder folder;
    Json full = ticker("Binance", "BTCUSD").toJson();

    Json noName = full;
    noName.erase("fullName");
    // A missing fullName raises instead of being defaulted.
    EXPECT_THROW(Ticker::fromJson(noName), JsonFieldError);

    Json numberName = full;
    numberName["fullName"] = 5;
    // A number for fullName reads as empty text, and the error is logged rather than raised.
    EXPECT_EQ(Ticker::fromJson(numberName).fullName, "");
    EXPECT_TRUE(folder.logText().contains("Json serialization error"));

    Json oddKinds = full;
    // An unknown market and a missing trading class both fall back to undefined without raising.
    oddKinds["market"] = "bonds";
    oddKinds.erase("tradingClass");
    const Ticker read = Ticker::fromJson(oddKinds);
    EXPECT_EQ(read.market, TickerMarket::undefined);
    EXPECT_EQ(read.tradingClass, TickerTradingClass::undefined);

    // Nested inside a record, a failing ticker reads as the invalid one.
    Json record = {{"ticker", noName}};
    // Read through fromNested, the error for the missing name is absorbed and the invalid ticker
    // comes back.
    EXPECT_TRUE(Ticker::fromNested(JSonSupport(record), "ticker") == Ticker::invalidTicker());
}
