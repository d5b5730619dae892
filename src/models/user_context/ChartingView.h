#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/json/Json.h"
#include "models/instruments/Instrument.h"
#include "models/user_context/ChartingContext.h"
#include "models/user_context/RepositoryEvent.h"
#include "models/user_context/UserContextEnvironment.h"

namespace zt {

// One chart tab: a chart per instrument the trader has shown in it, one of them shown.
class ChartingView {
public:
    // A view with a new time-based id and no charts.
    explicit ChartingView(RepositoryEventSinkPtr events = {});

    const QString& id() const { return id_; }

    const std::vector<ChartingContextPtr>& chartingContexts() const { return chartingContexts_; }
    void appendChartingContext(ChartingContextPtr chart);

    int currentChartingContextIndex() const { return currentChartingContextIndex_; }
    // When the index differs: stores it and posts chartingContextChanged with the newly shown
    // chart and the one shown before. Raises std::out_of_range for an index with no chart.
    void setCurrentChartingContextIndex(int index);

    // The shown chart; none while the view has no chart.
    ChartingContextPtr currentChartingContext() const;

    // The instrument of the shown chart; none while the view has no chart.
    InstrumentPtr currentInstrument() const;
    // Shows the chart of an equal instrument, making one (with a price pane) when the view has
    // none; charts of other instruments stay with their drawings, indicators and timeframe.
    void setCurrentInstrument(const InstrumentPtr& instrument);

    // Makes the view one that is written whole: a view without a shown chart shows its first
    // chart (a new one with a price pane when it has none), and every chart has its price pane.
    // True when anything changed.
    bool ensureUsable();

    // Raises JsonFieldError when "id" or "currentChartingContextIndex" is absent. A chart that
    // does not read is logged and skipped; a view left without charts gets a new chart of its
    // own; the index is kept within the charts read.
    static std::shared_ptr<ChartingView> fromJson(const Json& map, const UserContextEnvironment& environment);
    // Writes the shown chart and every other chart that holds drawings or indicators, in list
    // order; the index is the shown chart's position among them.
    Json toJson() const;

private:
    ChartingContextPtr addChartingContext();

    RepositoryEventSinkPtr events_;
    QString id_;
    std::vector<ChartingContextPtr> chartingContexts_;
    int currentChartingContextIndex_ = 0;
};

using ChartingViewPtr = std::shared_ptr<ChartingView>;

}  // namespace zt
