/*
 * Converts item cells to viewport pixels at cellSize + cellGap per cell and picks the items that
 * get views. layoutChildren also gives every item a session and writes its viewport rect, placed
 * or not, so sessions are current after each layout. Painting happens only in edit mode: the
 * background cells first, then one shadow per drag action in progress, red when refused.
 */
#include "presentation/widgets/editable_layout/EditableLayoutRenderer.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "presentation/widgets/editable_layout/DragActions.h"
#include "presentation/widgets/editable_layout/EditableLayoutController.h"
#include "presentation/widgets/editable_layout/EditableLayoutSession.h"
#include "presentation/widgets/editable_layout/EditableLayoutSettings.h"

namespace zt {

namespace {
std::uint64_t rendererCellKey(int x, int y) {
    // Packs x into the high and y into the low 32 bits; going through uint32 keeps negative
    // coordinates distinct without sign bits spilling into the other half.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
}
}  // namespace

std::vector<EditableItemPlacement> EditableLayoutRenderer::layoutChildren(QPoint scroll, QSize viewport) const {
    std::vector<EditableItemPlacement> placements;
    const auto& items = controller_.items();
    if (items.empty()) return placements;
    const int pitch = settings_.pitch();
    // Scroll (0,100) with an 800x600 viewport gives the rect from (-250,-150) of size 1550x1350.
    const QRect window(scroll.x() - windowBefore, scroll.y() - windowBefore,
                       viewport.width() + windowBefore + windowBeyond, viewport.height() + windowBefore + windowBeyond);
    std::unordered_set<std::uint64_t> heldCells;
    for (const auto& item : items) {
        EditableItemSession& session = session_.obtainFor(item);
        // In content pixels: with pitch 44 an item at (2,1) of 3x2 cells covers (88,44) to 132x88.
        const QRect content(item->x * pitch, item->y * pitch, item->width * pitch, item->height * pitch);
        // Set before the window test, so items outside the window still get a current rect.
        session.rect = content.translated(-scroll);
        if (!content.intersects(window)) continue;
        // A cell held by an earlier item shows that item only.
        if (!heldCells.insert(rendererCellKey(item->x, item->y)).second) continue;
        // Drag deltas shift and grow the view; the gap is taken off so neighbours stay apart, 132
        // px becoming a 128 px view.
        const QPoint position = session.rect.topLeft() + session.offsetDelta.value_or(QPoint());
        const QPoint size = QPoint(content.width(), content.height()) + session.sizeDelta.value_or(QPoint());
        placements.push_back({item, QRect(position, QSize(size.x() - settings_.cellGap, size.y() - settings_.cellGap))});
    }
    return placements;
}

QSize EditableLayoutRenderer::scrollExtent(QSize viewport) const {
    int maxX = 0;
    int maxY = 0;
    for (const auto& item : controller_.items()) {
        maxX = std::max(maxX, item->right());
        maxY = std::max(maxY, item->bottom());
    }
    const int pitch = settings_.pitch();
    // One extra cell past the furthest item: right() 5 at pitch 44 is 264 px, and a 200 px
    // viewport leaves a 64 px range; never negative.
    return {std::max(0, (maxX + 1) * pitch - viewport.width()), std::max(0, (maxY + 1) * pitch - viewport.height())};
}

void EditableLayoutRenderer::paint(QPainter& painter, QPoint scroll, QSize viewport) const {
    if (!controller_.isEditing()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    paintCells(painter, scroll, viewport);
    paintShadows(painter, scroll);
}

void EditableLayoutRenderer::paintCells(QPainter& painter, QPoint scroll, QSize viewport) const {
    const int pitch = settings_.pitch();
    // Half the gap on each side centers every square in its pitch.
    const int inset = settings_.cellGap / 2;
    const int cell = settings_.cellSize;
    // The first cell whose square reaches into the view: its right edge (X + inset + cell − scroll)
    // lies beyond 0.
    const auto firstCell = [&](int s) { return std::max(0, (s - inset - cell) / pitch + (s - inset - cell >= 0 ? 1 : 0)); };
    // Loops end cellsBeyond px past the visible edge.
    const int endX = viewport.width() + cellsBeyond + scroll.x();
    const int endY = viewport.height() + cellsBeyond + scroll.y();
    painter.setBrush(settings_.cellColor);
    for (int column = firstCell(scroll.x()); column * pitch < endX; ++column)
        for (int row = firstCell(scroll.y()); row * pitch < endY; ++row)
            painter.drawRoundedRect(QRectF(column * pitch + inset - scroll.x(), row * pitch + inset - scroll.y(), cell, cell),
                                    settings_.cellRadius, settings_.cellRadius);
}

void EditableLayoutRenderer::paintShadows(QPainter& painter, QPoint scroll) const {
    const int pitch = settings_.pitch();
    for (const auto& action : session_.actions) {
        const QRect s = action->getShadowCoordinates(settings_);
        painter.setBrush(action->itemSession().invalid ? settings_.invalidColor : settings_.cellColor);
        // Shadows are in cells and drawn at full pitch, without the inset of the background
        // squares.
        painter.drawRoundedRect(QRectF(s.left() * pitch - scroll.x(), s.top() * pitch - scroll.y(), s.width() * pitch,
                                       s.height() * pitch),
                                settings_.cellRadius, settings_.cellRadius);
    }
}

}  // namespace zt
