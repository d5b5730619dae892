/*
 * Builds and stores the shared object of one symbol. Construction fills in default rules. fromJson
 * resolves a stored ticker to the provider's shared instance and replaces that instance's rules.
 * toJson writes the ticker and the rules under the keys that fromJson reads.
 */
#include "models/instruments/Instrument.h"

#include "core/json/JsonRead.h"
#include "models/instruments/InstrumentProvider.h"

namespace zt {

Instrument::Instrument(Ticker ticker, FeaturesPtr features)
    : ticker_(std::move(ticker)), features_(features ? std::move(features) : std::make_shared<TickerFeatures>()) {}

void Instrument::setFeatures(FeaturesPtr features) {
    // A null pointer is ignored and the current rules stay.
    if (features) features_ = std::move(features);
}

void Instrument::respell(Ticker ticker) {
    // Only an equal ticker is taken, so the stored spelling changes while equality with the old
    // ticker holds.
    if (ticker == ticker_) ticker_ = std::move(ticker);
}

const InstrumentPtr& Instrument::invalid() {
    static const InstrumentPtr instrument = std::make_shared<Instrument>(Ticker::invalidTicker());
    return instrument;
}

InstrumentPtr Instrument::fromJson(const Json& map, InstrumentProvider& provider) {
    const JSonSupport json(map);
    const Ticker ticker = Ticker::fromNested(json, "ticker");
    // The invalid ticker yields the one shared invalid instrument without asking the provider.
    if (ticker == Ticker::invalidTicker()) return invalid();
    InstrumentPtr instrument = provider.findOrCreateInstrument(ticker);
    // Errors while reading the rules are logged and the instrument is still returned with its
    // earlier rules. Errors from the provider above are not caught.
    try {
        const QString brokerId = JsonRead::requireText(JsonRead::required(map, "ticker"), "brokerId");
        instrument->setFeatures(TickerFeaturesFactory::fromJson(brokerId, JsonRead::required(map, "features")));
    } catch (const std::exception& e) {
        json_detail::reportError(e, QStringLiteral("Deserialization issue with Instrument.fromJson"));
    }
    return instrument;
}

Json Instrument::toJson() const {
    Json j = Json::object();
    j["ticker"] = ticker_.toJson();
    j["features"] = features_->toJson();
    return j;
}

}  // namespace zt
