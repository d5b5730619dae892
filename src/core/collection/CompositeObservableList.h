#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "core/collection/ObservableList.h"

namespace zt {

// The content-free event of a CompositeObservableList: something changed.
struct ObservableChange {};

// A read-only concatenation of ObservableLists, children in the order they were added. Each
// added child and each event of a child is announced as one change event. The children are
// not owned: they must outlive the composite (both live as long as their owners).
template <typename T>
class CompositeObservableList {
public:
    using value_type = T;
    using Child = ObservableList<T>;

    // Walks the children's items, child after child, skipping empty children.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        // The end iterator when atEnd, else the first item from the first non-empty child on.
        const_iterator(const CompositeObservableList* owner, bool atEnd)
            : owner_(owner), expected_(owner->modificationCount_) {
            if (atEnd) {
                childIndex_ = SIZE_MAX;
                return;
            }
            findNonEmptyChild();
        }

        reference operator*() const {
            check();
            return *current_;
        }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            check();
            ++current_;  // raises when the child changed during the iteration
            if (current_ == owner_->children_[childIndex_]->end()) {
                ++childIndex_;
                findNonEmptyChild();
            }
            return *this;
        }
        const_iterator operator++(int) {
            auto copy = *this;
            ++*this;
            return copy;
        }
        bool operator==(const const_iterator& other) const {
            if (childIndex_ == SIZE_MAX || other.childIndex_ == SIZE_MAX) return childIndex_ == other.childIndex_;
            return childIndex_ == other.childIndex_ && current_ == other.current_;
        }

    private:
        void findNonEmptyChild() {
            const auto& children = owner_->children_;
            while (childIndex_ < children.size() && children[childIndex_]->isEmpty()) ++childIndex_;
            if (childIndex_ >= children.size()) {
                childIndex_ = SIZE_MAX;  // all children used up
                return;
            }
            current_ = children[childIndex_]->begin();
        }
        void check() const {
            if (owner_->modificationCount_ != expected_) throw ConcurrentModificationError();
        }

        const CompositeObservableList* owner_ = nullptr;
        std::uint64_t expected_ = 0;
        std::size_t childIndex_ = 0;
        typename Child::const_iterator current_;
    };
    using iterator = const_iterator;

    CompositeObservableList() = default;
    CompositeObservableList(const CompositeObservableList&) = delete;
    CompositeObservableList& operator=(const CompositeObservableList&) = delete;

    void addChild(Child& child) {
        children_.push_back(&child);
        ++modificationCount_;
        subscriptions_.push_back(child.listen([this](const typename Child::Event&) { changes_.post({}); }));
        changes_.post({});
    }

    StreamSubscription listen(std::function<void()> callback) {
        return changes_.listen([callback = std::move(callback)](const ObservableChange&) { callback(); });
    }

    const std::vector<Child*>& children() const { return children_; }

    const_iterator begin() const { return const_iterator(this, false); }
    const_iterator end() const { return const_iterator(this, true); }

    std::size_t length() const {
        std::size_t total = 0;
        for (const Child* child : children_) total += child->length();
        return total;
    }
    std::size_t size() const { return length(); }
    bool isEmpty() const {
        for (const Child* child : children_)
            if (child->isNotEmpty()) return false;
        return true;
    }
    bool isNotEmpty() const { return !isEmpty(); }

    // The position counts through the children in order.
    const T& elementAt(std::int64_t index) const {
        if (index >= 0) {
            auto rest = static_cast<std::size_t>(index);
            for (const Child* child : children_) {
                if (rest < child->length()) return (*child)[rest];
                rest -= child->length();
            }
        }
        throw RangeError(index, static_cast<std::int64_t>(length()));
    }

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

    std::vector<T> toList() const {
        std::vector<T> out;
        out.reserve(length());
        for (const T& item : *this) out.push_back(item);
        return out;
    }

private:
    std::vector<Child*> children_;
    std::vector<StreamSubscription> subscriptions_;
    std::uint64_t modificationCount_ = 0;
    BroadcastStream<ObservableChange> changes_;
};

}  // namespace zt
