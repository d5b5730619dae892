#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/json/Json.h"
#include "models/user_context/RepositoryEvent.h"

namespace zt {

// One pane of a chart; the first pane of a chart is its price pane.
class SubWindowContext {
public:
    explicit SubWindowContext(RepositoryEventSinkPtr events = {}, double height = 100, int visualOrder = 0,
                              std::optional<QString> indicatorKey = std::nullopt);

    // Bounds of a fixed price scale; both none while the pane fits its prices automatically.
    const std::optional<double>& priceScaleLow() const { return priceScaleLow_; }
    const std::optional<double>& priceScaleHigh() const { return priceScaleHigh_; }
    bool isAutoFit() const { return !priceScaleLow_ && !priceScaleHigh_; }

    // Fixes the price scale; posts priceScaleChanged.
    void setPriceScales(double low, double high);
    // Back to automatic fit; posts priceScaleChanged.
    void setPriceAutoFit();

    double height = 100;                   // relative height
    int visualOrder = 0;                   // position from top to bottom
    std::optional<QString> indicatorKey;   // the indicator drawn in the pane; none for the price pane

    // Raises JsonFieldError when "height" or "visualOrder" is absent or malformed.
    static std::shared_ptr<SubWindowContext> fromJson(const Json& map, const RepositoryEventSinkPtr& events);
    Json toJson() const;

private:
    RepositoryEventSinkPtr events_;
    std::optional<double> priceScaleLow_;
    std::optional<double> priceScaleHigh_;
};

using SubWindowContextPtr = std::shared_ptr<SubWindowContext>;

}  // namespace zt
