#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zt {

// Raised by an iteration whose collection changed since the iteration began.
class ConcurrentModificationError : public std::logic_error {
public:
    ConcurrentModificationError()
        : std::logic_error("Concurrent modification during iteration") {}
};

// Raised for a position outside a collection; carries the index and the collection's length.
class RangeError : public std::out_of_range {
public:
    RangeError(std::int64_t index, std::int64_t length, const std::string& message = "Index out of range")
        : std::out_of_range(message + ": index " + std::to_string(index) + ", length " + std::to_string(length)),
          index_(index), length_(length), message_(message) {}

    std::int64_t index() const { return index_; }
    std::int64_t length() const { return length_; }
    const std::string& message() const { return message_; }

private:
    std::int64_t index_;
    std::int64_t length_;
    std::string message_;
};

}  // namespace zt
