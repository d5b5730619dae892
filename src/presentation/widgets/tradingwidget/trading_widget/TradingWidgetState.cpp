/*
 * Builds and runs the state of one chart view: its engines, its chart model and its listeners. The
 * view sets rebuild, mounted, context and width, then calls initState; dispose runs once and also
 * runs from the destructor. The controller's changed() reaches onControllerChanged. That method
 * reads change(), sets the engines up again when inputs changed, and sends the invalidation to the
 * model on the data's beat, on the next frame or at once. Service events and key actions go to
 * refresh, which calls the view's rebuild. Pan and zoom edit the controller's scroll index and
 * candle width, clamp them with checkIndex and then refresh.
 */
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidgetState.h"

#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/async/Launch.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/widgets/tradingwidget/drawing_toolbar/DrawingToolbar.h"
#include "presentation/widgets/tradingwidget/ports/ChartCommandSink.h"
#include "presentation/widgets/tradingwidget/ports/ChartTradingSource.h"

namespace zt {

namespace {

// The chart's indicator engine reads the catalogue and, while replay runs, the replay's time; its
// scripts run in the background, and the chart is built again when a run has ended.
IndicatorsEngine::Dependencies indicatorsDependencies(const ChartServices& services,
                                                     std::function<std::optional<qint64>()> replayTime,
                                                     std::function<void()> runFinished) {
    IndicatorsEngine::Dependencies deps;
    deps.catalogue = services.indicatorCatalogue;
    deps.replayCurrentTime = std::move(replayTime);
    // Scripts run in the background; runFinished is how a finished run reaches the chart.
    deps.inBackground = true;
    deps.runFinished = std::move(runFinished);
    return deps;
}

}  // namespace

// Members are built in declaration order: the engines come before controller_, services_ and
// clock_, so they read the parameters. clock is moved into clock_ only after the replay engine has
// its copy. model_ reads clock_, which is declared before it.
TradingWidgetState::TradingWidgetState(TradingWidgetControllerPtr controller, ChartServices services,
                                       std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent),
      drawingEngine(DrawingEngine::Dependencies{controller.get(), controller->snapshot, services}),
      indicatorsEngine(indicatorsDependencies(services,
                                              [this]() -> std::optional<qint64> {
                                                  // The lambda runs only after construction, so
                                                  // replayEngine is set by then; it answers like the
                                                  // controller's replayCurrentTime.
                                                  if (!replayEngine || !replayEngine->enabled()) return std::nullopt;
                                                  return replayEngine->currentTime();
                                              },
                                              // A finished run (on a turn of its own) paints with
                                              // its frames and asks for no run itself.
                                              [this] { onRunFinished(); })),
      ordersEngine(std::make_shared<OrdersEngine>(
          OrdersEngine::Dependencies{services.trading, services.commands, controller->snapshot})),
      replayEngine(new ReplayEngine(clock, this)),
      controller_(std::move(controller)),
      services_(services),
      clock_(std::move(clock)),
      model_(ChartModel::Dependencies{clock_}) {}

// dispose is guarded by disposed_, so an explicit dispose followed by destruction does the work
// once.
TradingWidgetState::~TradingWidgetState() { dispose(); }

void TradingWidgetState::onRunFinished() {
    const auto& active = indicatorsEngine.activeIndicators();
    // Indicators that do not need their own space draw on the price pane. If any is active, the
    // price pane's overlay results are repainted too; otherwise only the indicator panes are.
    const bool overlays =
        std::any_of(active.begin(), active.end(), [](const IndicatorPtr& i) { return i && !i->needOwnSpace; });
    model_.invalidateOnBeat(chartInvalidateIndicatorResults | (overlays ? chartInvalidateOverlayResults : 0u));
}

// The replay engine is handed on by reference; the state keeps ownership through its QObject
// parent.
ChartEngines TradingWidgetState::engines() { return {drawingEngine, indicatorsEngine, ordersEngine, *replayEngine}; }

DesktopChartCallbacks TradingWidgetState::callbacks() {
    DesktopChartCallbacks callbacks;
    callbacks.onZoom = [this](double factor, bool centred, double x) { onZoom(factor, centred, x); };
    callbacks.onPanUpdate = [this](double x) { onPanUpdate(x); };
    callbacks.onPanStart = [this](double x) { onPanStart(x); };
    callbacks.onPanEnd = [this] { onPanEnd(); };
    callbacks.onLoadMore = [this] { return onLoadMore(); };
    // A step of a price range's move (its start may come within a paint): painted with the
    // chart's next frame.
    callbacks.onRangeStep = [this] { model_.invalidate(chartInvalidateRangeStep); };
    // Without a charting section no drawing toolbar is built; otherwise one is created on the main
    // sub-window widget, and no pointer to it is kept here.
    if (services_.chartingSection) {
        callbacks.onMainSubWindow = [this](QWidget* main) {
            DrawingToolbarServices toolbar;
            toolbar.repositoryEvents = services_.repositoryEvents;
            toolbar.chartingSection = services_.chartingSection;
            toolbar.commands = services_.commands;
            new DrawingToolbar(std::move(toolbar), main);
        };
    }
    return callbacks;
}

// ---- life

void TradingWidgetState::initState() {
    // The engine is attached and its time callback is set before the engines are initialized. The
    // controller connection comes last, so no changed() is handled before the engines exist.
    controller_->attach(replayEngine);
    replayEngine->onTimeChanged = [this](qint64) { onReplayTimeChanged(); };
    initEngines();
    initializeState();
    controllerConnection_ = connect(controller_.get(), &TradingWidgetController::changed, this,
                                    [this] { onControllerChanged(); });
}

void TradingWidgetState::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // Cutting the connection and the subscriptions first stops further refreshes; only the drawing
    // engine is disposed explicitly.
    disconnect(controllerConnection_);
    actionSubscription_.cancel();
    repositorySubscription_.cancel();
    indicatorsSubscription_.cancel();
    tradingSubscription_.cancel();
    replayEngine->onTimeChanged = nullptr;
    disposeEngines();
}

void TradingWidgetState::initEngines() {
    TradingWidgetController& controller = *controller_;
    drawingEngine.initialize();
    const ChartingContextPtr& chart = controller.chartingContext();
    if (chart) {
        // Mirrors the controller's refreshSnapshot, except that a null series is copied too.
        controller.snapshot->symbolInformation.instrument = chart->currentInstrument();
        controller.snapshot->symbolInformation.timeframe = chart->currentTimeframe();
    }
    controller.snapshot->symbolInformation.candles = controller.candles;
    if (chart) indicatorsEngine.initialize(chart->indicatorsContext);
    // Without a context widget the palette comes from the root theme.
    const AppThemePtr theme = context ? ApplicationTheme::themeOf(context) : ThemeBuilder::root();
    ordersEngine->initialize(chart, ChartPalette::from(*theme));
}

void TradingWidgetState::updateEngine() {
    // Each input change counts as an engine reset in the model before the drawing engine is torn
    // down and every engine is set up again.
    model_.countEngineReset();
    drawingEngine.dispose();
    initEngines();
}

void TradingWidgetState::disposeEngines() { drawingEngine.dispose(); }

void TradingWidgetState::initializeState() {
    // The first load of the series, after the view's first frame.
    QPointer<TradingWidgetState> self(this);
    // The zero-delay timer runs the first load on a later turn of the event loop, after the first
    // frame. It reads the series at that time, and the timer is dropped if the state is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        if (const auto candles = controller_->candles)
            launch(candles, candles->initialize(), QStringLiteral("Chart first load"));
    });
    // Listeners hold a QPointer to the state, so events that arrive after destruction are ignored.
    actionSubscription_ = controller_->snapshot->actionStream().listen([self](const DrawingCommandAction&) {
        if (self) self->refresh(InvalidationLevel::cursor);
    });
    if (services_.repositoryEvents) {
        repositorySubscription_ = services_.repositoryEvents->listen([self](const RepositoryEvent& event) {
            if (self && event.type == RepositoryEventType::propertyChanged) self->refresh(InvalidationLevel::full);
        });
    }
    if (services_.trading) {
        tradingSubscription_ = services_.trading->subscribeToTradingUpdates([self] {
            if (self) self->refresh(InvalidationLevel::cursor);
        });
    }
    if (services_.indicators) {
        indicatorsSubscription_ = services_.indicators->subscribeToContextEvents([self] {
            // An unset mounted callback counts as shown; a hidden view ignores the event.
            if (!self || (self->mounted && !self->mounted())) return;
            if (const ChartingContextPtr& chart = self->controller_->chartingContext()) {
                self->model_.countEngineReset();
                self->indicatorsEngine.initialize(chart->indicatorsContext);
            }
            self->refresh(InvalidationLevel::full);
        });
    }
}

void TradingWidgetState::onControllerChanged() {
    if (mounted && !mounted()) return;
    const TradingWidgetController::Change change = controller_->change();
    // New inputs set the engines up again before the invalidation is queued, so the repaint uses
    // the new engines.
    if (change.inputs) updateEngine();
    // Beat changes wait for the series' beat, data changes are merged into the next frame, and the
    // rest repaint at once.
    if (change.onBeat) model_.invalidateOnBeat(change.invalidation);
    else if (change.fromData) model_.invalidate(change.invalidation);
    else model_.invalidateNow(change.invalidation);
}

void TradingWidgetState::onReplayTimeChanged() {
    if (mounted && !mounted()) return;
    model_.invalidate(chartInvalidateAllPanes);
}

void TradingWidgetState::refresh(InvalidationLevel level) {
    // Does nothing until the view has set rebuild.
    if (rebuild) rebuild(level);
}

// ---- pan and zoom

void TradingWidgetState::onPanStart(double x) {
    controller_->dragStartX = x;
    controller_->dragStartIndex = controller_->scrollIndex;
}

void TradingWidgetState::onPanUpdate(double x) {
    TradingWidgetController& c = *controller_;
    // Example: dragStartIndex 5, width 6 and a drag from x=100 to x=130 gives 5 + trunc(30/6) =
    // 10; a 5-pixel move gives trunc(0.83) = 0, so there is no change.
    c.scrollIndex = c.dragStartIndex + static_cast<int>(std::trunc((x - c.dragStartX) / c.candleWidth));
    checkIndex(width);
    refresh(InvalidationLevel::full);
}

void TradingWidgetState::onPanEnd() { controller_->dragStartIndex = controller_->scrollIndex; }

QCoro::Task<> TradingWidgetState::onLoadMore() {
    if (auto candles = controller_->candles) co_await candles->loadMore();
}

void TradingWidgetState::onZoom(double factor, bool centred, double x) {
    // A single wheel step changes the width by at most 10 percent.
    factor = std::clamp(factor, 0.9, 1.1);
    if (centred) {
        performCenteredZoom(factor, x, width);
    } else {
        TradingWidgetController& c = *controller_;
        c.candleWidth = std::clamp(c.candleWidth * factor, TradingWidgetController::minCandleWidth,
                                   TradingWidgetController::maxCandleWidth);
        checkIndex(width);
    }
    refresh(InvalidationLevel::full);
}

void TradingWidgetState::checkIndex(double W) {
    TradingWidgetController& c = *controller_;
    // Example: W=800, width 6 gives trunc(350/6) = 58 empty slots at most; narrow charts still
    // allow 10.
    const int limit = static_cast<int>(std::trunc(std::max(10.0, (W - 100) * 0.5 / c.candleWidth)));
    const int bars = c.candles ? static_cast<int>(c.candles->length()) : 0;
    c.scrollIndex = std::max(c.scrollIndex, -limit);
    // The upper bound is applied last, so with no bars scrollIndex ends at -1 or lower.
    c.scrollIndex = std::min(c.scrollIndex, bars - 1);
}

void TradingWidgetState::performCenteredZoom(double factor, double x, double W) {
    TradingWidgetController& c = *controller_;
    // updateTimeRatio needs a bar, so an empty series leaves the zoom unchanged.
    if (!c.candles || c.candles->isEmpty()) return;
    // Times are mapped over the chart area, as the chart lays them out.
    const double area = W - DesktopChart::priceColumnWidth;
    const int d = c.scrollIndex;
    // The mapping is computed with the old width and the old scroll index to find the time t under
    // the pointer.
    c.updateTimeRatio(area, c.candleWidth);
    const double t = std::trunc(static_cast<double>(c.leftTime()) + c.pixelToTimeRatio() * x);
    c.candleWidth = std::clamp(c.candleWidth * factor, TradingWidgetController::minCandleWidth,
                               TradingWidgetController::maxCandleWidth);
    c.updateTimeRatio(area, c.candleWidth);
    // The scroll moves by the pixel distance between t's new position and x, in candles. Example:
    // t now 12 px right of x at width 6 gives d - 2.
    c.scrollIndex = static_cast<int>(
        std::lround(d - ((t - static_cast<double>(c.leftTime())) / c.pixelToTimeRatio() - x) / c.candleWidth));
    checkIndex(W);
}

// ---- keys

bool TradingWidgetState::onKeyEvent(const QKeyEvent& event) {
    // Releases and auto-repeated presses do nothing, so holding a key acts once.
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return false;
    // Ctrl or Meta counts as the shortcut modifier.
    const bool modifier = event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    std::function<void()> action;
    switch (event.key()) {
    case Qt::Key_Delete: action = [this] { onDeleteKeyPressed(); }; break;
    case Qt::Key_Escape: action = [this] { onEscKeyPressed(); }; break;
    case Qt::Key_C:
        if (modifier && services_.clipboard) action = [this] { services_.clipboard->copySelection(context); };
        break;
    case Qt::Key_V:
        if (modifier && services_.clipboard)
            action = [this] {
                services_.clipboard->paste(context);
                refresh(InvalidationLevel::full);
            };
        break;
    default: break;
    }
    // The action runs on a later turn of the event loop, after every chart view has seen the
    // event.
    if (action) QTimer::singleShot(0, this, std::move(action));
    return false;
}

void TradingWidgetState::onDeleteKeyPressed() {
    const ChartingContextPtr& chart = controller_->chartingContext();
    if (!services_.commands || !chart) return;
    // The deletion runs as a task owned by the state, with the view's widget as the command's
    // context.
    launch(this, services_.commands->execute(ChartCommand::deleteDrawings(chart->findSelection()), context),
                 QStringLiteral("Deleting drawings"));
}

void TradingWidgetState::onEscKeyPressed() {
    if (DrawingToolControl* tools = services_.drawingTools) {
        // The active command is made sure of first, then the tool is deactivated only if one is
        // active; the cursor layer repaints either way.
        tools->insureActiveCommand();
        if (tools->activeCommand()) tools->activate(nullptr);
    }
    refresh(InvalidationLevel::cursor);
}

}  // namespace zt
