#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "core/stream/BroadcastStream.h"
#include "core/system/Clock.h"
#include "models/orders/OrderEnums.h"
#include "models/user_context/ChartingView.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/menu/MenuBuilder.h"
#include "presentation/widgets/tradingwidget/ports/ChartServices.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidget.h"

namespace zt {

class ChartingSectionContext;
class ChartingSectionGlobalState;

struct ChartingPanelOptions {
    ChartingViewPtr chartingView;
    ChartingSectionGlobalState* globalState = nullptr;
    ChartServices services;  // its repository events drive the panel too
    // The tab toolbar shown above the chart; none: no toolbar.
    std::function<QWidget*(const TradingWidgetControllerPtr&)> toolbar;
    std::shared_ptr<Clock> clock = Clock::system();
    // The section whose current chart the frame marks; none: no chart is marked.
    std::function<std::shared_ptr<ChartingSectionContext>()> section;
    // Opens the order ticket on the chart for the side; none: "Buy..." and "Sell..." do nothing.
    std::function<void(const ChartingContextPtr&, OrderSide, QWidget* context)> openOrderPanel;
};

// The title of a chart tab: the chart's symbol, or "No symbol" while it shows no valid
// instrument, in the accent colour, 100 px wide on one line. Redraws on every
// chartingContextChanged.
class ChartingTabTitle : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int width = 100;
    ChartingTabTitle(TradingWidgetControllerPtr controller, BroadcastStream<RepositoryEvent>* events,
                     QWidget* parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TradingWidgetControllerPtr controller_;
    StreamSubscription subscription_;
};

// The chart panel of one chart view: the view's chart with the tab toolbar, in a 2 px frame in
// the accent colour while it shows the section's current chart, and a context menu. It loads
// the chart's series at start and again on any chart's timeframe or chart-type change and on its
// own chart's ticker change; its own chart's changes also make the chart view anew (new engines,
// replay off), and it follows its view to another chart.
class ChartingPanel : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int frameWidth = 2;

    explicit ChartingPanel(ChartingPanelOptions options, QWidget* parent = nullptr);
    ~ChartingPanel() override;

    TradingWidget* tradingWidget() const { return tradingWidget_; }
    const TradingWidgetControllerPtr& controller() const { return controller_; }
    const ChartingViewPtr& chartingView() const { return options_.chartingView; }
    MenuLauncher* menuLauncher() const { return launcher_; }
    // Back to the default zoom, scroll and automatic price range.
    void resetView();
    // Whether the panel shows the section's current chart.
    bool isCurrentChart() const;
    // A new title for the chart's tab.
    ChartingTabTitle* createTitleWidget() const;
    // The context menu's entries; none while the chart has no instrument.
    std::vector<CustomContextMenuItem> contextMenuEntries();
    // Candle loads started so far.
    int candleLoads() const { return candleLoads_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void loadCandles();
    void onRepositoryEvent(const RepositoryEvent& event);
    void queueDrawingAction(DrawingCommandActionType type, DrawingCommandPtr command);

    ChartingPanelOptions options_;
    TradingWidgetControllerPtr controller_;
    QWidget* holder_ = nullptr;
    MenuLauncher* launcher_ = nullptr;
    QPointer<TradingWidget> tradingWidget_;
    StreamSubscription repositorySubscription_;
    int candleLoads_ = 0;
};

}  // namespace zt
