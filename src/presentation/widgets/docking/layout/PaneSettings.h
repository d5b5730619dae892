#pragma once

#include <optional>

namespace zt {

// The values a pane is given; each absent or a length in pixels (size, min, max) or a weight.
struct PaneValues {
    std::optional<double> flex;
    std::optional<double> size;
    std::optional<double> min;
    std::optional<double> max;
};

// The largest length of a pane and the largest weight: the length of the largest widget.
inline constexpr double maxPaneLength = 16777215.0;

// The settings of a pane of the resizable split panes: every value finite and not negative,
// max not below min, flex and size never both, flex 1.0 when neither is given. Values are held
// at most maxPaneLength; flex and size are rounded to six decimals, and the size is held inside
// [min, max]. The weight is not: it is no length, and the split panes keep each pane's length
// within its limits whatever its weight.
class PaneSettings {
public:
    // Raises DockingArgumentError for values the pane refuses.
    explicit PaneSettings(const PaneValues& values = {});

    const std::optional<double>& flex() const { return flex_; }
    const std::optional<double>& size() const { return size_; }
    const std::optional<double>& min() const { return min_; }
    const std::optional<double>& max() const { return max_; }

    // A new weight (the size goes); the split panes set it while a divider is dragged.
    void setFlex(double flex);
    // A new fixed length (the weight goes).
    void setSize(double size);

private:
    double heldSize(double value) const;
    std::optional<double> flex_, size_, min_, max_;
};

// value rounded to six decimals, as its decimal text with six fraction digits reads.
double roundToSixDecimals(double value);

}  // namespace zt
