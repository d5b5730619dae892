#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/stream/BroadcastStream.h"

namespace zt {

// A change notifier holding one value: setting a different value calls every listener at once,
// over a copy of the listener list, after the value is stored.
template <typename T>
class ObservableValue {
public:
    using Listener = std::function<void(const T&)>;

    ObservableValue() = default;
    explicit ObservableValue(T value) : value_(std::move(value)) {}
    ObservableValue(const ObservableValue&) = delete;
    ObservableValue& operator=(const ObservableValue&) = delete;

    const T& value() const { return value_; }
    void setValue(T value) {
        if (value == value_) return;
        value_ = std::move(value);
        auto receivers = listeners_;
        for (const auto& entry : receivers)
            if (*entry.active) entry.callback(value_);
        std::erase_if(listeners_, [](const Entry& e) { return !*e.active; });
    }

    StreamSubscription addListener(Listener callback) {
        Entry entry{std::move(callback), std::make_shared<bool>(true)};
        listeners_.push_back(entry);
        return StreamSubscription(entry.active);
    }

private:
    struct Entry {
        Listener callback;
        std::shared_ptr<bool> active;
    };

    T value_{};
    std::vector<Entry> listeners_;
};

}  // namespace zt
