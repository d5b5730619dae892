#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace zt {

// A pool of reusable objects. The pool owns every object it hands out; a user acquires one,
// and releases it when done so that a later acquire reuses it.
template <typename T>
class ObjectsPool {
public:
    // The last free object, or a new one from create() (which returns std::unique_ptr<T>).
    template <typename Create>
    T* acquire(Create&& create) {
        std::unique_ptr<T> object;
        if (!free_.empty()) {
            object = std::move(free_.back());
            free_.pop_back();
        } else {
            object = create();
        }
        T* raw = object.get();
        inUse_.push_back(std::move(object));
        return raw;
    }

    // Returns the object to the free list. An object that is not in use (released twice, or
    // not from this pool) is left alone, so no object is ever handed out twice; false then.
    bool release(T* object) {
        auto it = std::find_if(inUse_.begin(), inUse_.end(), [object](const auto& p) { return p.get() == object; });
        if (it == inUse_.end()) return false;
        free_.push_back(std::move(*it));
        inUse_.erase(it);
        return true;
    }

    std::size_t freeCount() const { return free_.size(); }
    std::size_t inUseCount() const { return inUse_.size(); }

private:
    std::vector<std::unique_ptr<T>> free_;
    std::vector<std::unique_ptr<T>> inUse_;
};

}  // namespace zt
