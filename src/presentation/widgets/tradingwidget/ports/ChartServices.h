#pragma once

#include <functional>
#include <vector>

#include "core/stream/BroadcastStream.h"
#include "models/addin/drawing/DrawingCommand.h"
#include "models/user_context/ChartingContext.h"
#include "models/user_context/RepositoryEvent.h"
#include "services/indicators/Indicator.h"

class QWidget;

namespace zt {

class AddInsRepository;
class ChartingSectionContext;
class ChartCommandSink;
class ChartTradingSource;
class DrawingCommandService;

// The indicators service as the chart sees it: the events of indicators added to, removed
// from or changed in a chart.
class IndicatorContextEvents {
public:
    virtual ~IndicatorContextEvents() = default;
    virtual StreamSubscription subscribeToContextEvents(std::function<void()> callback) = 0;
};

// The application's active drawing tool, as the chart's Escape key needs it.
class DrawingToolControl {
public:
    virtual ~DrawingToolControl() = default;
    // Makes sure a tool is active (the pointer by default).
    virtual void insureActiveCommand() = 0;
    virtual DrawingCommandPtr activeCommand() const = 0;
    // Makes the command the active tool; none ends the active tool.
    virtual void activate(DrawingCommandPtr command) = 0;
};

// The copy and paste of the selected drawings; the context is the chart view whose keys asked,
// where failures are told.
class DrawingClipboardControl {
public:
    virtual ~DrawingClipboardControl() = default;
    virtual void copySelection(QWidget* context) = 0;
    virtual void paste(QWidget* context) = 0;
};

// The services a chart view works with. Each may be absent: the chart then goes without what
// it gives (no orders drawn, no commands sent, ...).
struct ChartServices {
    ChartTradingSource* trading = nullptr;
    ChartCommandSink* commands = nullptr;
    IndicatorContextEvents* indicators = nullptr;
    // The indicator catalogue the chart's scripts come from (the indicators service's list).
    std::function<std::vector<IndicatorPtr>()> indicatorCatalogue;
    BroadcastStream<RepositoryEvent>* repositoryEvents = nullptr;
    DrawingToolControl* drawingTools = nullptr;
    DrawingClipboardControl* clipboard = nullptr;
    // The application's active drawing tool and the add-ins that paint the drawings.
    DrawingCommandService* drawingService = nullptr;
    const AddInsRepository* addIns = nullptr;
    // The chart the current chart view shows (the one a newly chosen tool acts on); absent:
    // every chart counts as shown.
    std::function<ChartingContextPtr()> currentChartingContext;
    // The user context's charting section (its templates); present: the main sub-window shows
    // the drawing toolbar of the selected drawing.
    std::function<std::shared_ptr<ChartingSectionContext>()> chartingSection;
    // Opens the ticker selector over context to set the chart's instrument; none: a chart
    // without bars offers no selector.
    std::function<void(QWidget* context, ChartingContextPtr chart)> chooseTicker;
};

}  // namespace zt
