#include "presentation/widgets/treemap/TreemapLayout.h"

#include <algorithm>
#include <cmath>

namespace zt {

namespace {

struct TreemapFreeRect {
    double x = 0, y = 0, w = 0, h = 0;
    double shorterSide() const { return std::min(std::abs(w), std::abs(h)); }
};

// The worse of a tile's two side ratios when it is `length` long on a row `thickness` thick.
double treemapSideRatio(double length, double thickness) {
    return thickness < length ? length / thickness : thickness / length;
}

// Places cells [first, end) as one row of total area `rowArea` into the free rectangle, which
// then shrinks by the row.
void treemapCloseRow(std::vector<TreemapCell>& cells, std::size_t first, std::size_t end, double rowArea,
                     TreemapFreeRect& free) {
    if (free.w > free.h) {
        const double stripWidth = rowArea / free.h;
        double y = free.y;
        for (std::size_t i = first; i < end; ++i) {
            const double height = cells[i].area / stripWidth;
            cells[i].rect = QRectF(free.x, y, stripWidth, height);
            y += height;
        }
        free.x += stripWidth;
        free.w = std::max(free.w, 0.0) - stripWidth;
    } else {
        const double stripHeight = rowArea / free.w;
        double x = free.x;
        for (std::size_t i = first; i < end; ++i) {
            const double width = cells[i].area / stripHeight;
            cells[i].rect = QRectF(x, free.y, width, stripHeight);
            x += width;
        }
        free.y += stripHeight;
        free.h = std::max(free.h, 0.0) - stripHeight;
    }
}

}  // namespace

std::vector<TreemapCell> squarifiedTreemapLayout(const std::vector<double>& values, const QSizeF& size) {
    std::vector<TreemapCell> cells;
    cells.reserve(values.size());
    double total = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double value = values[i];
        if (!(value > 0) || !std::isfinite(value)) continue;
        cells.push_back({static_cast<int>(i), value, {}});
        total += value;
    }
    if (!(total > 0) || !std::isfinite(total)) return {};
    // Largest first, equal values in the caller's order: the index settles ties, so the sort
    // needs no buffer to be stable.
    std::sort(cells.begin(), cells.end(), [](const TreemapCell& a, const TreemapCell& b) {
        return a.area > b.area || (a.area == b.area && a.index < b.index);
    });

    const double fullArea = size.width() * size.height();
    TreemapFreeRect free{0, 0, size.width(), size.height()};
    std::size_t first = 0;
    double rowArea = 0, firstArea = 0, worst = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const double area = cells[i].area / total * fullArea;
        cells[i].area = area;
        if (i == 0) {
            // The first tile opens the first row.
            const double side = free.shorterSide();
            const double thickness = area / side;
            firstArea = rowArea = area;
            worst = treemapSideRatio(area / thickness, thickness);
            continue;
        }
        // Tiles come largest first: the row's worst tile is its first or its newest.
        const double thickness = (rowArea + area) / free.shorterSide();
        const double candidate =
            std::max(treemapSideRatio(firstArea / thickness, thickness), treemapSideRatio(area / thickness, thickness));
        if (!(candidate >= worst) && !std::isnan(candidate)) {
            rowArea += area;
            worst = candidate;
            continue;
        }
        treemapCloseRow(cells, first, i, rowArea, free);
        first = i;
        firstArea = rowArea = area;
        const double newSide = free.shorterSide();
        const double length = area / newSide;
        worst = std::max(newSide / length, length / newSide);
    }
    treemapCloseRow(cells, first, cells.size(), rowArea, free);
    return cells;
}

}  // namespace zt
