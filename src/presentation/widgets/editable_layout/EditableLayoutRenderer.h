#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

#include "models/user_context/EditableLayoutItem.h"

class QPainter;

namespace zt {

class EditableLayoutController;
class EditableLayoutSession;
struct EditableLayoutSettings;

// Where one item's view goes in the viewport.
struct EditableItemPlacement {
    EditableLayoutItemPtr item;
    // Position and size, deltas of a drag included, less the gap.
    QRect geometry;
};

// Lays the items out for a scroll position and paints the grid behind them. Only items that meet
// the window from 250 px before the visible area to 500 px beyond it are placed.
class EditableLayoutRenderer {
public:
    static constexpr int windowBefore = 250;
    static constexpr int windowBeyond = 500;
    // Background cells are painted this far beyond the visible area.
    static constexpr int cellsBeyond = 250;

    EditableLayoutRenderer(const EditableLayoutController& controller, const EditableLayoutSettings& settings,
                           EditableLayoutSession& session)
        : controller_(controller), settings_(settings), session_(session) {}

    // Makes a session for every item and sets its rect; gives the items in the window, in list
    // order. An item whose top-left cell an earlier item of the window holds gets no view.
    std::vector<EditableItemPlacement> layoutChildren(QPoint scroll, QSize viewport) const;

    // The scroll ranges: one empty cell past the furthest item.
    QSize scrollExtent(QSize viewport) const;

    // In edit mode the background cells from the first visible one, then the drag shadows.
    void paint(QPainter& painter, QPoint scroll, QSize viewport) const;

private:
    void paintCells(QPainter& painter, QPoint scroll, QSize viewport) const;
    void paintShadows(QPainter& painter, QPoint scroll) const;

    const EditableLayoutController& controller_;
    const EditableLayoutSettings& settings_;
    EditableLayoutSession& session_;
};

}  // namespace zt
