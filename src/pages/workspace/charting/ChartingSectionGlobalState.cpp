#include "pages/workspace/charting/ChartingSectionGlobalState.h"

namespace zt {

ChartingSectionGlobalState::ChartingSectionGlobalState(TradingWidgetController::CandleListSource candleSource)
    : candleSource_(std::move(candleSource)) {}

TradingWidgetControllerPtr ChartingSectionGlobalState::getTradingWidgetController(const ChartingView& chartingView) {
    if (auto found = controllers_.find(chartingView.id()); found != controllers_.end()) return found.value();
    auto controller = std::make_shared<TradingWidgetController>(candleSource_);
    controller->setChartingContext(chartingView.currentChartingContext());
    controllers_.insert(chartingView.id(), controller);
    return controller;
}

void ChartingSectionGlobalState::release(const QString& chartingViewId) { controllers_.remove(chartingViewId); }

}  // namespace zt
