/*
 * Test doubles and JSON builders for the user-context tests. AnyBrokerInstrumentProvider hands out
 * one shared Instrument per ticker, and Workspace pairs it with a RecordingSink so that
 * environment() can give code under test both an instrument source and an event sink. The Json
 * helpers nest into one another: tickerJson sits inside instrumentJson, and chartJson wraps
 * instrumentJson and paneJson into a full chart document. fixtureText reads fixture files from the
 * source tree.
 */
#pragma once

#include <QFile>
#include <map>
#include <memory>
#include <vector>

#include "core/json/Json.h"
#include "core/result/ServerException.h"
#include "models/instruments/InstrumentProvider.h"
#include "models/user_context/RepositoryEvent.h"
#include "models/user_context/UserContextEnvironment.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

namespace zt::test {

// One shared instrument per ticker, as the broker service keeps them; the broker "Unknown" is
// not served.
class AnyBrokerInstrumentProvider : public InstrumentProvider {
public:
    InstrumentPtr findOrCreateInstrument(const Ticker& ticker) override {
        // The broker "Unknown" is refused before the lookup, so a failed request never adds an
        // entry to the list.
        if (ticker.brokerId == QLatin1String("Unknown")) throw ServerException(QStringLiteral("Broker not supported"));
        // A linear search on ticker equality means a repeated request gets back the same shared
        // pointer. Only a ticker not seen before creates and stores a new Instrument.
        for (const auto& instrument : instruments_)
            if (instrument->ticker() == ticker) return instrument;
        instruments_.push_back(std::make_shared<Instrument>(ticker));
        return instruments_.back();
    }
    InstrumentPtr instrument(const QString& brokerId, const QString& symbol) {
        Ticker t;
        t.brokerId = brokerId;
        t.symbol = symbol;
        return findOrCreateInstrument(t);
    }

private:
    // Every instrument handed out stays owned here for the provider's lifetime.
    std::vector<InstrumentPtr> instruments_;
};

// Records what the workspace posts.
class RecordingSink : public RepositoryEventSink {
public:
    void post(RepositoryEvent event) override { events.push_back(std::move(event)); }
    // The event types come back in posting order, so tests can compare whole sequences.
    std::vector<RepositoryEventType> types() const {
        std::vector<RepositoryEventType> out;
        for (const auto& e : events) out.push_back(e.type);
        return out;
    }
    std::vector<RepositoryEvent> events;
};

struct Workspace {
    AnyBrokerInstrumentProvider instruments;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    // The environment holds a pointer into this Workspace's provider, so it must not outlive the
    // Workspace. The sink is shared.
    UserContextEnvironment environment() { return {&instruments, sink}; }
    // Recorded events hold their charts, which hold the sink: the records go first.
    ~Workspace() { sink->events.clear(); }
};

inline QByteArray fixtureText(const QString& name) {
    QFile file(sourcePath(QStringLiteral("tests/models/user_context/fixtures/") + name));
    // A missing or unreadable fixture gives an empty QByteArray rather than an error.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

inline Json tickerJson(const char* brokerId, const char* symbol) {
    return Json{{"symbol", symbol}, {"brokerId", brokerId}, {"baseAsset", ""}, {"quoteAsset", ""},
                {"exchange", ""},   {"market", "crypto"},   {"tradingClass", "spot"}, {"fullName", ""}};
}

inline Json instrumentJson(const char* brokerId, const char* symbol) {
    return Json{{"ticker", tickerJson(brokerId, symbol)}, {"features", {{"brokerRules", nullptr}, {"instrumentRule", nullptr}}}};
}

inline Json paneJson(double height = 100.0, int visualOrder = 0) {
    return Json{{"priceScaleLow", nullptr}, {"priceScaleHigh", nullptr}, {"height", height},
                {"visualOrder", visualOrder}, {"indicatorKey", nullptr}};
}

inline Json chartJson(const char* id, const char* symbol, int drawings = 0) {
    Json commands = Json::array();
    // Each drawing becomes one trend-line command numbered from zero. For example, drawings = 2
    // gives commands with n = 0 and n = 1.
    for (int i = 0; i < drawings; ++i) commands.push_back(Json{{"className", "DrawingCommandTrendLine"}, {"n", i}});
    // The chart is always on the Binance broker, in the h1 time frame, with one default pane 100
    // high.
    return Json{{"id", id},
                {"currentInstrument", instrumentJson("Binance", symbol)},
                {"currentTimeFrame", "h1"},
                {"candleWidth", 6.0},
                {"indicatorsContext", {{"contexts", Json::array()}}},
                {"subWindowsContext", Json::array({paneJson()})},
                {"drawingContext", {{"commands", commands}}},
                {"chartType", "line"}};
}

}  // namespace zt::test
