#pragma once

#include <QHash>
#include <QString>

#include "models/user_context/ChartingView.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidgetController.h"

namespace zt {

// What the charting section keeps across its builds: one chart controller per chart view id.
class ChartingSectionGlobalState {
public:
    explicit ChartingSectionGlobalState(TradingWidgetController::CandleListSource candleSource);

    // The view's controller; the first request makes it, showing the view's current chart, and
    // so does a request with a view none of whose charts the controller shows (the view read
    // again with the workspace).
    TradingWidgetControllerPtr getTradingWidgetController(const ChartingView& chartingView);
    // The view left the section: its controller goes, and with it the candle subscription.
    void release(const QString& chartingViewId);
    bool holds(const QString& chartingViewId) const { return controllers_.contains(chartingViewId); }

private:
    TradingWidgetController::CandleListSource candleSource_;
    QHash<QString, TradingWidgetControllerPtr> controllers_;
};

}  // namespace zt
