#pragma once

#include <QColor>

namespace zt {

// The look of one grid. Sizes are in pixels; the pitch of the grid is cellSize + cellGap.
struct EditableLayoutSettings {
    int cellSize = 40;
    int cellGap = 4;
    QColor cellColor = QColor::fromRgbF(0x60 / 255.0, 0x7D / 255.0, 0x8B / 255.0, 0.1);
    double cellRadius = 5;
    QColor headerColor = QColor::fromRgbF(0x42 / 255.0, 0x42 / 255.0, 0x42 / 255.0, 0.9);
    QColor iconColor = QColor(255, 255, 255, 138);
    double iconSize = 14.0;
    // Top corners of the header bar; its bottom corners are square.
    double headerRadius = 5;
    // Refused drag shadows.
    QColor invalidColor = QColor::fromRgbF(0xF4 / 255.0, 0x43 / 255.0, 0x36 / 255.0, 0.5);

    // Height of the header bar of an item in edit mode.
    static constexpr int headerHeight = 24;

    int pitch() const { return cellSize + cellGap; }
};

}  // namespace zt
