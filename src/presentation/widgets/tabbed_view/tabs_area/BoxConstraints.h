#pragma once

#include <QSizeF>
#include <algorithm>
#include <limits>

namespace zt {

// The sizes a parent allows a child: the child chooses a size within them.
struct BoxConstraints {
    static constexpr double infinity = std::numeric_limits<double>::infinity();
    double minWidth = 0, maxWidth = infinity, minHeight = 0, maxHeight = infinity;

    static BoxConstraints loose(double maxWidth, double maxHeight) { return {0, maxWidth, 0, maxHeight}; }
    static BoxConstraints tight(QSizeF size) { return {size.width(), size.width(), size.height(), size.height()}; }
    QSizeF constrain(QSizeF size) const {
        return {std::clamp(size.width(), minWidth, std::max(minWidth, maxWidth)),
                std::clamp(size.height(), minHeight, std::max(minHeight, maxHeight))};
    }
};

// A child of the tabbed view's own layouts: it takes the constraints and answers its size.
class LayoutChild {
public:
    virtual ~LayoutChild() = default;
    virtual QSizeF layout(const BoxConstraints& constraints) = 0;
};

}  // namespace zt
