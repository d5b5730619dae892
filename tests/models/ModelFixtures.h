/*
 * Builders for model tests. dec turns text into BigFloat values. ticker makes a crypto spot
 * ticker. instrument wraps a "BTCUSD" ticker with one features rule and preset ask and bid.
 * portfolio wraps a list of balances. FakeInstrumentProvider returns one cached instrument per
 * ticker for each known broker and counts how often it is asked.
 */
#pragma once

#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "core/math/BigFloat.h"
#include "core/result/ServerException.h"
#include "models/instruments/Instrument.h"
#include "models/instruments/InstrumentProvider.h"
#include "models/portfolios/Portfolio.h"

namespace zt::test {

inline BigFloat dec(const char* text) { return BigFloat::parse(text); }

// The exchange is set to the broker id and the full name to the symbol. Base and quote default to
// BTC and USD.
inline Ticker ticker(const QString& broker, const QString& symbol, const QString& base = "BTC",
                     const QString& quote = "USD") {
    Ticker t;
    t.brokerId = broker;
    t.symbol = symbol;
    t.baseAsset = base;
    t.quoteAsset = quote;
    t.exchange = broker;
    t.market = TickerMarket::crypto;
    t.tradingClass = TickerTradingClass::spot;
    t.fullName = symbol;
    return t;
}

// Leaving tickSize or quoteStepSize unset gives a rule with no such step. The default TIFs are GTC
// and IOC.
struct InstrumentSpec {
    QString broker = "Binance";
    std::optional<double> tickSize;
    std::optional<double> quoteStepSize;
    double ask = 0;
    double bid = 0;
    std::vector<OrderTimeInForce> tifs = {OrderTimeInForce::GTC, OrderTimeInForce::IOC};
};

// An instrument quoted in USD with one instrument rule.
inline InstrumentPtr instrument(const InstrumentSpec& spec) {
    auto rule = std::make_shared<InstrumentFeaturesRule>();
    rule->tickSize = spec.tickSize;
    rule->quoteStepSize = spec.quoteStepSize;
    rule->allowedTIFs = spec.tifs;
    rule->allowedOrderTypes = {OrderType::market, OrderType::limit, OrderType::stop};
    // The rule is handed to TickerFeaturesFactory for the spec's broker. Prices are set after
    // construction on the instrument's stats.
    auto inst = std::make_shared<Instrument>(ticker(spec.broker, "BTCUSD"),
                                             TickerFeaturesFactory::create(spec.broker, nullptr, rule));
    inst->stats.ask = spec.ask;
    inst->stats.bid = spec.bid;
    return inst;
}

inline Portfolio portfolio(std::vector<Balance> balances) {
    Portfolio p;
    p.name = "Main";
    p.id = "acc-1";
    p.balances = std::move(balances);
    return p;
}

// The market side of the broker service for tests: one instrument list per known broker.
class FakeInstrumentProvider : public InstrumentProvider {
public:
    // operator[] default-constructs an empty list for each broker, which makes the broker known. A
    // broker named twice gets one entry.
    explicit FakeInstrumentProvider(std::vector<QString> brokers) {
        for (const QString& b : brokers) instruments[b];
    }

    InstrumentPtr findOrCreateInstrument(const Ticker& t) override {
        // Every call is counted, including those that throw for an unknown broker.
        ++calls;
        auto it = instruments.find(t.brokerId);
        if (it == instruments.end()) throw ServerException(QStringLiteral("Broker not supported"));
        // An instrument whose ticker equals t is returned as is, so repeated calls with one ticker
        // give the same pointer.
        for (const InstrumentPtr& i : it->second)
            if (i->ticker() == t) return i;
        // The first call for a new ticker creates a bare Instrument, stores it under its broker
        // and returns it.
        it->second.push_back(std::make_shared<Instrument>(t));
        return it->second.back();
    }

    std::map<QString, std::vector<InstrumentPtr>> instruments;
    int calls = 0;
};

}  // namespace zt::test
