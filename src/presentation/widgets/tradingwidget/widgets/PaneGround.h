#pragma once

#include <QImage>
#include <QRect>
#include <functional>
#include <optional>
#include <vector>

#include "presentation/widgets/tradingwidget/utils/ChartPalette.h"
#include "presentation/widgets/tradingwidget/widgets/PriceColumn.h"

class QPainter;

namespace zt {

// What lies beneath a sub-window's layers (its background and price column), kept as an opaque
// picture row by row as a live bar's parts ask for them: a part copies its pixels instead of
// painting the background and the price column again at every frame.
class PaneGround {
public:
    // All the ground is painted for.
    struct Key {
        QSize pixels;
        ChartPalette palette;
        PriceColumnLayout layout;
        double width = 0;
        double height = 0;
        bool column = false;  // the price column is painted
        bool operator==(const Key&) const = default;
    };
    // Paints the ground on a canvas of the whole sub-window (clipped to the rows asked for).
    using Paint = std::function<void(QPainter&)>;

    // Copies the ground's pixels at `at` into the picture (of the key's size, opaque), painting
    // first the rows it lacks; a new key drops the rows kept for the last.
    void copy(QImage& picture, const QRect& at, const Key& key, const Paint& paint);
    void clear();

private:
    void keepRows(int top, int bottom, const Paint& paint);

    QImage ground_;
    std::vector<bool> rows_;  // the rows painted
    std::optional<Key> key_;
};

}  // namespace zt
