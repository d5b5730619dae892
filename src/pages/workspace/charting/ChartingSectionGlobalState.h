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

    // The view's controller; the first request makes it, showing the view's current chart.
    TradingWidgetControllerPtr getTradingWidgetController(const ChartingView& chartingView);

private:
    TradingWidgetController::CandleListSource candleSource_;
    QHash<QString, TradingWidgetControllerPtr> controllers_;
};

}  // namespace zt
