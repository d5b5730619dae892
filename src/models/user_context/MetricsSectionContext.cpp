/*
 * Reads and writes the ticker of the metrics section under "ticker", after the common section
 * keys. A missing ticker reads as Ticker::invalidTicker() and is also written as
 * Ticker::invalidTicker(), so a section without a ticker still round-trips.
 */
#include "models/user_context/MetricsSectionContext.h"

#include "core/json/JsonRead.h"

namespace zt {

MetricsSectionContext::MetricsSectionContext()
    : SectionContext(QStringLiteral("metrics_section"), QStringLiteral("default")) {}

std::shared_ptr<MetricsSectionContext> MetricsSectionContext::fromJson(const Json& map,
                                                                       const UserContextEnvironment& environment) {
    auto section = std::make_shared<MetricsSectionContext>();
    section->readCommonKeys(map);
    section->readOwnKeys(map, environment);
    return section;
}

void MetricsSectionContext::readOwnKeys(const Json& map, const UserContextEnvironment&) {
    // Presence is checked first, so an absent key gives the invalid ticker instead of reaching
    // Ticker::fromNested.
    if (!JSonSupport(map).from<Json>("ticker")) {
        ticker.setValue(Ticker::invalidTicker());
        return;
    }
    ticker.setValue(Ticker::fromNested(JSonSupport(map), "ticker"));
}

void MetricsSectionContext::writeOwnKeys(Json& j) const {
    j["ticker"] = ticker.value().value_or(Ticker::invalidTicker()).toJson();
}

}  // namespace zt
