/*
 * Measures every child with unbounded width and the row's height, then places them in one row.
 * When the other children fit, all sit left to right and the first is squeezed to the remaining
 * width; when they do not, the first is hidden and the rest are packed from the right edge.
 * Offsets and sizes land in data_ for parentData.
 */
#include "presentation/widgets/tabbed_view/tabs_area/FlowLayout.h"

#include <cmath>

namespace zt {

QSizeF FlowLayout::perform(const std::vector<LayoutChild*>& children, const BoxConstraints& c) {
    const double W = c.maxWidth, H = c.maxHeight;
    // Reset each pass so no hidden flag or offset survives from the last one.
    data_.assign(children.size(), FlowLayoutParentData{});
    if (children.empty()) return c.constrain({0, 0});
    const BoxConstraints loose = BoxConstraints::loose(BoxConstraints::infinity, H);
    double F = 0, R = 0, B = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        data_[i].size = children[i]->layout(loose);
        (i == 0 ? F : R) += data_[i].size.width();
        B = std::max(B, data_[i].size.height());
    }
    double width = 0;
    // Example: W 100 with widths 20, 80, 40: the last sits at 60, the 80 one is narrowed to 60 at
    // 0, and any child further left is hidden.
    if (R > W) {
        data_[0].visible = false;
        double d = W;
        for (size_t i = children.size() - 1; i >= 1; --i) {
            FlowLayoutParentData& p = data_[i];
            if (d <= 0) {
                p.visible = false;
                continue;
            }
            if (p.size.width() > d) p.size = children[i]->layout({0, d, 0, H});
            p.offset.setX(d - p.size.width());
            d -= p.size.width();
        }
        width = W;
    } else {
        // Example: W 100, F 30, R 90: the first child is laid out up to 10 wide.
        if (F + R > W) data_[0].size = children[0]->layout({0, W - R, B, B});
        for (FlowLayoutParentData& p : data_) {
            p.offset.setX(width);
            width += p.size.width();
        }
    }
    // Without a finite height, the tallest child sets the row.
    const double rowHeight = std::isfinite(H) ? H : B;
    for (FlowLayoutParentData& p : data_) {
        const double h = p.size.height();
        p.offset.setY(alignment_ == VerticalAlignment::top      ? 0
                      : alignment_ == VerticalAlignment::center ? (rowHeight - h) / 2
                                                                : rowHeight - h);
    }
    // The height is the tallest first measurement, even after narrowing.
    return c.constrain({width, B});
}

}  // namespace zt
