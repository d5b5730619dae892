/*
 * Paints the indicator layers of one or more panes in a single engine call, each pane clipped to
 * its chart area, so the engine can draw all panes together.
 */
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngineWidget.h"

#include <QPainter>

#include "models/addin/SubWindowSnapshot.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngine.h"

namespace zt {

void IndicatorsEngineWidget::paint(QPainter& painter) { paintTogether(engine_, {{&painter, &subWindow_}}); }

void IndicatorsEngineWidget::paintTogether(const IndicatorsEngine& engine, const std::vector<Pane>& panes) {
    std::vector<IndicatorsEngine::PaneCanvas> canvases;
    for (const Pane& pane : panes) {
        // Each painter is saved before drawing and restored only after drawPanes returns, so the
        // clip never outlives the call.
        pane.painter->save();
        pane.painter->setClipRect(QRectF(0, 0, pane.subWindow->width, pane.subWindow->maxHeight), Qt::IntersectClip);
        canvases.push_back({pane.painter, pane.subWindow});
    }
    engine.drawPanes(canvases);
    for (const Pane& pane : panes) pane.painter->restore();
}

}  // namespace zt
