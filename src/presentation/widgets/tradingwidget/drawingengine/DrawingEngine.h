#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/stream/BroadcastStream.h"
#include "l10n/AppLocalizations.h"
#include "models/addin/drawing/DrawingCommandPainter.h"
#include "presentation/theming/AppTheme.h"
#include "presentation/widgets/tradingwidget/ports/ChartServices.h"
#include "presentation/widgets/tradingwidget/utils/ChartLayer.h"
#include "services/drawing/DrawingCommandService.h"

namespace zt {

struct CandleStick;
class ChartingSnapshot;
class SubWindowSnapshot;
class TradingWidgetController;

// The drawing layer of one chart view. It paints the chart's drawings in each sub-window and,
// over the whole chart, what the drawings and the active tool paint there and the price
// legend of the hovered candle. It routes the sub-windows' gestures to the drawings and to the
// active tool of the drawing command service, keeps the selection, performs the drawing
// actions queued on the chart's snapshot and follows the changes of the active tool.
//
// The engine holds no drawing: the drawings are those of the chart's drawing context, oldest
// first. A tool that has taken its first press belongs to the chart it was pressed on: the
// gestures of other charts do not reach it. Every handler catches its errors and logs them
// ("DrawEngine issue"); a drawing whose painter fails is skipped and the others still paint.
class DrawingEngine {
public:
    static constexpr const char* issueMessage = "DrawEngine issue";
    static constexpr double legendFontSize = 10;

    struct Dependencies {
        // The chart view's controller and the snapshot the drawing layers share.
        QPointer<TradingWidgetController> controller;
        std::shared_ptr<ChartingSnapshot> snapshot;
        // The drawing service, the add-ins, the repository's events and the current chart.
        ChartServices services;
    };

    explicit DrawingEngine(Dependencies dependencies);
    DrawingEngine(const DrawingEngine&) = delete;
    DrawingEngine& operator=(const DrawingEngine&) = delete;

    const QPointer<TradingWidgetController> controller;
    const std::shared_ptr<ChartingSnapshot> snapshot;
    // Painters by the class name of the drawings they paint.
    std::map<QString, DrawingCommandPainterPtr> painters;
    // The desktop chart's repaint (the repaint action), and the repaint of the chart-wide layer
    // (the cross-hair follows the pointer).
    std::function<void()> repaint;
    std::function<void()> repaintGlobal;
    // The last hover position in sub-window pixels; none while the pointer is off the chart.
    std::optional<double> mouseX;
    std::optional<double> mouseY;

    // Indexes the add-in's painters and listens to the snapshot's actions and to the service.
    void initialize();
    void dispose();

    // Painting, in sub-window pixels and in chart pixels.
    void draw(QPainter& canvas, const SubWindowSnapshot& subWindow);
    // Whether draw paints a drawing in the sub-window (or binds one to the chart first): a
    // repaint of a pane without drawings sets nothing up for them.
    bool drawsIn(const SubWindowSnapshot& subWindow);
    void drawGlobal(QPainter& canvas);
    void drawOHCL(QPainter& canvas);
    // The legend of the candle under the mouse: its date, then "  O:", "  H:", "  L:" and "  C:"
    // with its prices; none without a candle or off the chart.
    std::optional<QString> legendText() const;
    // "2024-03-05 09:07": year, month, day, hour and minute, the last four on two digits.
    static QString dateFormatter(const QDateTime& date);
    static QString numberFormat(int value);
    // The theme of the widget a canvas paints on (the application's theme for an image).
    static AppThemePtr themeOf(const QPainter& canvas);
    // The language of the widget a canvas paints on (English for an image).
    static const AppLocalizations& languageOf(const QPainter& canvas);

    void onHover(const SubWindowSnapshot& subWindow, double x, double y);
    void onExit(const SubWindowSnapshot& subWindow);
    void onPanDown(const SubWindowSnapshot& subWindow, double x, double y);
    void onPanUpdate(const SubWindowSnapshot& subWindow, double x, double y);
    void onPanEnd(const SubWindowSnapshot& subWindow);
    void onTapDown(const SubWindowSnapshot& subWindow);
    void onTapUp(const SubWindowSnapshot& subWindow);
    void onTap(const SubWindowSnapshot& subWindow);
    void onDoubleTapDown(const SubWindowSnapshot& subWindow, double x, double y);

    void onActiveCommandBeforeChanged(const DrawingCommandPtr& old);
    void onActiveCommandChanged(const DrawingCommandPtr& command);
    // One pass over the snapshot's pending actions, which it then empties.
    void performActions();

private:
    const CandleStick* legendCandle() const;
    std::vector<DrawingCommandPtr>* drawings() const;
    // The drawings of the chart as they are now (handlers may change the list).
    std::vector<DrawingCommandPtr> drawingList() const;
    DrawingCommandPtr activeCommand();
    // Whether the drawing takes part in the sub-window's gestures.
    static bool isEligible(const DrawingCommand& drawing, const SubWindowSnapshot& subWindow);
    // Whether the tool may follow this chart: it has not taken a press on another chart.
    bool mayFollow(const DrawingCommand& tool) const;
    // Whether the tool follows this chart and takes the sub-window's gestures.
    bool feeds(const DrawingCommandPtr& tool, const SubWindowSnapshot& subWindow) const;
    // Binds the drawings that have no chart yet (loaded and never hovered) to this one.
    void bindDrawings();
    void paintOne(DrawingCommandPainter& painter, DrawingCommand& drawing, QPainter& canvas,
                  const SubWindowSnapshot& subWindow);
    void paintGlobalOne(DrawingCommandPainter& painter, DrawingCommand& drawing, QPainter& canvas);
    void logFailure(const DrawingCommand& drawing, const std::exception* error);
    void setSelections(const std::vector<DrawingCommandPtr>& selection);
    void resetSelection();
    bool isChartingViewActive() const;
    void postEvent(RepositoryEvent event) const;
    void performAction(const DrawingCommandAction& action);
    void requestRepaint() const;
    template <typename F>
    void guarded(F&& body);

    DrawingCommandService* service_ = nullptr;
    const AddInsRepository* addIns_ = nullptr;
    BroadcastStream<RepositoryEvent>* repositoryEvents_ = nullptr;
    std::function<ChartingContextPtr()> currentChartingContext_;
    StreamSubscription actionSubscription_;
    StreamSubscription serviceSubscription_;
    // Drawings whose painting failed, logged once until they paint again.
    std::set<const DrawingCommand*> failing_;
};

// The drawing layer of a sub-window, clipped to its chart area.
class DrawingEngineWidget final : public ChartLayer {
public:
    DrawingEngineWidget(DrawingEngine& engine, SubWindowSnapshot& subWindow) : engine_(engine), subWindow_(subWindow) {}
    void paint(QPainter& painter) override;

private:
    DrawingEngine& engine_;
    SubWindowSnapshot& subWindow_;
};

// The chart-wide drawing layer over the sub-windows and the time row. It lets every pointer
// event through to what lies beneath.
class DrawingEngineGlobalWidget final : public QWidget {
    Q_OBJECT
public:
    DrawingEngineGlobalWidget(DrawingEngine& engine, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DrawingEngine& engine_;
};

// The drawing command service as the chart's Escape key reaches it.
class DrawingServiceToolControl final : public DrawingToolControl {
public:
    explicit DrawingServiceToolControl(DrawingCommandService& service) : service_(service) {}
    void insureActiveCommand() override { service_.insureActiveCommand(); }
    DrawingCommandPtr activeCommand() const override { return service_.currentCommand(); }
    void activate(DrawingCommandPtr command) override { service_.activate(std::move(command)); }

private:
    DrawingCommandService& service_;
};

}  // namespace zt
