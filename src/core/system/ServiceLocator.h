#pragma once

#include <QString>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace zt {

// Asking the registry for a type that was never registered, or registering a type twice: a
// programming error.
class ServiceLocatorError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The registry of the single service instances, filled once by start-up and looked up by type.
// It owns what it holds: services are destroyed in the reverse order of their registration.
class ServiceLocator {
public:
    ServiceLocator() = default;
    ServiceLocator(const ServiceLocator&) = delete;
    ServiceLocator& operator=(const ServiceLocator&) = delete;
    ~ServiceLocator() { clear(); }

    // Takes the instance and registers it under its own type; answers it.
    template <typename T>
    T& registerSingleton(std::unique_ptr<T> instance) {
        if (!instance) throw ServiceLocatorError("A null service cannot be registered");
        if (find(typeid(T))) throw ServiceLocatorError(std::string("Already registered: ") + typeid(T).name());
        T& result = *instance;
        entries_.push_back(Entry{std::type_index(typeid(T)), &result,
                                 std::shared_ptr<void>(instance.release(), [](void* p) { delete static_cast<T*>(p); })});
        return result;
    }

    // The instance registered under T; ServiceLocatorError when none is.
    template <typename T>
    T& get() const {
        if (void* found = find(typeid(T))) return *static_cast<T*>(found);
        throw ServiceLocatorError(std::string("Service not registered: ") + typeid(T).name());
    }

    template <typename T>
    bool isRegistered() const {
        return find(typeid(T)) != nullptr;
    }

    // The registered types, in registration order.
    std::vector<std::type_index> registrationOrder() const {
        std::vector<std::type_index> order;
        order.reserve(entries_.size());
        for (const Entry& entry : entries_) order.push_back(entry.type);
        return order;
    }
    std::size_t size() const { return entries_.size(); }

    // Destroys the services, the last registered first.
    void clear() {
        while (!entries_.empty()) {
            std::shared_ptr<void> owner = std::move(entries_.back().owner);
            entries_.pop_back();
            owner.reset();
        }
    }

private:
    struct Entry {
        std::type_index type;
        void* instance;
        std::shared_ptr<void> owner;
    };

    void* find(const std::type_info& type) const {
        for (const Entry& entry : entries_)
            if (entry.type == std::type_index(type)) return entry.instance;
        return nullptr;
    }

    std::vector<Entry> entries_;
};

}  // namespace zt
