#pragma once

#include <vector>

#include "presentation/widgets/tradingwidget/utils/ChartLayer.h"

class QPainter;

namespace zt {

class IndicatorsEngine;
class SubWindowSnapshot;

// The indicator layer of a pane, between its candles and its drawings: paints the engine's
// primitives of the pane, clipped to the chart area (the pane less its price column), in the
// chart area's coordinates. It holds no state of its own and never asks for a repaint, so a
// cursor move that repaints the layers above costs it nothing.
class IndicatorsEngineWidget final : public ChartLayer {
public:
    IndicatorsEngineWidget(const SubWindowSnapshot& subWindow, const IndicatorsEngine& engine)
        : subWindow_(subWindow), engine_(engine) {}
    void paint(QPainter& painter) override;

    // The indicator layers of several panes painted together, each onto its own painter.
    struct Pane {
        QPainter* painter = nullptr;
        const SubWindowSnapshot* subWindow = nullptr;
    };
    static void paintTogether(const IndicatorsEngine& engine, const std::vector<Pane>& panes);

private:
    const SubWindowSnapshot& subWindow_;
    const IndicatorsEngine& engine_;
};

}  // namespace zt
