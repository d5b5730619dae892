#pragma once

#include <QPointF>
#include <Qt>
#include <vector>

#include "core/enums/EnumInfo.h"
#include "core/stream/BroadcastStream.h"
#include "models/addin/DrawingCommandAction.h"
#include "models/addin/SymbolInformation.h"

namespace zt {

// What the current press is doing: nothing, panning the chart, or moving drawings.
ZT_ENUM(DrawingSystemLayerMouseMode, none, drag, drag_path)

// The chart-wide interaction state that the drawing layer, the order layer and every drawing of
// one chart share, with the queue of drawing actions. Made by the chart's controller and kept
// as long as it.
class ChartingSnapshot {
public:
    ChartingSnapshot() = default;
    ChartingSnapshot(const ChartingSnapshot&) = delete;
    ChartingSnapshot& operator=(const ChartingSnapshot&) = delete;

    std::vector<DrawingCommandAction> actions;  // queued and not yet performed
    QPointF globalOffset;                       // origin of chart-local coordinates on the screen
    double width = 0;                           // chart area width
    double height = 0;                          // chart area height
    DrawingSystemLayerMouseMode mouseMode = DrawingSystemLayerMouseMode::none;
    Qt::CursorShape mouseCursor = Qt::CrossCursor;  // the precise cross-hair
    bool selectionEnabled = false;              // whether presses may select drawings
    SymbolInformation symbolInformation;

    // Every queued action is also sent here; listeners receive it after the queuing code has
    // finished, in queuing order.
    BroadcastStream<DrawingCommandAction>& actionStream() { return actionStream_; }

    // Appends the action to the pending actions and sends it on the action stream.
    void executeAction(DrawingCommandAction action);
    void clearActions() { actions.clear(); }

    QPointF screenToLocal(const QPointF& point) const { return point - globalOffset; }

private:
    BroadcastStream<DrawingCommandAction> actionStream_;
};

using ChartingSnapshotPtr = std::shared_ptr<ChartingSnapshot>;

}  // namespace zt
