/*
 * Checks pane values and puts them in a form that reads back the same after being written as text.
 * check refuses negative and non-finite values. Lengths and weights are capped at maxPaneLength,
 * and flex and size are rounded to six decimals. The setters keep the rule that only one of flex
 * and size is held.
 */
#include "presentation/widgets/docking/layout/PaneSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/math/NumberText.h"
#include "presentation/widgets/docking/layout/DockingErrors.h"

namespace zt {

namespace {

void check(const std::optional<double>& value) {
    if (value && (!std::isfinite(*value) || *value < 0))
        throw DockingArgumentError(QStringLiteral("Pane values must be finite and not negative."));
}

}  // namespace

double roundToSixDecimals(double value) {
    // Whole numbers, and values of 1e15 and up, come back as they are. Above that size, scaling by
    // 1e6 passes the range where doubles hold exact fractions.
    if (value == std::floor(value) || std::fabs(value) >= 1e15) return value;
    // Already the double of a six-decimal value: that is what its six-decimal text reads back.
    const double scaled = std::round(value * 1e6);
    if (scaled / 1e6 == value) return value;
    // Example: 0.1234567 becomes the text 0.123457, which reads back as 0.123457.
    return std::strtod(NumberText::toFixed(value, 6).c_str(), nullptr);
}

namespace {

std::optional<double> paneBounded(const std::optional<double>& value) {
    if (!value) return std::nullopt;
    return std::min(*value, maxPaneLength);
}

double paneHeldFlex(double flex) { return roundToSixDecimals(std::min(flex, maxPaneLength)); }

}  // namespace

// min_ and max_ are set in the initializer list, before the body runs, because heldSize reads
// them.
PaneSettings::PaneSettings(const PaneValues& values) : min_(paneBounded(values.min)), max_(paneBounded(values.max)) {
    check(values.flex);
    check(values.size);
    check(values.min);
    check(values.max);
    if (values.flex && values.size) throw DockingArgumentError(QStringLiteral("A pane cannot have both flex and size."));
    if (min_ && max_ && *max_ < *min_) throw DockingArgumentError(QStringLiteral("A pane's max cannot be below its min."));
    if (values.size) size_ = heldSize(*values.size);
    else flex_ = paneHeldFlex(values.flex.value_or(1.0));
}

double PaneSettings::heldSize(double value) const {
    value = std::min(value, maxPaneLength);
    // A value at a bound stays exactly there, so that held values read back unchanged.
    if ((min_ && value == *min_) || (max_ && value == *max_)) return value;
    value = roundToSixDecimals(value);
    // Rounding can move a value past a bound. Example: size 10.0000003 with min 10.0000002 rounds
    // to 10 and is raised back to the min.
    if (min_ && value < *min_) value = *min_;
    if (max_ && value > *max_) value = *max_;
    return value;
}

void PaneSettings::setFlex(double flex) {
    check(flex);
    flex_ = paneHeldFlex(flex);
    size_.reset();
}

void PaneSettings::setSize(double size) {
    check(size);
    size_ = heldSize(size);
    flex_.reset();
}

}  // namespace zt
