#pragma once

#include "presentation/widgets/tabbed_view/tabs_area/BoxConstraints.h"

#include <QPointF>
#include <vector>

namespace zt {

enum class VerticalAlignment { top, center, bottom };

// Where one child of a flow row sits.
struct FlowLayoutParentData {
    QPointF offset;
    QSizeF size;
    bool visible = true;
};

// The parts of one tab in a row. The first child (the drag icon) gives way first; when the
// others do not fit even alone it is hidden and they are aligned to the right edge, and the one
// that would start left of the row is narrowed to what is left (a title then ends in an ellipsis).
class FlowLayout {
public:
    explicit FlowLayout(VerticalAlignment alignment = VerticalAlignment::center) : alignment_(alignment) {}

    QSizeF perform(const std::vector<LayoutChild*>& children, const BoxConstraints& constraints);
    const std::vector<FlowLayoutParentData>& parentData() const { return data_; }

private:
    VerticalAlignment alignment_;
    std::vector<FlowLayoutParentData> data_;
};

}  // namespace zt
