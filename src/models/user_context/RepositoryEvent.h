#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/enums/EnumInfo.h"

namespace zt {

class ChartingView;
class ChartingContext;
class DrawingCommand;

ZT_ENUM(RepositoryEventType, loaded, tickerChanged, timeframeChanged, chartingTypeChanged, chartingContextChanged,
        chartingViewInsert, priceScaleChanged, propertyChanged, selectedCommandChanged, activeCommandChanged)

// One announcement of a change of chart state.
struct RepositoryEvent {
    explicit RepositoryEvent(RepositoryEventType type = RepositoryEventType::loaded,
                             std::shared_ptr<ChartingContext> chartingContext = {},
                             std::shared_ptr<ChartingContext> previousChartingContext = {})
        : type(type),
          chartingContext(std::move(chartingContext)),
          previousChartingContext(std::move(previousChartingContext)) {}

    RepositoryEventType type;
    // The new view, for chartingViewInsert.
    std::shared_ptr<ChartingView> chartingView;
    // The chart concerned (tickerChanged, timeframeChanged, chartingTypeChanged), or the newly
    // shown chart (chartingContextChanged).
    std::shared_ptr<ChartingContext> chartingContext;
    // The chart shown before, for chartingContextChanged.
    std::shared_ptr<ChartingContext> previousChartingContext;
    // The selected drawings for selectedCommandChanged; none when nothing is selected.
    std::optional<std::vector<std::shared_ptr<DrawingCommand>>> selectedCommands;
};

// Where the workspace objects post their events: the repository service's event stream,
// which delivers them after the posting code has finished.
class RepositoryEventSink {
public:
    virtual ~RepositoryEventSink() = default;
    virtual void post(RepositoryEvent event) = 0;
};

using RepositoryEventSinkPtr = std::shared_ptr<RepositoryEventSink>;

// Posts on the sink; without a sink the event goes nowhere.
inline void postRepositoryEvent(const RepositoryEventSinkPtr& sink, RepositoryEvent event) {
    if (sink) sink->post(std::move(event));
}

}  // namespace zt
