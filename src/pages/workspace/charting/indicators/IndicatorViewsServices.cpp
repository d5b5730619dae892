/*
 * Resolves the current chart, the favourites list and the compile engine for the indicator views
 * on each call instead of holding them. Every lookup goes through the chartingSection callback,
 * which may be unset or may return none. In that case each method falls back to null, false or
 * doing nothing.
 */
#include "pages/workspace/charting/indicators/IndicatorViewsServices.h"

#include "models/user_context/ChartingSectionContext.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngine.h"

namespace zt {

IndicatorEditorEngineSlot::IndicatorEditorEngineSlot() = default;
IndicatorEditorEngineSlot::~IndicatorEditorEngineSlot() = default;

ChartingContextPtr IndicatorViewsServices::currentChart() const {
    const auto section = chartingSection ? chartingSection() : nullptr;
    if (!section) return nullptr;
    const ChartingViewPtr view = section->currentChartingView();
    return view ? view->currentChartingContext() : nullptr;
}

IndicatorFavoritesContext* IndicatorViewsServices::favorites() const {
    const auto section = chartingSection ? chartingSection() : nullptr;
    return section ? &section->indicatorFavoritesContext : nullptr;
}

bool IndicatorViewsServices::isFavorite(const Indicator& indicator) const {
    const IndicatorFavoritesContext* list = favorites();
    return list && list->isFavorite(indicator.key);
}

void IndicatorViewsServices::switchFavorite(const Indicator& indicator) const {
    IndicatorFavoritesContext* list = favorites();
    if (!list) return;
    // The favourite is toggled by key: a present key is removed, and any other key is appended at
    // the end.
    if (list->isFavorite(indicator.key)) list->removeIndicator(indicator.key);
    else list->favoritesIndicators.push_back(indicator.key);
}

IndicatorsEngine& IndicatorViewsServices::compileEngine() const {
    // The engine is created lazily inside the shared slot, so every copy of these services
    // compiles in the same engine.
    if (!editorEngine->engine) editorEngine->engine = std::make_unique<IndicatorsEngine>();
    return *editorEngine->engine;
}

}  // namespace zt
