/*
 * Holds the size, order, indicator and optional fixed price scale of one chart pane. Each scale
 * setter posts priceScaleChanged on the shared sink. fromJson reads the required height and order
 * first, then the optional bounds and indicator key; toJson writes absent optionals as null.
 */
#include "models/user_context/SubWindowContext.h"

#include "core/json/JsonRead.h"

namespace zt {

SubWindowContext::SubWindowContext(RepositoryEventSinkPtr events, double height, int visualOrder,
                                   std::optional<QString> indicatorKey)
    : height(height), visualOrder(visualOrder), indicatorKey(std::move(indicatorKey)), events_(std::move(events)) {}

void SubWindowContext::setPriceScales(double low, double high) {
    priceScaleLow_ = low;
    priceScaleHigh_ = high;
    // The event carries only its type and is posted even when the bounds did not change; without a
    // sink it is dropped.
    postRepositoryEvent(events_, RepositoryEvent(RepositoryEventType::priceScaleChanged));
}

void SubWindowContext::setPriceAutoFit() {
    priceScaleLow_.reset();
    priceScaleHigh_.reset();
    postRepositoryEvent(events_, RepositoryEvent(RepositoryEventType::priceScaleChanged));
}

std::shared_ptr<SubWindowContext> SubWindowContext::fromJson(const Json& map, const RepositoryEventSinkPtr& events) {
    const JSonSupport json(map);
    // Both keys are fetched before any conversion, so an absent one raises first; the raw values
    // are kept for the error text when a type is wrong.
    const Json& heightValue = JsonRead::required(map, "height");
    const Json& orderValue = JsonRead::required(map, "visualOrder");
    const auto height = json.from<double>("height");
    if (!height) json_detail::fail("height", "double", heightValue);
    const int order = json_detail::integerValue<int>("visualOrder", orderValue);

    auto pane = std::make_shared<SubWindowContext>(events, *height, order);
    // The two bounds are read independently, so a document with only "priceScaleLow" gives one
    // fixed bound, and isAutoFit is then false.
    pane->priceScaleLow_ = json.from<double>("priceScaleLow");
    pane->priceScaleHigh_ = json.from<double>("priceScaleHigh");
    pane->indicatorKey = json.from<QString>("indicatorKey");
    return pane;
}

Json SubWindowContext::toJson() const {
    Json j = Json::object();
    // Absent optionals become explicit nulls, so all five keys appear in every output.
    j["priceScaleLow"] = priceScaleLow_ ? Json(*priceScaleLow_) : Json(nullptr);
    j["priceScaleHigh"] = priceScaleHigh_ ? Json(*priceScaleHigh_) : Json(nullptr);
    j["height"] = height;
    j["visualOrder"] = visualOrder;
    j["indicatorKey"] = indicatorKey ? Json(indicatorKey->toStdString()) : Json(nullptr);
    return j;
}

}  // namespace zt
