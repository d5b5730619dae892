/*
 * Checks how instruments are read from JSON through a broker's provider. Reading one ticker twice
 * yields one shared object that carries the stored feature rules. Malformed rules are logged and
 * leave the shared instrument's rules in place. An invalid ticker maps to the invalid singleton,
 * while an unknown broker raises, and respelling a symbol keeps the hash.
 */
#include <gtest/gtest.h>

#include "models/ModelFixtures.h"
#include "models/instruments/Instrument.h"
#include "support/TestSupport.h"

using namespace zt;
using zt::test::FakeInstrumentProvider;
using zt::test::ticker;

namespace {
// Stored rules in JSON form: the given tick size, with only limit orders allowed.
Json storedRule(double tick) {
    InstrumentFeaturesRule r;
    r.tickSize = tick;
    r.allowedOrderTypes = {OrderType::limit};
    return r.toJson();
}
}  // namespace

TEST(InstrumentTest, ReadingGivesTheSharedInstrumentWithTheStoredRules) {
    zt::test::TempSupportFolder folder;
    FakeInstrumentProvider market({"Binance"});
    const Instrument stored(ticker("Binance", "BTC/USD"),
                            TickerFeaturesFactory::create("Binance", nullptr, InstrumentFeaturesRule::fromJson(storedRule(0.5))));
    const Json json = stored.toJson();

    const InstrumentPtr first = Instrument::fromJson(json, market);
    // A change made through the first read shows up in the second, which proves both reads hold
    // one object.
    first->stats.ask = 101;
    const InstrumentPtr second = Instrument::fromJson(json, market);
    EXPECT_EQ(first, second);  // one object per ticker
    EXPECT_EQ(second->stats.ask, 101);
    EXPECT_EQ(second->features().tickSize(), 0.5);
    // The read instrument writes back exactly the JSON it came from, so nothing is lost or
    // reordered.
    EXPECT_EQ(second->toJson().dump(), json.dump());
    EXPECT_TRUE(*first == stored);
    EXPECT_EQ(first->toString(), "Binance - BTC/USD");
    EXPECT_EQ(folder.logText(), "");
}

TEST(InstrumentTest, MalformedRulesAreLoggedAndTheLiveRulesStay) {
    zt::test::TempSupportFolder folder;
    FakeInstrumentProvider market({"Binance"});
    Json json = Instrument(ticker("Binance", "ETHUSD")).toJson();
    // With brokerRules null, the 0.25 tick size can only come from the instrument rule.
    json["features"] = Json{{"brokerRules", nullptr}, {"instrumentRule", storedRule(0.25)}};
    const InstrumentPtr live = Instrument::fromJson(json, market);
    ASSERT_EQ(live->features().tickSize(), 0.25);

    // A null entry means the features key is removed entirely, and the other entry has a tick size
    // that is not a number. Each read still returns the shared instrument, keeps 0.25 and logs one
    // issue, two in all.
    for (Json broken : {Json(nullptr), Json{{"instrumentRule", {{"tickSize", "x"}}}}}) {
        Json j = json;
        if (broken.is_null()) j.erase("features");
        else j["features"] = broken;
        EXPECT_EQ(Instrument::fromJson(j, market), live);
        EXPECT_EQ(live->features().tickSize(), 0.25);
    }
    EXPECT_EQ(folder.logText().count("Deserialization issue with Instrument.fromJson"), 2);
}

TEST(InstrumentTest, InvalidTickerAndUnknownBroker) {
    zt::test::TempSupportFolder folder;
    FakeInstrumentProvider market({"Binance"});
    Json empty = Instrument(Ticker::invalidTicker()).toJson();
    // An empty ticker and an unreadable one both give the invalid singleton, and the provider is
    // never asked.
    EXPECT_EQ(Instrument::fromJson(empty, market), Instrument::invalid());
    EXPECT_EQ(Instrument::fromJson(Json{{"ticker", "garbage"}}, market), Instrument::invalid());
    EXPECT_EQ(market.calls, 0);
    EXPECT_TRUE(Instrument::invalid()->isInvalid());
    EXPECT_TRUE(Instrument::invalid()->features().allowedOrderTypes().empty());

    // An unknown broker is raised to the caller as an error; it does not fall back to the invalid
    // instrument.
    try {
        Instrument::fromJson(Instrument(ticker("Kraken", "XBT/USD")).toJson(), market);
        FAIL() << "expected an error";
    } catch (const ServerException& e) {
        EXPECT_EQ(e.toString(), "Broker not supported");
    }
}

TEST(InstrumentTest, RespellingKeepsTheIdentity) {
    Instrument instrument(ticker("OKX", "BTCUSDT", "BTC", "USDT"));
    const std::size_t hash = instrument.hash();
    // Dropping the slash only respells the same identity, so the symbol changes and the hash does
    // not.
    instrument.respell(ticker("OKX", "BTC/USDT", "BTC", "USDT"));
    EXPECT_EQ(instrument.ticker().symbol, "BTC/USDT");
    EXPECT_EQ(instrument.hash(), hash);
    // A different pair is not accepted as a respelling, so the symbol stays BTC/USDT.
    instrument.respell(ticker("OKX", "ETH/USDT", "ETH", "USDT"));
    EXPECT_EQ(instrument.ticker().symbol, "BTC/USDT") << "another ticker is not a respelling";
}
