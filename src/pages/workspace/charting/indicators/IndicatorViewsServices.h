#pragma once

#include <functional>
#include <memory>

#include "models/user_context/ChartingContext.h"
#include "models/user_context/WatchListContext.h"
#include "services/indicators/Indicator.h"

namespace zt {

class ChartingSectionContext;
class DialogHostPort;
class FeaturesTourService;
class IndicatorsEngine;
class IndicatorsService;

// Where the script editors keep their shared engine.
struct IndicatorEditorEngineSlot {
    IndicatorEditorEngineSlot();
    ~IndicatorEditorEngineSlot();
    std::unique_ptr<IndicatorsEngine> engine;
};

// What the indicators panel, the settings dialog and the script editor work with. None of them
// keeps the current chart: each use asks the charting section again.
struct IndicatorViewsServices {
    IndicatorsService* indicators = nullptr;
    // The charting section of the user context's chart page; none before the workspace loads.
    std::function<std::shared_ptr<ChartingSectionContext>()> chartingSection;
    // Where the dialogs open.
    DialogHostPort* host = nullptr;
    // Wraps the panel as the target of its tour step; none: the panel stands alone.
    FeaturesTourService* tour = nullptr;
    // The engine that compiles in the script editor, shared by every editor and made on first
    // use.
    std::shared_ptr<IndicatorEditorEngineSlot> editorEngine = std::make_shared<IndicatorEditorEngineSlot>();

    // The chart at the current index of the current chart view; none without a section.
    ChartingContextPtr currentChart() const;
    // The section's favourites; none without a section.
    IndicatorFavoritesContext* favorites() const;
    bool isFavorite(const Indicator& indicator) const;
    // Removes a favourite key or appends it.
    void switchFavorite(const Indicator& indicator) const;
    IndicatorsEngine& compileEngine() const;
};

}  // namespace zt
