#include "pages/workspace/charting/ChartingSectionGlobalState.h"

#include <algorithm>

namespace zt {

ChartingSectionGlobalState::ChartingSectionGlobalState(TradingWidgetController::CandleListSource candleSource)
    : candleSource_(std::move(candleSource)) {}

namespace {

bool chartingViewHolds(const ChartingView& chartingView, const ChartingContextPtr& chart) {
    return chart && std::ranges::find(chartingView.chartingContexts(), chart) != chartingView.chartingContexts().end();
}

}  // namespace

TradingWidgetControllerPtr ChartingSectionGlobalState::getTradingWidgetController(const ChartingView& chartingView) {
    // A workspace loaded again brings the view anew under its id, with charts of its own: a
    // controller still on a chart of the workspace that went would keep its changes from the saves.
    if (auto found = controllers_.find(chartingView.id());
        found != controllers_.end() && chartingViewHolds(chartingView, found.value()->chartingContext()))
        return found.value();
    auto controller = std::make_shared<TradingWidgetController>(candleSource_);
    controller->setChartingContext(chartingView.currentChartingContext());
    controllers_.insert(chartingView.id(), controller);
    return controller;
}

void ChartingSectionGlobalState::release(const QString& chartingViewId) { controllers_.remove(chartingViewId); }

}  // namespace zt
