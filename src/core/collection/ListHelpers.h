#pragma once

#include <algorithm>
#include <optional>
#include <ranges>

namespace zt {

// Small operations on any list (std::vector, QList, ...).

// Appends the item unless the list already holds an equal one; true when it was appended.
template <typename List, typename T>
bool addUnique(List& list, const T& item) {
    if (std::find(list.begin(), list.end(), item) != list.end()) return false;
    list.push_back(item);
    return true;
}

// Appends, in order, each item the list does not yet hold; repeats within items go in once.
template <typename List, typename Items>
void addAllUnique(List& list, const Items& items) {
    for (const auto& item : items) addUnique(list, item);
}

// The first item that satisfies the test, or none.
template <typename List, typename P>
auto firstWhereOrNull(const List& list, P&& test) -> std::optional<std::ranges::range_value_t<List>> {
    for (const auto& item : list)
        if (test(item)) return item;
    return std::nullopt;
}

// The last item that satisfies the test (searched from the end), or none.
template <typename List, typename P>
auto lastWhereOrNull(const List& list, P&& test) -> std::optional<std::ranges::range_value_t<List>> {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (test(*it)) return *it;
    return std::nullopt;
}

}  // namespace zt
