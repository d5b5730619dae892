#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "core/stream/BroadcastStream.h"
#include "core/system/Clock.h"
#include "models/user_context/ChartingView.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/tradingwidget/ports/ChartServices.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidget.h"

namespace zt {

class ChartingSectionGlobalState;

struct ChartingPanelOptions {
    ChartingViewPtr chartingView;
    ChartingSectionGlobalState* globalState = nullptr;
    ChartServices services;  // its repository events drive the panel too
    // The tab toolbar shown above the chart; none: no toolbar.
    std::function<QWidget*(const TradingWidgetControllerPtr&)> toolbar;
    std::shared_ptr<Clock> clock = Clock::system();
};

// The chart panel of one chart view: shows the view's chart in a chart view with the tab
// toolbar, loads the series of the chart's instrument and timeframe at start, and builds the
// chart view anew (new engines, replay off) when its chart's ticker, timeframe or type changes
// or the view shows another chart.
class ChartingPanel : public ThemedWidget {
    Q_OBJECT
public:
    explicit ChartingPanel(ChartingPanelOptions options, QWidget* parent = nullptr);
    ~ChartingPanel() override;

    TradingWidget* tradingWidget() const { return tradingWidget_; }
    const TradingWidgetControllerPtr& controller() const { return controller_; }
    // Back to the default zoom, scroll and automatic price range.
    void resetView();

private:
    void build();
    void loadCandles();
    void onRepositoryEvent(const RepositoryEvent& event);

    ChartingPanelOptions options_;
    TradingWidgetControllerPtr controller_;
    QPointer<TradingWidget> tradingWidget_;
    StreamSubscription repositorySubscription_;
};

}  // namespace zt
