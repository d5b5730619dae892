/*
 * Connects one chart's snapshot to its stored drawings, the add-in painters, the drawing service's
 * active tool and the repository event stream. initialize() maps painters by class name, binds
 * unbound drawings to the snapshot, and subscribes to snapshot actions and active-tool changes;
 * dispose() cancels both. Painting draws each sub-window's visible drawings with the active tool
 * on top, then a global layer with the OHLC legend. Each gesture goes first to the eligible stored
 * drawings, then to the active tool if it feeds that sub-window. Entry points run inside
 * guarded(), so errors are logged rather than escaping Qt handlers.
 */
#include "presentation/widgets/tradingwidget/drawingengine/DrawingEngine.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/drawing/PainterHelper.h"
#include "core/formatters/Formatter.h"
#include "core/log/LogService.h"
#include "presentation/widgets/tradingwidget/drawingengine/CandleUnderPointer.h"
#include "presentation/widgets/tradingwidget/utils/ChartLegend.h"
#include "models/addin/AddInsRepository.h"
#include "models/addin/ChartingSnapshot.h"
#include "models/addin/SubWindowSnapshot.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/theming/ThemeColor.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidgetController.h"

namespace zt {

// Any exception from body is logged with issueMessage and swallowed, so a failing drawing or
// add-in cannot unwind out of a paint or mouse handler. Non-standard exceptions are logged without
// detail.
template <typename F>
void DrawingEngine::guarded(F&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        LogService::error(error, QString::fromLatin1(issueMessage));
    } catch (...) {
        LogService::error(QString::fromLatin1(issueMessage));
    }
}

// Only stores dependencies; nothing listens until initialize().
DrawingEngine::DrawingEngine(Dependencies dependencies)
    : controller(dependencies.controller),
      snapshot(std::move(dependencies.snapshot)),
      service_(dependencies.services.drawingService),
      addIns_(dependencies.services.addIns),
      repositoryEvents_(dependencies.services.repositoryEvents),
      currentChartingContext_(std::move(dependencies.services.currentChartingContext)) {}

// ---- life

void DrawingEngine::initialize() {
    guarded([&] {
        painters.clear();
        // Painters are keyed by command class name; a later painter of the same class replaces an
        // earlier one. With no add-ins the map stays empty and no drawing can be painted.
        if (addIns_ && !addIns_->addIns().empty()) {
            for (const DrawingCommandPainterPtr& painter : addIns_->getPainters())
                if (painter) painters[painter->commandClassName()] = painter;
        }
        bindDrawings();
    });
    // Any single action triggers performActions(), which works through every queued action. A
    // later notification then finds an empty queue.
    if (snapshot) actionSubscription_ = snapshot->actionStream().listen([this](const DrawingCommandAction&) { performActions(); });
    if (service_) {
        serviceSubscription_ = service_->events().listen([this](const DrawingCommandServiceEvent& event) {
            // Every event type other than active_command_before_changed is treated as the new tool
            // being active.
            if (event.type == DrawingCommandServiceEventType::active_command_before_changed)
                onActiveCommandBeforeChanged(event.command);
            else
                onActiveCommandChanged(event.command);
        });
    }
}

void DrawingEngine::dispose() {
    // After this no action or service callback reaches the engine.
    actionSubscription_.cancel();
    serviceSubscription_.cancel();
}

// ---- helpers

std::vector<DrawingCommandPtr>* DrawingEngine::drawings() const {
    // A pointer into the charting context's own list, so performAction can add and remove drawings
    // in place. It is null without a controller or context.
    if (!controller || !controller->chartingContext()) return nullptr;
    return &controller->chartingContext()->drawingContext.commands;
}

// A copy holding only non-null readable drawings. Loops over it stay valid even if the stored list
// changes meanwhile.
std::vector<DrawingCommandPtr> DrawingEngine::drawingList() const {
    const auto* list = drawings();
    if (!list) return {};
    std::vector<DrawingCommandPtr> out;
    out.reserve(list->size());
    for (const DrawingCommandPtr& drawing : *list)
        if (drawing && drawing->isReadable()) out.push_back(drawing);
    return out;
}

DrawingCommandPtr DrawingEngine::activeCommand() { return service_ ? service_->activeCommand() : nullptr; }

bool DrawingEngine::isEligible(const DrawingCommand& drawing, const SubWindowSnapshot& subWindow) {
    // A stored drawing belongs to the sub-window it is painted in, also when it was read back
    // from a document (which does not keep the binding flag).
    return drawing.indicatorKey == subWindow.indicatorKey;
}

bool DrawingEngine::mayFollow(const DrawingCommand& tool) const {
    // The tool may be moved to this chart unless it is tied to a sub-window and already bound to
    // another snapshot. It may move when not tied, when unbound, or when already bound here.
    return !tool.subWindowAssociated() || !tool.snapshot() || tool.snapshot() == snapshot;
}

bool DrawingEngine::feeds(const DrawingCommandPtr& tool, const SubWindowSnapshot& subWindow) const {
    // The active tool gets a sub-window's gestures only while bound to this snapshot and
    // associated with that sub-window.
    return tool && tool->snapshot() == snapshot && tool->isAssociateSubWindow(subWindow);
}

// Drawings with no snapshot yet, such as ones read back from a document, are bound to this chart;
// existing bindings are kept.
void DrawingEngine::bindDrawings() {
    if (!snapshot) return;
    for (const DrawingCommandPtr& drawing : drawingList())
        if (!drawing->snapshot()) drawing->setup(snapshot);
}

void DrawingEngine::logFailure(const DrawingCommand& drawing, const std::exception* error) {
    // failing_ holds the addresses of drawings that failed, so a painter throwing on every frame
    // is logged once. paintOne removes the entry after a clean paint, so a later failure logs
    // again.
    if (!failing_.insert(&drawing).second) return;
    if (error) LogService::error(*error, QString::fromLatin1(issueMessage));
    else LogService::error(QString::fromLatin1(issueMessage));
}

void DrawingEngine::requestRepaint() const {
    // The sub-window repaint and the global repaint are each optional.
    if (repaint) repaint();
    if (repaintGlobal) repaintGlobal();
}

void DrawingEngine::postEvent(RepositoryEvent event) const {
    if (!repositoryEvents_) return;
    // The event is stamped with this controller's charting context, so listeners know which chart
    // it concerns. Without an event stream it is dropped.
    if (controller) event.chartingContext = controller->chartingContext();
    repositoryEvents_->post(std::move(event));
}

// ---- painting

AppThemePtr DrawingEngine::themeOf(const QPainter& canvas) {
    const QPaintDevice* device = canvas.device();
    // A widget canvas gives that widget's theme; any other paint device gets the root theme.
    if (device && device->devType() == QInternal::Widget) return ApplicationTheme::themeOf(static_cast<const QWidget*>(device));
    return ThemeBuilder::root();
}

const AppLocalizations& DrawingEngine::languageOf(const QPainter& canvas) {
    const QPaintDevice* device = canvas.device();
    // Same rule for localisations, falling back to English.
    if (device && device->devType() == QInternal::Widget) return appLocalizationsOf(static_cast<const QWidget*>(device));
    return AppLocalizations::english();
}

void DrawingEngine::paintOne(DrawingCommandPainter& painter, DrawingCommand& drawing, QPainter& canvas,
                             const SubWindowSnapshot& subWindow) {
    canvas.save();
    try {
        painter.draw(drawing, canvas, *snapshot, subWindow);
        canvas.restore();
        canvas.save();
        painter.drawAnchors(drawing, canvas, subWindow);
        // A clean paint clears the drawing's failure mark, so a later failure is logged again.
        failing_.erase(&drawing);
    } catch (const std::exception& error) {
        logFailure(drawing, &error);
    } catch (...) {
        logFailure(drawing, nullptr);
    }
    canvas.restore();
}

void DrawingEngine::paintGlobalOne(DrawingCommandPainter& painter, DrawingCommand& drawing, QPainter& canvas) {
    // Unlike paintOne, success here does not clear the failure mark.
    canvas.save();
    try {
        painter.drawGlobal(drawing, canvas, *snapshot);
    } catch (const std::exception& error) {
        logFailure(drawing, &error);
    } catch (...) {
        logFailure(drawing, nullptr);
    }
    canvas.restore();
}

// Drawings are bound first so newly read ones have a snapshot. Stored drawings are then painted in
// list order, skipping the active tool, drawings without a painter, hidden drawings and drawings
// of other sub-windows.
void DrawingEngine::draw(QPainter& canvas, const SubWindowSnapshot& subWindow) {
    guarded([&] {
        if (!snapshot) return;
        const DrawingCommandPtr active = activeCommand();
        bindDrawings();
        for (const DrawingCommandPtr& drawing : drawingList()) {
            if (drawing == active) continue;
            const auto painter = painters.find(drawing->className());
            if (painter == painters.end() || !drawing->isVisible()) continue;
            if (drawing->indicatorKey != subWindow.indicatorKey) continue;
            paintOne(*painter->second, *drawing, canvas, subWindow);
        }
        // The tool being used, on top, whatever its visibility, on the chart it follows.
        if (!active || active->snapshot() != snapshot || active->indicatorKey != subWindow.indicatorKey) return;
        const auto painter = painters.find(active->className());
        if (painter != painters.end()) paintOne(*painter->second, *active, canvas, subWindow);
    });
}

bool DrawingEngine::drawsIn(const SubWindowSnapshot& subWindow) {
    // Tells whether draw would paint anything in this sub-window. An unbound readable drawing
    // counts, whatever its sub-window, because draw binds it first. The stored list is walked
    // directly rather than copied.
    if (!snapshot) return false;
    const DrawingCommandPtr active = activeCommand();
    auto painted = [&](const DrawingCommand& drawing) {
        return drawing.indicatorKey == subWindow.indicatorKey && painters.count(drawing.className()) > 0;
    };
    if (active && active->snapshot() == snapshot && painted(*active)) return true;
    if (const auto* list = drawings()) {
        for (const DrawingCommandPtr& drawing : *list) {
            if (!drawing || !drawing->isReadable()) continue;
            if (!drawing->snapshot()) return true;
            if (drawing != active && drawing->isVisible() && painted(*drawing)) return true;
        }
    }
    return false;
}

void DrawingEngine::drawGlobal(QPainter& canvas) {
    // The global pass checks neither visibility nor sub-window; only a painter for the class is
    // needed. The legend runs in its own guarded call, so a failing drawing does not suppress it.
    guarded([&] {
        if (!snapshot) return;
        const DrawingCommandPtr active = activeCommand();
        for (const DrawingCommandPtr& drawing : drawingList()) {
            const auto painter = painters.find(drawing->className());
            if (painter != painters.end()) paintGlobalOne(*painter->second, *drawing, canvas);
        }
        if (!active || active->snapshot() != snapshot) return;
        const auto painter = painters.find(active->className());
        if (painter != painters.end()) paintGlobalOne(*painter->second, *active, canvas);
    });
    guarded([&] { drawOHCL(canvas); });
}

const CandleStick* DrawingEngine::legendCandle() const {
    // A legend needs candles and a pointer position; onHover sets the position and onExit clears
    // it. The controller serves as the time mapping, and the replay time caps the candidate
    // candles. The result points into the controller's candle list.
    if (!controller || !controller->candles || !mouseX || !mouseY) return nullptr;
    // The bar whose time-x is nearest the pointer, as the cross-hair names it; during replay
    // none after the replay time.
    const CandleStickList& candles = *controller->candles;
    const auto index = CandleUnderPointer::nearestIndex(candles, *controller, *mouseX, controller->replayCurrentTime());
    return index ? &candles[*index] : nullptr;
}

std::optional<QString> DrawingEngine::legendText() const {
    const CandleStick* candle = legendCandle();
    if (!candle) return std::nullopt;
    // A filler stands for a period without trades: its time, no prices.
    if (candle->isFiller) return dateFormatter(candle->date());
    // Reads the date and time, two spaces, then O:, H:, L: and C: with formatted prices.
    return dateFormatter(candle->date()) + QStringLiteral("  O:") + Formatter::formatPrice(candle->open) +
           QStringLiteral("  H:") + Formatter::formatPrice(candle->high) + QStringLiteral("  L:") +
           Formatter::formatPrice(candle->low) + QStringLiteral("  C:") + Formatter::formatPrice(candle->close);
}

void DrawingEngine::drawOHCL(QPainter& canvas) {
    const CandleStick* candle = legendCandle();
    if (!candle) return;
    const CandleSticksThemeData style = ThemeManager::candleSticksStyle();
    // The down colour is used when open exceeds close or either is NaN; equal open and close count
    // as up. legendText() finds the same candle, so the dereference below has a value.
    const bool down = candle->open > candle->close || std::isnan(candle->open) || std::isnan(candle->close);
    TextPaintStyle text;
    text.font.setPixelSize(static_cast<int>(legendFontSize));
    text.color = toQColor(down ? style.downColor : style.upColor);
    PainterHelper::drawText(canvas, *legendText(), text, TextHAlignValue::left, TextVAlignValue::middle,
                            ChartLegend::left, ChartLegend::top, ChartLegend::right, ChartLegend::bottom);
}

QString DrawingEngine::numberFormat(int value) {
    // Pads to two digits: 7 gives "07", 12 stays "12".
    return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

QString DrawingEngine::dateFormatter(const QDateTime& date) {
    // Year-month-day hour:minute in the date's own time spec, without seconds. The year is not
    // padded.
    const QDate day = date.date();
    const QTime time = date.time();
    return QString::number(day.year()) + QLatin1Char('-') + numberFormat(day.month()) + QLatin1Char('-') +
           numberFormat(day.day()) + QLatin1Char(' ') + numberFormat(time.hour()) + QLatin1Char(':') +
           numberFormat(time.minute());
}

// ---- gestures

void DrawingEngine::onHover(const SubWindowSnapshot& s, double x, double y) {
    // Stores the pointer for the legend. Each eligible stored drawing is bound if needed and
    // hovered. While selection is enabled, its anchor path becomes hover or none, but a selected
    // path keeps its status.
    guarded([&] {
        mouseX = x;
        mouseY = y;
        const DrawingCommandPtr active = activeCommand();
        for (const DrawingCommandPtr& drawing : drawingList()) {
            if (drawing == active || !isEligible(*drawing, s)) continue;
            if (!drawing->snapshot()) drawing->setup(snapshot);
            drawing->onHover(s, x, y);
            AnchorPath& path = drawing->anchorPath();
            if (snapshot && snapshot->selectionEnabled && path.status != AnchorPathStatus::selected)
                path.status = path.pointNearPath(s, x, y) ? AnchorPathStatus::hover : AnchorPathStatus::none;
        }
        // The active tool follows the chart under the pointer, until it takes a press.
        if (active && mayFollow(*active)) active->setSnapshot(snapshot);
        // After being moved to this chart, the tool only gets the hover if it is tied to this
        // sub-window. Only the global layer is repainted here.
        if (feeds(active, s)) active->onHover(s, x, y);
    });
    if (repaintGlobal) repaintGlobal();
}

void DrawingEngine::onExit(const SubWindowSnapshot& s) {
    guarded([&] {
        // Clearing the pointer makes legendCandle() null, so the legend disappears on the next
        // global paint.
        mouseX.reset();
        mouseY.reset();
        const DrawingCommandPtr active = activeCommand();
        for (const DrawingCommandPtr& drawing : drawingList())
            if (drawing != active && isEligible(*drawing, s)) drawing->onExit();
        if (feeds(active, s)) active->onExit();
    });
    if (repaintGlobal) repaintGlobal();
}

void DrawingEngine::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    // Without a snapshot nothing happens, since the drawings' anchor paths need it.
    guarded([&] {
        if (!snapshot) return;
        // A press starts with no mode: one left by a tap or a double tap does not stick.
        snapshot->mouseMode = DrawingSystemLayerMouseMode::none;
        const DrawingCommandPtr active = activeCommand();
        bindDrawings();
        for (const DrawingCommandPtr& drawing : drawingList()) {
            if (drawing == active || !isEligible(*drawing, s)) continue;
            drawing->onPanDown(s, x, y);
            drawing->anchorPath().onPanDown(*snapshot, s, x, y);
        }
        // The selection is read after the stored drawings and anchor paths have handled the press.
        // Every anchor status is then reset and this selection is marked and announced, which is
        // what the toolbar listens to.
        if (ChartingContextPtr chart = controller ? controller->chartingContext() : nullptr)
            setSelections(chart->findSelection());
        // Pressing this chart moves an allowed tool here before it receives the press.
        if (active && mayFollow(*active)) active->setSnapshot(snapshot);
        if (feeds(active, s)) active->onPanDown(s, x, y);
        // Without any tool (no drawing service), a press pans the chart as the pointer's does.
        if (!active && snapshot->mouseMode == DrawingSystemLayerMouseMode::none)
            snapshot->mouseMode = DrawingSystemLayerMouseMode::drag;
    });
}

void DrawingEngine::onPanUpdate(const SubWindowSnapshot& s, double x, double y) {
    // Only the global layer is repainted during a drag.
    guarded([&] {
        const DrawingCommandPtr active = activeCommand();
        for (const DrawingCommandPtr& drawing : drawingList()) {
            if (drawing == active || !isEligible(*drawing, s)) continue;
            drawing->onPanUpdate(s, x, y);
            drawing->anchorPath().onPanUpdate(s, x, y);
        }
        if (feeds(active, s)) active->onPanUpdate(s, x, y);
    });
    if (repaintGlobal) repaintGlobal();
}

void DrawingEngine::onPanEnd(const SubWindowSnapshot& s) {
    guarded([&] {
        const DrawingCommandPtr active = activeCommand();
        for (const DrawingCommandPtr& drawing : drawingList())
            if (drawing != active && isEligible(*drawing, s)) drawing->onPanEnd();
        if (feeds(active, s)) active->onPanEnd();
        // Undoes the drag mode set at the press when there is no tool.
        if (!active && snapshot) snapshot->mouseMode = DrawingSystemLayerMouseMode::none;
    });
}

void DrawingEngine::onTapDown(const SubWindowSnapshot& s) {
    guarded([&] {
        const DrawingCommandPtr active = activeCommand();
        for (const DrawingCommandPtr& drawing : drawingList())
            if (drawing != active && isEligible(*drawing, s)) drawing->onTapDown();
        // Unlike pan events, the anchor paths are not told of a tap down.
        if (feeds(active, s)) active->onTapDown();
    });
}

void DrawingEngine::onTapUp(const SubWindowSnapshot&) {
    guarded([&] {
        activeCommand();
        // A press that did not become a drag ends here.
        if (snapshot) snapshot->mouseMode = DrawingSystemLayerMouseMode::none;
    });
}

void DrawingEngine::onTap(const SubWindowSnapshot&) {
    guarded([&] {
        const DrawingCommandPtr active = activeCommand();
        // A tap only moves an allowed tool to this chart; no gesture is passed on.
        if (active && mayFollow(*active)) active->setSnapshot(snapshot);
    });
}

void DrawingEngine::onDoubleTapDown(const SubWindowSnapshot& s, double x, double y) {
    guarded([&] {
        const DrawingCommandPtr active = activeCommand();
        for (const DrawingCommandPtr& drawing : drawingList())
            if (drawing != active && isEligible(*drawing, s)) drawing->onDoubleTapDown(s, x, y);
        // The double tap goes to stored drawings and the tool with its position.
        if (feeds(active, s)) active->onDoubleTapDown(s, x, y);
    });
}

// ---- selection and the active tool

void DrawingEngine::setSelections(const std::vector<DrawingCommandPtr>& selection) {
    // Each stored readable drawing is first reset to none, then each given drawing is marked
    // selected.
    for (const DrawingCommandPtr& drawing : drawingList()) drawing->anchorPath().status = AnchorPathStatus::none;
    for (const DrawingCommandPtr& drawing : selection) drawing->anchorPath().status = AnchorPathStatus::selected;
    RepositoryEvent event(RepositoryEventType::selectedCommandChanged);
    // An empty selection is sent with no list at all, so the toolbar's optional selection becomes
    // empty and its panel hides. One drawing sends a list of one and shows the panel.
    if (!selection.empty()) event.selectedCommands = selection;
    postEvent(std::move(event));
}

void DrawingEngine::resetSelection() { setSelections({}); }

bool DrawingEngine::isChartingViewActive() const {
    // Without a provider every engine counts as the current one. Otherwise only the engine whose
    // charting context is the current one does.
    if (!currentChartingContext_) return true;
    return controller && controller->chartingContext() && currentChartingContext_() == controller->chartingContext();
}

void DrawingEngine::onActiveCommandBeforeChanged(const DrawingCommandPtr& old) {
    guarded([&] {
        if (!snapshot) return;
        // Runs for every engine, not only the current chart's. The old tool is bound to this
        // snapshot before it is deactivated.
        snapshot->mouseMode = DrawingSystemLayerMouseMode::none;
        snapshot->mouseCursor = Qt::CrossCursor;
        if (!old) return;
        old->internalSetup(snapshot);
        old->onDeactivate();
    });
    requestRepaint();
}

void DrawingEngine::onActiveCommandChanged(const DrawingCommandPtr& command) {
    // Engines of other charts return here. Only the current chart's engine activates the new tool,
    // clears the selection and announces the change.
    if (!isChartingViewActive()) return;
    guarded([&] {
        if (!snapshot) return;
        snapshot->mouseMode = DrawingSystemLayerMouseMode::none;
        snapshot->mouseCursor = Qt::CrossCursor;
        if (command) {
            command->internalSetup(snapshot);
            command->onActivate();
        }
        resetSelection();
        postEvent(RepositoryEvent(RepositoryEventType::activeCommandChanged));
    });
    requestRepaint();
}

// ---- actions

void DrawingEngine::performActions() {
    if (!snapshot) return;
    // The queue is copied before acting on it. clearActions() afterwards empties the snapshot's
    // queue, including anything queued while acting.
    const std::vector<DrawingCommandAction> pending = snapshot->actions;
    guarded([&] {
        bindDrawings();
        for (const DrawingCommandAction& action : pending) performAction(action);
    });
    snapshot->clearActions();
}

void DrawingEngine::performAction(const DrawingCommandAction& action) {
    using T = DrawingCommandActionType;
    std::vector<DrawingCommandPtr>* list = drawings();
    // Applies a change to each non-null stored drawing, then clears the selection and returns to
    // the default tool.
    const auto setAll = [&](auto change) {
        if (list)
            for (const DrawingCommandPtr& drawing : *list)
                if (drawing) change(*drawing);
        resetSelection();
        if (service_) service_->activateDefaultCommand();
    };
    switch (action.type) {
    case T::persist: {
        // The drawing is added only if that pointer is not already stored. Selecting it announces
        // it, so the toolbar shows for the new drawing.
        if (service_) service_->insureActiveCommand();
        const DrawingCommandPtr drawing = action.command;
        if (!drawing || !list) return;
        if (std::find(list->begin(), list->end(), drawing) == list->end()) list->push_back(drawing);
        if (service_) service_->activateDefaultCommand();
        setSelections({drawing});
        break;
    }
    case T::delete_:
        if (list) {
            // Only the first entry with that pointer is removed. A drawing not in the list still
            // clears the selection and resets the tool.
            const auto found = std::find(list->begin(), list->end(), action.command);
            if (found != list->end()) list->erase(found);
        }
        setAll([](DrawingCommand&) {});
        break;
    case T::deleteAll:
        if (list) list->clear();
        setAll([](DrawingCommand&) {});
        break;
    case T::visible_all_off: setAll([](DrawingCommand& d) { d.setVisible(false); }); break;
    case T::visible_all_on: setAll([](DrawingCommand& d) { d.setVisible(true); }); break;
    case T::locked_all_on: setAll([](DrawingCommand& d) { d.setLocked(true); }); break;
    case T::locked_all_off: setAll([](DrawingCommand& d) { d.setLocked(false); }); break;
    case T::repaint:
        // Only the sub-window repaint is asked for, not the global one.
        if (repaint) repaint();
        break;
    case T::visible_on:
    case T::visible_off:
    case T::locked_on:
    // Per-drawing visibility and lock actions do nothing here.
    case T::locked_off: break;
    }
}

// ---- layers

void DrawingEngineWidget::paint(QPainter& painter) {
    painter.save();
    // The clip is intersected with any existing one to the sub-window's width and maximum height,
    // so drawings cannot paint outside their sub-window. restore() drops the clip again.
    painter.setClipRect(QRectF(0, 0, subWindow_.width, subWindow_.maxHeight), Qt::IntersectClip);
    engine_.draw(painter, subWindow_);
    painter.restore();
}

DrawingEngineGlobalWidget::DrawingEngineGlobalWidget(DrawingEngine& engine, QWidget* parent)
    : QWidget(parent), engine_(engine) {
    // Mouse events pass through this overlay to the chart below, and no background is filled, so
    // only what is painted covers the chart.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void DrawingEngineGlobalWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The overlay's screen position is refreshed on each paint, before global painters run.
    if (engine_.snapshot) engine_.snapshot->globalOffset = mapToGlobal(QPointF(0, 0));
    engine_.drawGlobal(painter);
}

}  // namespace zt
