#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "core/collection/CollectionErrors.h"
#include "core/stream/BroadcastStream.h"

namespace zt {

// The items added to an ObservableList since its previous notification.
template <typename T>
struct ObservableEvent {
    std::vector<T> items;
};

// A growing list that announces the items added to it. Without a lock every add sends an
// event of that one item; between lockNotifications and the matching unlockNotifications the
// added items collect into one event, sent at the outermost unlock. Events are delivered from
// the event loop, after the code that added the items has finished.
//
// Iterations (range-for, forEach, firstWhereOrNull) raise ConcurrentModificationError at the
// step after the list changed under them.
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

    void add(T item) {
        items_.push_back(item);
        ++modificationCount_;
        if (pending_.empty()) pending_.push_back(Event{});
        pending_.back().items.push_back(std::move(item));
        notify();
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

    // Counts every change; iterators compare it with the value they started with.
    std::uint64_t modificationCount() const { return modificationCount_; }

private:
    void notify() {
        if (lockCount_ > 0) return;
        auto events = std::exchange(pending_, {});
        for (auto& event : events) stream_.post(std::move(event));
    }

    std::vector<T> items_;
    std::vector<Event> pending_;  // at most one at any time
    int lockCount_ = 0;
    std::uint64_t modificationCount_ = 0;
    BroadcastStream<Event> stream_;
};

}  // namespace zt
