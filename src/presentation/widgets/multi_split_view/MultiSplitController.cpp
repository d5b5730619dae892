/*
 * Lays out the panes of a split view along one axis and moves the dividers between them. lengths
 * is a pure calculation; moveDivider first computes the current lengths, then moves length between
 * two neighbours and writes the result back into the pane settings. A pane's effective minimum is
 * the larger of its own minimum and the floor passed for it, and a pane without a maximum is
 * unbounded. The constructor rejects duplicate ids.
 */
#include "presentation/widgets/multi_split_view/MultiSplitController.h"

#include <QSet>
#include <algorithm>
#include <limits>

#include "presentation/widgets/docking/layout/DockingErrors.h"

namespace zt {

namespace {

double splitMinOf(const PaneSettings& pane, const std::vector<double>& floors, size_t i) {
    return std::max(pane.min().value_or(0.0), i < floors.size() ? floors[i] : 0.0);
}
double splitMaxOf(const PaneSettings& pane) { return pane.max().value_or(std::numeric_limits<double>::infinity()); }

}  // namespace

MultiSplitController::MultiSplitController(std::vector<MultiSplitPane> panes) : panes_(std::move(panes)) {
    QSet<DockingId> ids;
    for (const MultiSplitPane& pane : panes_) {
        if (ids.contains(pane.id))
            throw DockingStateError(QStringLiteral("Split panes must have distinct ids: ") + pane.id.toString());
        ids.insert(pane.id);
    }
}

std::vector<double> MultiSplitController::lengths(double length, double dividerThickness,
                                                  const std::vector<double>& floors) const {
    std::vector<double> out(panes_.size(), 0.0);
    if (panes_.empty()) return out;
    // Every gap between two panes costs one divider: 1000 px, 3 panes and 4 px dividers leave 992.
    const double available = std::max(0.0, length - dividerThickness * static_cast<double>(panes_.size() - 1));
    double fixed = 0, weights = 0;
    for (const MultiSplitPane& pane : panes_) {
        if (pane.settings.size()) fixed += *pane.settings.size();
        else weights += pane.settings.flex().value_or(0.0);
    }
    const double remaining = std::max(0.0, available - fixed);
    double total = 0;
    for (size_t i = 0; i < panes_.size(); ++i) {
        const PaneSettings& pane = panes_[i].settings;
        double value = pane.size() ? *pane.size() : (weights > 0 ? remaining * pane.flex().value_or(0.0) / weights : 0.0);
        const double low = splitMinOf(pane, floors, i);
        // When a pane's minimum exceeds its maximum, the minimum wins.
        out[i] = std::clamp(value, low, std::max(low, splitMaxOf(pane)));
        total += out[i];
    }
    // The last pane takes up the difference, then every pane gets its minimum back.
    out.back() = std::max(0.0, out.back() + available - total);
    for (size_t i = 0; i < panes_.size(); ++i) out[i] = std::max(out[i], splitMinOf(panes_[i].settings, floors, i));
    return out;
}

double MultiSplitController::moveDivider(size_t divider, double delta, double length, double dividerThickness,
                                        const std::vector<double>& floors) {
    if (divider + 1 >= panes_.size()) return 0;
    std::vector<double> current = lengths(length, dividerThickness, floors);
    const PaneSettings& before = panes_[divider].settings;
    const PaneSettings& after = panes_[divider + 1].settings;
    const double a = current[divider], b = current[divider + 1];
    // lowest is the most negative move: the pane before shrinks to its minimum, or the pane after
    // grows to its maximum. highest mirrors it. With a 300, b 200 and minimums 100 and 150, the
    // range is -200 to 50, so a delta of 80 moves 50.
    const double lowest = std::max(splitMinOf(before, floors, divider) - a, b - splitMaxOf(after));
    const double highest = std::min(splitMaxOf(before) - a, b - splitMinOf(after, floors, divider + 1));
    // A pane already past a limit (the stretched last pane) may only move back towards it.
    delta = std::clamp(delta, std::min(0.0, lowest), std::max(0.0, highest));
    if (delta == 0) return 0;
    current[divider] = a + delta;
    current[divider + 1] = b - delta;
    for (size_t i = 0; i < panes_.size(); ++i) {
        PaneSettings& pane = panes_[i].settings;
        // Every flex pane, not only the two neighbours, gets its current length as its weight, so
        // each share of what remains is proportional to that length.
        if (!pane.size()) pane.setFlex(current[i]);
        else if (i == divider || i == divider + 1) pane.setSize(current[i]);
    }
    return delta;
}

}  // namespace zt
