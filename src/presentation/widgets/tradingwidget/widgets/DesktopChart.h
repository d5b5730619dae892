#pragma once

#include <QPointer>
#include <QSplitter>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/system/Clock.h"
#include "models/user_context/SubWindowContext.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/tradingwidget/utils/InvalidationLevel.h"

namespace zt {

class DrawingEngine;
class DrawingEngineGlobalWidget;
class IndicatorsEngine;
class OrdersEngine;
class ReplayEngine;
class SubWindowWidget;
class TimeRowWidget;
class TradingWidgetController;

// What the chart area hands back to the chart view: zoom from the wheel, the pan and the
// loading of older bars.
struct DesktopChartCallbacks {
    std::function<void(double factor, bool centred, double x)> onZoom;
    std::function<void(double x)> onPanUpdate;
    std::function<void(double x)> onPanStart;
    std::function<void()> onPanEnd;
    std::function<QCoro::Task<>()> onLoadMore;
    // A main sub-window was made: the chart view lays its overlays on it.
    std::function<void(QWidget* mainSubWindow)> onMainSubWindow;
    // A sub-window's price range moved a step towards its new values: the chart view asks for a
    // frame, in which the sub-windows paint their steps (showRangeSteps). None: each sub-window
    // repaints at its step.
    std::function<void()> onRangeStep;
};

// The engines of one chart view.
struct ChartEngines {
    DrawingEngine& drawing;
    IndicatorsEngine& indicators;
    std::shared_ptr<OrdersEngine> orders;
    ReplayEngine& replay;
};

// The chart area of a chart view: its sub-windows stacked in a resizable split (the main
// sub-window with the candles first, then one per indicator that needs its own space), the
// 20-px time row below them and the chart-wide drawing layer over everything. Each sub-window
// has a chart area W - 70 wide and the 70-px price column on its right.
//
// Changes reach it as invalidations; the time mapping is laid out again lazily, before the
// first paint that needs it.
class DesktopChart : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double priceColumnWidth = 70;
    static constexpr int minimumPaneHeight = 100;

    DesktopChart(std::shared_ptr<TradingWidgetController> controller, ChartEngines engines,
                 DesktopChartCallbacks callbacks, std::shared_ptr<Clock> clock, QWidget* parent = nullptr);
    ~DesktopChart() override;

    // Marks every sub-window (and the time row) for a repaint of that level.
    void invalidate(InvalidationLevel level);
    // The newest bar changed in place: the main sub-window paints it and the last price again
    // (at once with paintNow).
    void invalidateLastBar(bool paintNow = false);
    // The sub-windows that show indicators run them again over the bars they show; each repaints
    // when the run's primitives come, not before (one without a current view is built again).
    void invalidateIndicatorPanes();
    // A run ended: the sub-windows that show indicators (the main one, those of their own, or
    // both) repaint with its primitives, running nothing unless a change of their own asks for it.
    void showIndicatorResults(bool mainSubWindow = true, bool ownSubWindows = true);
    // The sub-windows whose price range moved a step since they last painted paint it.
    void showRangeSteps();
    // Lays the time mapping out again when a change asked for it: the snapshot's chart area
    // and the controller's leftTime and pixelToTimeRatio for a chart area W - 70 wide.
    void ensureTimeMapping();
    // Before a sub-window paints: the time mapping, then the indicators of every sub-window
    // whose view must be computed again, run together, and those views; then the kept pictures
    // of every sub-window that must paint its own again, their indicators painted together.
    // `inRepaint`: called by a sub-window as it repaints, rather than ahead of the repaint.
    void prepareSubWindows(bool inRepaint = false);
    // A frame that moves every sub-window (a new bar) prepares them ahead of their repaint, in
    // steps on turns of the event loop of their own, so that what waits (the user's input) goes
    // between them: the views and their runs now, with the pictures that no move keeps; the
    // moves on the next turn, with the time row; the parts the moves changed on the turn after;
    // the repaint, which comes after every other event, then only shows them.
    void paintAhead();
    // How many pictures were moved for a new bar by a repaint rather than ahead of it.
    int movesInRepaint() const { return movesInRepaint_; }
    // How many pictures were painted by a repaint rather than ahead of it (all but a live bar's).
    int picturesInRepaint() const { return picturesInRepaint_; }

    const std::vector<SubWindowWidget*>& subWindows() const { return subWindows_; }
    TimeRowWidget* timeRow() const { return timeRow_; }
    QSplitter* split() const { return split_; }

    TradingWidgetController& controller() const { return *controller_; }
    const std::shared_ptr<TradingWidgetController>& sharedController() const { return controller_; }
    const ChartEngines& engines() const { return engines_; }
    const DesktopChartCallbacks& callbacks() const { return callbacks_; }
    const std::shared_ptr<Clock>& clock() const { return clock_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The time mapping, then the indicators of every sub-window whose view must be computed
    // again, run together, and those views.
    void prepareViews();
    // `wholeOnly`: only those that must be painted whole.
    void paintSubWindowBases(bool inRepaint, bool wholeOnly = false);
    // Moves the pictures of the panes a new bar moved, and their indicator layers.
    void movePicturesAhead();
    // The sub-windows whose pictures hold indicators: those of their own and the main one when
    // an indicator draws over the price.
    std::vector<SubWindowWidget*> indicatorPanes() const;

protected:
    void appearanceChanged() override;

private:
    void syncSubWindows();
    void onSplitterMoved();

    std::shared_ptr<TradingWidgetController> controller_;
    ChartEngines engines_;
    DesktopChartCallbacks callbacks_;
    std::shared_ptr<Clock> clock_;
    QSplitter* split_ = nullptr;
    TimeRowWidget* timeRow_ = nullptr;
    DrawingEngineGlobalWidget* globalLayer_ = nullptr;
    std::vector<SubWindowWidget*> subWindows_;
    // Panes taken out, waiting for their deferred delete: they read the chart, so they go with it.
    std::vector<QPointer<SubWindowWidget>> leaving_;
    std::vector<SubWindowContextPtr> contexts_;
    bool timeMappingDirty_ = true;
    int movesInRepaint_ = 0;
    int picturesInRepaint_ = 0;
    bool paintAheadPosted_ = false;
};

}  // namespace zt
