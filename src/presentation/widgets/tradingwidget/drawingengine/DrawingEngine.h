#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "presentation/widgets/tradingwidget/utils/ChartLayer.h"

namespace zt {

class ChartingSnapshot;
class SubWindowSnapshot;
class TradingWidgetController;

// The drawing layer of one chart view: it routes the sub-windows' gestures to the drawings and
// the active tool and paints the drawings. This form paints nothing and holds no drawing; it
// only does what the selection pointer does to the mouse mode (a press may pan the chart, the
// end of the drag ends it), so the chart pans.
class DrawingEngine {
public:
    QPointer<TradingWidgetController> controller;
    std::shared_ptr<ChartingSnapshot> snapshot;
    // Asks the desktop chart to repaint (the engine's repaint action).
    std::function<void()> repaint;

    void initialize();
    void dispose();

    void onHover(SubWindowSnapshot& subWindow, double x, double y);
    void onExit(SubWindowSnapshot& subWindow);
    void onPanDown(SubWindowSnapshot& subWindow, double x, double y);
    void onPanUpdate(SubWindowSnapshot& subWindow, double x, double y);
    void onPanEnd(SubWindowSnapshot& subWindow);
    void onTapDown(SubWindowSnapshot& subWindow);
    void onTapUp(SubWindowSnapshot& subWindow);
    void onTap(SubWindowSnapshot& subWindow);
    void onDoubleTapDown(SubWindowSnapshot& subWindow, double x, double y);

    // The drawings of one sub-window, in its drawing area coordinates.
    void paint(QPainter& painter, SubWindowSnapshot& subWindow);
    // What the drawings paint over the whole chart.
    void paintGlobal(QPainter& painter);
};

// The drawing layer of a sub-window.
class DrawingEngineWidget final : public ChartLayer {
public:
    DrawingEngineWidget(DrawingEngine& engine, SubWindowSnapshot& subWindow) : engine_(engine), subWindow_(subWindow) {}
    void paint(QPainter& painter) override { engine_.paint(painter, subWindow_); }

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

}  // namespace zt
