#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/stream/BroadcastStream.h"
#include "core/system/Clock.h"
#include "presentation/widgets/tradingwidget/drawingengine/DrawingEngine.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngine.h"
#include "presentation/widgets/tradingwidget/ordersengine/OrdersEngine.h"
#include "presentation/widgets/tradingwidget/ports/ChartServices.h"
#include "presentation/widgets/tradingwidget/replayengine/ReplayEngine.h"
#include "presentation/widgets/tradingwidget/trading_widget/ChartModel.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidgetController.h"
#include "presentation/widgets/tradingwidget/utils/InvalidationLevel.h"
#include "presentation/widgets/tradingwidget/widgets/DesktopChart.h"

class QKeyEvent;
class QWidget;

namespace zt {

// The state of one chart view: its four engines (drawing, indicators, orders, replay), kept in
// step with the controller and the services' events, the pan and wheel zoom that change the
// controller's scroll index and candle width, and the chart's keys (Delete, Escape, copy and
// paste). It asks its view to repaint through rebuild, with what the change needs, or through
// its chart model, which merges the changes from data per frame. The engines are set up again
// only when their inputs change (the chart or the series replaced, the chart's indicators
// changed): not for live bars, scrolls, zooms or replay steps.
//
// A new state is made each time the chart panel builds the chart view again: new engines, new
// subscriptions and a new replay engine attached to the controller (replay is off again).
class TradingWidgetState : public QObject {
    Q_OBJECT
public:
    TradingWidgetState(TradingWidgetControllerPtr controller, ChartServices services,
                       std::shared_ptr<Clock> clock = Clock::system(), QObject* parent = nullptr);
    ~TradingWidgetState() override;

    // Attaches the replay engine, sets the engines up and starts listening.
    void initState();
    void dispose();

    DrawingEngine drawingEngine;
    IndicatorsEngine indicatorsEngine;
    std::shared_ptr<OrdersEngine> ordersEngine;
    ReplayEngine* replayEngine;

    // The view's repaint; the view also tells whether it is shown and its context for commands.
    std::function<void(InvalidationLevel)> rebuild;
    std::function<bool()> mounted;
    QPointer<QWidget> context;
    // The full width W of the chart view at its last layout (price column included).
    double width = 0;

    TradingWidgetController& controller() const { return *controller_; }
    const TradingWidgetControllerPtr& sharedController() const { return controller_; }
    const ChartServices& services() const { return services_; }
    const std::shared_ptr<Clock>& clock() const { return clock_; }
    ChartModel& model() { return model_; }
    ChartEngines engines();
    DesktopChartCallbacks callbacks();

    // The desktop chart's callbacks.
    void onPanStart(double x);
    void onPanUpdate(double x);
    void onPanEnd();
    QCoro::Task<> onLoadMore();
    // The factor is kept within [0.9, 1.1]; centred: the bar under the pointer stays there.
    void onZoom(double factor, bool centred, double x);

    // Keeps the scroll index between -limit (the newest bar at most limit slots left of the right
    // edge) and the oldest loaded bar at the right edge.
    void checkIndex(double W);
    void performCenteredZoom(double factor, double x, double W);

    // The chart's keys, seen by every chart view; never consumed (always false). Only presses
    // act; each action runs as a task of its own after the handler.
    bool onKeyEvent(const QKeyEvent& event);
    // Sends "delete_drawing" with the chart's selected drawings (also when there are none).
    void onDeleteKeyPressed();
    // Ends the active drawing tool.
    void onEscKeyPressed();

private:
    void initEngines();
    void updateEngine();
    void disposeEngines();
    void initializeState();
    void onControllerChanged();
    void onReplayTimeChanged();
    // The panes of their own show a run's results on their beat, the price pane with the data's.
    void onRunFinished();
    void refresh(InvalidationLevel level);

    TradingWidgetControllerPtr controller_;
    ChartServices services_;
    std::shared_ptr<Clock> clock_;
    ChartModel model_;
    StreamSubscription actionSubscription_;
    StreamSubscription repositorySubscription_;
    StreamSubscription tradingSubscription_;
    StreamSubscription indicatorsSubscription_;
    QMetaObject::Connection controllerConnection_;
    bool disposed_ = false;
};

}  // namespace zt
