/*
 * Holds one chart's state and its JSON form. Charts are built only through create(), which
 * fromJson and createWithPricePane also use, so the shared_from_this in post always has an owner.
 * The instrument and timeframe setters return early when nothing changes; otherwise they reset the
 * first pane's price scale and then post an event carrying this chart. fromJson assigns the fields
 * directly and posts nothing.
 */
#include "models/user_context/ChartingContext.h"

#include <algorithm>

#include "core/json/JsonRead.h"
#include "core/log/LogService.h"
#include "core/system/Uuid.h"

namespace zt {

namespace {
bool sameInstrument(const InstrumentPtr& a, const InstrumentPtr& b) {
    // Two nulls are equal and a null never equals an instrument; otherwise the instruments' own ==
    // decides.
    if (!a || !b) return a == b;
    return *a == *b;
}

// The instrument under "currentInstrument"; absent or unreadable gives Instrument::invalid().
InstrumentPtr readInstrument(const Json& map, InstrumentProvider* instruments) {
    auto it = map.find("currentInstrument");
    // A stored null, which toJson writes for a chart without an instrument, reads back as
    // Instrument::invalid() rather than as an error.
    if (it == map.end() || it->is_null()) return Instrument::invalid();
    // Without an instrument provider the entry cannot be resolved.
    if (!instruments) return Instrument::invalid();
    try {
        return Instrument::fromJson(*it, *instruments);
    } catch (const std::exception& e) {
        // The failure is logged and the chart still loads, showing Instrument::invalid().
        json_detail::reportError(e);
        return Instrument::invalid();
    }
}
}  // namespace

ChartingContext::ChartingContext(RepositoryEventSinkPtr events)
    : events_(std::move(events)), id_(Uuid::v1()), currentInstrument_(Instrument::invalid()) {}

std::shared_ptr<ChartingContext> ChartingContext::create(RepositoryEventSinkPtr events) {
    // new is used here because the constructor is private, which make_shared cannot reach.
    return std::shared_ptr<ChartingContext>(new ChartingContext(std::move(events)));
}

std::shared_ptr<ChartingContext> ChartingContext::createWithPricePane(RepositoryEventSinkPtr events) {
    auto chart = create(events);
    // create got a copy of the sink, so the chart and its price pane post to the same sink.
    chart->subWindowsContext.push_back(std::make_shared<SubWindowContext>(std::move(events)));
    return chart;
}

void ChartingContext::post(RepositoryEventType type) {
    // shared_from_this needs a shared owner, which create() guarantees.
    postRepositoryEvent(events_, RepositoryEvent(type, shared_from_this()));
}

void ChartingContext::resetPriceScale() {
    // A chart without panes has no price scale to reset.
    if (!subWindowsContext.empty()) subWindowsContext.front()->setPriceAutoFit();
}

void ChartingContext::setCurrentInstrument(InstrumentPtr instrument) {
    // Setting the same instrument again posts nothing and keeps the price scale.
    if (sameInstrument(instrument, currentInstrument_)) return;
    currentInstrument_ = std::move(instrument);
    resetPriceScale();
    post(RepositoryEventType::tickerChanged);
}

void ChartingContext::setCurrentTimeframe(InstrumentTimeframe timeframe) {
    if (timeframe == currentTimeFrame_) return;
    currentTimeFrame_ = timeframe;
    resetPriceScale();
    post(RepositoryEventType::timeframeChanged);
}

void ChartingContext::setChartingType(ChartingType type) {
    chartType_ = type;
    post(RepositoryEventType::chartingTypeChanged);
}

bool ChartingContext::isValid() const {
    // A null instrument counts as not valid.
    return currentInstrument_ && !currentInstrument_->isInvalid() && !currentInstrument_->ticker().symbol.isEmpty();
}

QString ChartingContext::toString() const {
    return currentInstrument_ ? currentInstrument_->toString() : QStringLiteral("none");
}

bool ChartingContext::ensurePricePane() {
    // Null panes are ignored, and any pane without an indicator key counts as a price pane.
    const bool hasPricePane = std::any_of(subWindowsContext.begin(), subWindowsContext.end(),
                                          [](const SubWindowContextPtr& pane) { return pane && !pane->indicatorKey; });
    if (hasPricePane) return false;
    // The new pane goes in front because the first pane is taken as the price pane.
    subWindowsContext.insert(subWindowsContext.begin(), std::make_shared<SubWindowContext>(events_));
    return true;
}

std::shared_ptr<ChartingContext> ChartingContext::fromJson(const Json& map, const UserContextEnvironment& environment) {
    const JSonSupport json(map);
    auto chart = create(environment.events);

    JsonRead::requireKey(map, "id");
    // requireKey has already thrown for an absent id; here a present id that is not text gives "".
    chart->id_ = JsonRead::requiredTextOr(map, "id", QString());

    JsonRead::requireKey(map, "candleWidth");
    const auto width = json.from<double>("candleWidth");
    // A candleWidth that is present but not a number is also an error.
    if (!width) throw JsonFieldError("Unreadable key \"candleWidth\"");
    chart->candleWidth = *width;

    // An absent currentTimeFrame reads as d1.
    chart->currentTimeFrame_ =
        map.contains("currentTimeFrame") ? json.fromEnum("currentTimeFrame", InstrumentTimeframe::d1) : InstrumentTimeframe::d1;
    chart->subWindowsContext = JsonRead::listOf<SubWindowContextPtr>(
        map, "subWindowsContext", [&](const Json& pane) { return SubWindowContext::fromJson(pane, environment.events); });
    // This runs after the panes are read, so a chart whose panes all failed, or held only
    // indicator panes, still gets a price pane in front.
    chart->ensurePricePane();
    chart->currentInstrument_ = readInstrument(map, environment.instruments);

    chart->indicatorsContext = IndicatorsContext::fromJson(JsonRead::required(map, "indicatorsContext"));
    chart->drawingContext = DrawingContext::fromJson(JsonRead::required(map, "drawingContext"),
                                                     environment.drawingCommands, environment.events);

    // An absent chartType reads as Japanese candlesticks.
    chart->chartType_ =
        map.contains("chartType") ? json.fromEnum("chartType", ChartingType::japanese_candlestick) : ChartingType::japanese_candlestick;
    return chart;
}

Json ChartingContext::toJson() const {
    Json j = Json::object();
    j["id"] = id_.toStdString();
    // A null instrument is written as null, which readInstrument turns back into
    // Instrument::invalid().
    j["currentInstrument"] = currentInstrument_ ? currentInstrument_->toJson() : Json(nullptr);
    // Enums are written by name and read back through fromEnum.
    j["currentTimeFrame"] = enumName(currentTimeFrame_);
    j["candleWidth"] = candleWidth;
    j["indicatorsContext"] = indicatorsContext.toJson();
    j["subWindowsContext"] = JsonRead::listJson(subWindowsContext);
    j["drawingContext"] = drawingContext.toJson();
    j["chartType"] = enumName(chartType_);
    return j;
}

}  // namespace zt
