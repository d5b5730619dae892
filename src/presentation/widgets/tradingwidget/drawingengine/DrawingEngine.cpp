#include "presentation/widgets/tradingwidget/drawingengine/DrawingEngine.h"

#include <QPainter>

#include "models/addin/ChartingSnapshot.h"
#include "models/addin/SubWindowSnapshot.h"

namespace zt {

void DrawingEngine::initialize() {}

void DrawingEngine::dispose() {}

void DrawingEngine::onHover(SubWindowSnapshot&, double, double) {}

void DrawingEngine::onExit(SubWindowSnapshot&) {}

void DrawingEngine::onPanDown(SubWindowSnapshot&, double, double) {
    if (snapshot && snapshot->mouseMode == DrawingSystemLayerMouseMode::none)
        snapshot->mouseMode = DrawingSystemLayerMouseMode::drag;
}

void DrawingEngine::onPanUpdate(SubWindowSnapshot&, double, double) {}

void DrawingEngine::onPanEnd(SubWindowSnapshot&) {
    if (snapshot && snapshot->mouseMode == DrawingSystemLayerMouseMode::drag)
        snapshot->mouseMode = DrawingSystemLayerMouseMode::none;
}

void DrawingEngine::onTapDown(SubWindowSnapshot&) {}

void DrawingEngine::onTapUp(SubWindowSnapshot&) {
    // A press that did not become a drag ends here.
    if (snapshot && snapshot->mouseMode == DrawingSystemLayerMouseMode::drag)
        snapshot->mouseMode = DrawingSystemLayerMouseMode::none;
}

void DrawingEngine::onTap(SubWindowSnapshot&) {}

void DrawingEngine::onDoubleTapDown(SubWindowSnapshot&, double, double) {}

void DrawingEngine::paint(QPainter&, SubWindowSnapshot&) {}

void DrawingEngine::paintGlobal(QPainter&) {}

DrawingEngineGlobalWidget::DrawingEngineGlobalWidget(DrawingEngine& engine, QWidget* parent)
    : QWidget(parent), engine_(engine) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void DrawingEngineGlobalWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    engine_.paintGlobal(painter);
}

}  // namespace zt
