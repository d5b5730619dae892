/*
 * Checks that ObservableValue calls listeners only when the value changes, that a listener added
 * during a notification first runs on the next change, and that a cancelled subscription gets
 * nothing more.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/collection/ObservableValue.h"

namespace zt {
namespace {

TEST(ObservableValue, NotifiesChangesOnlyAndStopsAtCancel) {
    ObservableValue<std::optional<int>> value;
    std::vector<std::optional<int>> seen;
    StreamSubscription later;
    auto subscription = value.addListener([&](const std::optional<int>& v) {
        seen.push_back(v);
        // A listener added while notifying is not called for this change.
        if (!later.isActive()) later = value.addListener([&](const std::optional<int>&) { seen.push_back(-1); });
    });
    value.setValue(1);
    value.setValue(1);
    value.setValue(std::nullopt);
    subscription.cancel();
    value.setValue(2);
    // Setting 1 twice notifies once; the later listener's -1 follows nullopt, and after the cancel
    // that listener alone answers the change to 2.
    EXPECT_EQ(seen, (std::vector<std::optional<int>>{1, std::nullopt, -1, -1}));
    EXPECT_EQ(value.value(), 2);
}

}  // namespace
}  // namespace zt
