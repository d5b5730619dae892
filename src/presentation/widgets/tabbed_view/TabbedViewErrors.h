#pragma once

#include "core/collection/CollectionErrors.h"

#include <stdexcept>
#include <string>

namespace zt {

// A tab index outside the tabs, naming the argument ("tabIndex").
class TabIndexError : public RangeError {
public:
    TabIndexError(std::int64_t index, std::int64_t length, std::string name)
        : RangeError(index, length), name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// An argument the tabbed view refuses, naming it when one is to blame.
class TabbedViewArgumentError : public std::invalid_argument {
public:
    explicit TabbedViewArgumentError(const std::string& message, std::string name = {})
        : std::invalid_argument(message), name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// A call the tabbed view's state does not allow.
class TabbedViewStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

}  // namespace zt
