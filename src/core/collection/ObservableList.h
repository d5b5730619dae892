#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/collection/CollectionErrors.h"
#include "core/stream/BroadcastStream.h"

namespace zt {

enum class ListChangeKind {
    inserted,  // items now stand at index .. index + count - 1
    removed,   // the items that stood at index .. index + count - 1 are gone
    updated,   // the items at index .. index + count - 1 were replaced or changed in place
    reset,     // the whole content changed (replaced, sorted, cleared); items holds all of it
};

// One change of an ObservableList, with the positions it touched as they were at that moment.
// Applying the changes of the events in order to a copy of the list keeps the copy equal to it.
template <typename T>
struct ListChange {
    ListChangeKind kind = ListChangeKind::inserted;
    std::size_t index = 0;
    // inserted: the new items; removed: the items taken out; updated: the items now at the
    // positions; reset: the whole new content.
    std::vector<T> items;
    // The list's change number right after this change (see ObservableList::sequence).
    std::uint64_t sequence = 0;

    std::size_t count() const { return items.size(); }
};

// What happened to an ObservableList since its previous notification: the items added (by add
// or insert), and every change with its positions, in order.
template <typename T>
struct ObservableEvent {
    std::vector<T> items;
    std::vector<ListChange<T>> changes;
};

// A list that announces the changes made to it. Without a lock every change sends one event;
// between lockNotifications and the matching unlockNotifications the changes collect into one
// event, sent at the outermost unlock. Events are delivered from the event loop, after the code
// that changed the list has finished. A follower that reads the whole list at some moment can
// skip the changes whose sequence is not above the list's sequence at that moment.
//
// Iterations (range-for, forEach, firstWhereOrNull) raise ConcurrentModificationError at the
// step after the list gained or lost items under them.
template <typename T>
class ObservableList {
public:
    using value_type = T;
    using Event = ObservableEvent<T>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const ObservableList* list, std::size_t index)
            : list_(list), index_(index), expected_(list->modificationCount_) {}

        reference operator*() const {
            check();
            return list_->items_[index_];
        }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            check();
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            auto copy = *this;
            ++*this;
            return copy;
        }
        // Positions compare; the end is reached when the index passes the current length.
        bool operator==(const const_iterator& other) const {
            const std::size_t size = list_ ? list_->items_.size() : 0;
            const std::size_t a = index_ < size ? index_ : SIZE_MAX;
            const std::size_t b = other.index_ < size ? other.index_ : SIZE_MAX;
            return a == b;
        }

    private:
        void check() const {
            if (list_->modificationCount_ != expected_) throw ConcurrentModificationError();
        }

        const ObservableList* list_ = nullptr;
        std::size_t index_ = 0;
        std::uint64_t expected_ = 0;
    };
    using iterator = const_iterator;

    // Holds the notifications for as long as it lives.
    class NotificationsLock {
    public:
        explicit NotificationsLock(ObservableList& list) : list_(list) { list_.lockNotifications(); }
        ~NotificationsLock() { list_.unlockNotifications(); }
        NotificationsLock(const NotificationsLock&) = delete;
        NotificationsLock& operator=(const NotificationsLock&) = delete;

    private:
        ObservableList& list_;
    };

    ObservableList() = default;
    ObservableList(const ObservableList&) = delete;
    ObservableList& operator=(const ObservableList&) = delete;

    void add(T item) { insert(items_.size(), std::move(item)); }

    void insert(std::size_t index, T item) { insertAll(index, std::vector<T>{std::move(item)}); }

    void insertAll(std::size_t index, std::vector<T> items) {
        checkPosition(index, items_.size());
        if (items.empty()) return;
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), items.begin(), items.end());
        ++modificationCount_;
        if (Event* event = pendingEvent()) event->items.insert(event->items.end(), items.begin(), items.end());
        record(ListChangeKind::inserted, index, std::move(items));
    }

    T removeAt(std::size_t index) {
        checkIndex(index);
        T removed = items_[index];
        removeRange(index, 1);
        return removed;
    }

    void removeRange(std::size_t index, std::size_t count) {
        checkPosition(index, items_.size());
        checkPosition(index + count, items_.size());
        if (count == 0) return;
        const auto first = items_.begin() + static_cast<std::ptrdiff_t>(index);
        const auto last = first + static_cast<std::ptrdiff_t>(count);
        std::vector<T> removed(first, last);
        items_.erase(first, last);
        ++modificationCount_;
        record(ListChangeKind::removed, index, std::move(removed));
    }

    // Removes every item that passes the test; each run of neighbours is one change, the runs
    // from the end of the list towards its start. The number of removed items.
    template <typename P>
    std::size_t removeWhere(P&& test) {
        std::size_t removed = 0;
        std::size_t end = items_.size();
        while (end > 0) {
            if (!test(items_[end - 1])) {
                --end;
                continue;
            }
            std::size_t start = end - 1;
            while (start > 0 && test(items_[start - 1])) --start;
            removeRange(start, end - start);
            removed += end - start;
            end = start;
        }
        return removed;
    }

    // Replaces the item at the index.
    void setAt(std::size_t index, T item) {
        checkIndex(index);
        items_[index] = item;
        record(ListChangeKind::updated, index, std::vector<T>{std::move(item)});
    }

    // Announces that the item at the index changed in place (an object behind a pointer).
    void markUpdated(std::size_t index) {
        checkIndex(index);
        record(ListChangeKind::updated, index, std::vector<T>{items_[index]});
    }

    // Replaces the whole content.
    void replaceAll(std::vector<T> items) {
        items_ = std::move(items);
        ++modificationCount_;
        recordReset();
    }

    void clear() { replaceAll({}); }

    // Sorts in place by a "less than" test, equal items in their order; announced as a reset.
    template <typename Less>
    void sort(Less&& less) {
        std::stable_sort(items_.begin(), items_.end(), std::forward<Less>(less));
        ++modificationCount_;
        recordReset();
    }

    // Sorts in place by a key taken from each item (`keyOf(item)`), the keys compared by a
    // "less than" test; equal keys keep their items' order. Each key is taken once; items
    // already in order change nothing and announce nothing. Otherwise announced as a reset.
    template <typename KeyOf, typename Less>
    void sortByKey(KeyOf&& keyOf, Less&& less) {
        using Key = std::decay_t<std::invoke_result_t<KeyOf&, const T&>>;
        std::vector<std::pair<Key, std::size_t>> keyed;
        keyed.reserve(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i) keyed.emplace_back(keyOf(items_[i]), i);
        auto inOrder = [&less](const auto& a, const auto& b) { return less(a.first, b.first); };
        if (std::is_sorted(keyed.begin(), keyed.end(), inOrder)) return;
        // The position breaks ties, so the unstable sort gives the stable order.
        std::sort(keyed.begin(), keyed.end(), [&less](const auto& a, const auto& b) {
            if (less(a.first, b.first)) return true;
            if (less(b.first, a.first)) return false;
            return a.second < b.second;
        });
        std::vector<std::size_t> order;
        order.reserve(keyed.size());
        for (const auto& entry : keyed) order.push_back(entry.second);
        reorder(order);
    }

    // Puts the items in a new order: order[i] is the index of the item that goes to place i, a
    // permutation of the indices. Announced as a reset.
    template <typename Index>
    void reorder(const std::vector<Index>& order) {
        if (order.size() != items_.size()) throw RangeError(static_cast<std::int64_t>(order.size()), static_cast<std::int64_t>(items_.size()));
        std::vector<T> sorted;
        sorted.reserve(items_.size());
        for (const Index index : order) sorted.push_back(std::move(items_[static_cast<std::size_t>(index)]));
        items_ = std::move(sorted);
        ++modificationCount_;
        recordReset();
    }

    void lockNotifications() { ++lockCount_; }
    // An unlock without a matching lock is ignored, so the count never drops below zero.
    void unlockNotifications() {
        if (lockCount_ > 0) --lockCount_;
        notify();
    }
    int lockCount() const { return lockCount_; }

    StreamSubscription listen(typename BroadcastStream<Event>::Callback callback) {
        return stream_.listen(std::move(callback));
    }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, SIZE_MAX); }

    std::size_t length() const { return items_.size(); }
    std::size_t size() const { return items_.size(); }
    bool isEmpty() const { return items_.empty(); }
    bool isNotEmpty() const { return !items_.empty(); }
    const T& elementAt(std::size_t index) const {
        if (index >= items_.size())
            throw RangeError(static_cast<std::int64_t>(index), static_cast<std::int64_t>(items_.size()));
        return items_[index];
    }
    const T& operator[](std::size_t index) const { return elementAt(index); }
    // A copy of the items, for the algorithms of the standard library.
    std::vector<T> toList() const { return items_; }

    template <typename F>
    void forEach(F&& action) const {
        for (const T& item : *this) action(item);
    }

    template <typename P>
    std::optional<T> firstWhereOrNull(P&& test) const {
        for (const T& item : *this)
            if (test(item)) return item;
        return std::nullopt;
    }

    template <typename P>
    bool any(P&& test) const {
        return firstWhereOrNull(std::forward<P>(test)).has_value();
    }

    // Counts the changes of length and order; iterators compare it with the value they started with.
    std::uint64_t modificationCount() const { return modificationCount_; }
    // Counts every change, updates included; each ListChange carries the value it set.
    std::uint64_t sequence() const { return sequence_; }

private:
    void checkIndex(std::size_t index) const {
        if (index >= items_.size())
            throw RangeError(static_cast<std::int64_t>(index), static_cast<std::int64_t>(items_.size()));
    }
    static void checkPosition(std::size_t position, std::size_t length) {
        if (position > length)
            throw RangeError(static_cast<std::int64_t>(position), static_cast<std::int64_t>(length));
    }

    // The event that collects the changes, or none when no one could ever receive it: an
    // unlocked list without listeners sends its event at once and the stream drops it.
    Event* pendingEvent() {
        if (lockCount_ == 0 && pending_.empty() && !stream_.hasListeners()) return nullptr;
        if (pending_.empty()) pending_.push_back(Event{});
        return &pending_.back();
    }

    void record(ListChangeKind kind, std::size_t index, std::vector<T> items) {
        ++sequence_;
        if (Event* event = pendingEvent()) event->changes.push_back({kind, index, std::move(items), sequence_});
        notify();
    }
    void recordReset() {
        ++sequence_;
        if (Event* event = pendingEvent()) event->changes.push_back({ListChangeKind::reset, 0, items_, sequence_});
        notify();
    }

    void notify() {
        if (lockCount_ > 0) return;
        auto events = std::exchange(pending_, {});
        for (auto& event : events) stream_.post(std::move(event));
    }

    std::vector<T> items_;
    std::vector<Event> pending_;  // at most one at any time
    int lockCount_ = 0;
    std::uint64_t modificationCount_ = 0;
    std::uint64_t sequence_ = 0;
    BroadcastStream<Event> stream_;
};

}  // namespace zt
