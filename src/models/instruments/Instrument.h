#pragma once

#include <QString>
#include <memory>

#include "core/json/Json.h"
#include "models/instruments/InstrumentStats.h"
#include "models/instruments/Ticker.h"
#include "models/instruments/TickerFeatures.h"

namespace zt {

class Instrument;
class InstrumentProvider;
using InstrumentPtr = std::shared_ptr<Instrument>;

// The shared object of one tradable symbol: its ticker, its trading rules (replaced as a whole
// when newer rules arrive) and its live statistics (written in place by the connector).
class Instrument {
public:
    explicit Instrument(Ticker ticker, FeaturesPtr features = std::make_shared<TickerFeatures>());

    const Ticker& ticker() const { return ticker_; }
    const TickerFeatures& features() const { return *features_; }
    const FeaturesPtr& featuresPtr() const { return features_; }
    void setFeatures(FeaturesPtr features);
    // Takes the same ticker in another spelling (an exchange writing "BTC/USDT" for a stored
    // "BTCUSDT"); a ticker that is not equal to the current one is ignored, so the instrument's
    // identity never changes.
    void respell(Ticker ticker);

    // False for a stored ticker its broker no longer lists: kept so the symbol is not lost,
    // but not tradable.
    bool isAvailable() const { return available_; }
    void setAvailable(bool available) { available_ = available; }

    InstrumentStats stats;

    // Stands for the absence of an instrument: the invalid ticker, no rules, zeroed statistics.
    static const InstrumentPtr& invalid();
    bool isInvalid() const { return ticker_ == Ticker::invalidTicker(); }

    // Equality, hash and text are the ticker's.
    bool operator==(const Instrument& other) const { return ticker_ == other.ticker_; }
    std::size_t hash() const { return ticker_.hash(); }
    QString toString() const { return ticker_.toString(); }

    // The shared instrument of the stored ticker, with the stored rules made its rules. Raises
    // what the provider raises ("Broker not supported"); malformed rules are logged and the
    // instrument keeps its rules.
    static InstrumentPtr fromJson(const Json& map, InstrumentProvider& provider);
    Json toJson() const;

private:
    Ticker ticker_;
    FeaturesPtr features_;
    bool available_ = true;
};

}  // namespace zt
